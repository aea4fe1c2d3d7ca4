// The PT1 module reader.
#pragma once
#include "core/image.h"
#include "core/model.h"

// Fills `module` (fresh from NewModule) from a PT1 image: header, position
// list, every pattern a position names, and the samples and ornaments the
// patterns use. False when a channel stream never ends a row: the file
// cannot be decoded.
bool LoadPT1(const TSpeccyModule& image, TModule& module);
