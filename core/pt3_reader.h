// The PT3 reader: turns a PT3 file image into a module, or into two modules
// when the file carries the patterns of a second sound chip (version digits
// '7' to '9' with a pattern count at byte 98; the version-6 form only when
// the user confirms, which these headless programs never do).
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

// Fills `module` (fresh from NewModule) from the first `length` bytes of
// `image`; sets `second` to null or to a new module with the second chip's
// song. Both modules end normalised. False when a channel stream runs on
// without ending an entry (a file that is not PT3 at all); the modules then
// hold what was read up to that point.
bool LoadPT3(const TSpeccyModule& image, int32_t length, TModule& module, ModulePtr& second);
