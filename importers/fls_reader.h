// FLS modules, after the file reader has rebased their addresses into
// image offsets. The channel byte code is STC's (but 0x82 sets envelope
// shape 2); the position list names patterns directly, without a
// transposition, so module pattern p is file pattern p. Samples and
// ornaments follow the 32-entry repeat rule, an ornament with its companion
// sample's loop. A position naming a pattern above 84 ends the list.
#pragma once
#include "core/image.h"
#include "core/model.h"

// Fills `module` from the rebased FLS image. False when a channel row never
// ends (the module is then incomplete).
bool LoadFLS(const TSpeccyModule& image, TModule& module);
