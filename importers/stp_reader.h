// The STP reader: compiled Sound Tracker Pro modules. One module pattern is
// made per distinct (pattern, transposition) pair of the position list; the
// format's glide, which lasts until it is cancelled, becomes a slide command
// on each note it acts on.
#pragma once
#include "core/image.h"
#include "core/model.h"

// Fills `module` (fresh from NewModule) from the STP image. The position
// list ends before the first position whose pair would need an 86th
// pattern. False only when a channel stream runs on without ending a row;
// the module is normalised either way.
bool LoadSTP(const TSpeccyModule& image, TModule& module);
