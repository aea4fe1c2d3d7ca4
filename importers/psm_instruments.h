// PSM samples and ornaments as model samples and ornaments. A sample that
// loops may change the volume by a step on every repeat of its loop part:
// the model's samples cannot, so the repeats are written out tick by tick
// (up to the model's 64 ticks). A sample played with the envelope (variant:
// the channel volume, 1..15) is written with the volume mixed in, which
// takes louder ticks over to the envelope.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

// The sample whose record starts at `pointer`, for `variant` (0..15).
TSample MakePSMSample(const TSpeccyModule& image, uint16_t pointer, int32_t variant);

// The ornament whose record starts at `pointer`; one without a loop ends on
// a held 0 step.
TOrnament MakePSMOrnament(const TSpeccyModule& image, uint16_t pointer);
