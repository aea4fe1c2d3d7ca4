// ASC modules: channel byte code that leans on a running player state (volume
// slides, glides and portamentos that go on across rows, ornaments whose
// steps add up). The reader simulates that state row by row at the song's
// initial speed and writes what it gives into the cells; samples and
// ornaments are renumbered in order of first use, ornaments unrolled.
// ASC0 is the older layout without the loop byte: it is shifted into the
// ASC layout in place and read as ASC.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

// False when a channel row never ends (the file is refused).
bool LoadASC(const TSpeccyModule& image, TModule& module);

// `length`: the bytes of the file in the image; 65,535 or more is refused
// before anything changes.
bool LoadASC0(TSpeccyModule& image, int32_t length, TModule& module);
