// Rebasing of the two module formats whose files are memory dumps holding
// absolute addresses (FLS and SQT): after RelocateModuleImage every stored
// address is an offset from the start of the image. FLS files do not record
// their load address, so it is searched for; SQT files give it in their
// header. Every other type passes unchanged.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/moduletypes.h"

// Rebases an FLS or SQT image of `length` bytes. Sets `type` to Unknown when
// no FLS load address fits, or when the rebasing would write past the image.
void RelocateModuleImage(TSpeccyModule& image, Available_Types& type, int32_t length);
