// The FTC reader: an FTC module image into the model. Positions pair a
// pattern with a transposition, so each distinct pair becomes one module
// pattern (at most 85; the position list ends before the first pair that
// does not fit). Up to 32 samples and 33 ornaments are renumbered in order of
// first use, an ornament that does nothing is dropped, and ornaments with
// relative steps are unrolled into absolute ones.
#pragma once
#include "core/image.h"
#include "core/model.h"

// Fills `module` (fresh from NewModule) from `image` and normalises it.
// False when a channel stream never ends a cell; the module then holds what
// was decoded up to that point.
bool LoadFTC(const TSpeccyModule& image, TModule& module);
