// PSC modules: each position names its three channel streams by offset, so
// one module pattern is made per distinct triple of offsets (at most 85;
// the position list ends at the first position whose triple has no slot
// left). The player state the model cannot hold (volume slides, the running
// noise value, envelope and ornament state) is simulated row by row and
// written into the cells; samples and ornaments are renumbered in order of
// first use, ornaments unrolled.
#pragma once
#include "core/image.h"
#include "core/model.h"

// False when a channel row never ends (the file is refused).
bool LoadPSC(const TSpeccyModule& image, TModule& module);
