// SQT samples and ornaments: 32 ticks (steps) each, with a loop start and a
// loop length in front. The model plays a list through and then loops, so
// the loop part is copied once behind the 32 entries and the loop set on the
// copy; a list without a loop of its own ends on a silent tick (samples) or
// borrows the loop of the first sample played with it (ornaments).
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

// SQT sample `number` (1..31) of the image.
TSample ReadSQTSample(const TSpeccyModule& image, int32_t number);

// SQT ornament `number` (1..31); `companionSample` is the SQT sample first
// played with it, 0 for none.
TOrnament ReadSQTOrnament(const TSpeccyModule& image, int32_t number, int32_t companionSample);
