// The PT2 module reader.
#pragma once
#include "core/image.h"
#include "core/model.h"

// Fills `module` (fresh from NewModule) from a PT2 image: header, samples,
// ornaments, the position list and every pattern a position names. False
// when a channel stream never ends a row: the file cannot be decoded.
bool LoadPT2(const TSpeccyModule& image, TModule& module);
