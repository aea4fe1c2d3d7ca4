// The STF reader: packed editor files of Sound Tracker Pro. The image is
// unpacked, rewritten as a compiled STP image and read by the STP reader,
// all in place.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

// Fills `module` (fresh from NewModule) from the first `length` bytes of
// `image`, which the call rewrites. False when the data does not unpack or
// convert (the module is then left as it was) or when the STP reader
// answers false.
bool LoadSTF(TSpeccyModule& image, int32_t length, TModule& module);
