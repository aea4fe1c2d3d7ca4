// The PSM reader: a PSM module image into the model. Positions pair a
// pattern with a transposition, so each distinct pair becomes one module
// pattern (at most 85; the position list ends before the first pair that
// does not fit), with the pattern's own speed as a speed command in its
// first row. Each sample becomes one module sample per channel volume it is
// played at with the envelope.
#pragma once
#include "core/image.h"
#include "core/model.h"

// Fills `module` (fresh from NewModule) from `image` and normalises it.
// False when a channel stream never ends a cell (a run of codes without a
// note or rest in reach, or code 0xF9 pointing at itself); the module then
// holds what was decoded up to that point.
bool LoadPSM(const TSpeccyModule& image, TModule& module);
