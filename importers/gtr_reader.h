// The GTR module reader.
#pragma once
#include "core/image.h"
#include "core/model.h"

// Fills `module` (fresh from NewModule) from a GTR image: header, position
// list, every pattern a position names, and the samples and ornaments the
// decoded cells name. False when a channel stream never ends a cell: the
// file cannot be decoded.
bool LoadGTR(const TSpeccyModule& image, TModule& module);
