// PSC samples (6-byte ticks) and ornaments (2-byte steps whose changes add
// up), both lists with a flag byte per entry: bit 7 clear marks the loop
// start, bits 5-6 say whether more entries follow (11), the list ends for
// good (10) or ends and loops (00, 01). Early versions (version digit '0'
// to '3') keep image offsets in the tables, later ones offsets from the
// table.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

TSample ReadPSCSample(const TSpeccyModule& image, int32_t number);
// Ornament `number` unrolled into plain offsets.
TOrnament ReadPSCOrnament(const TSpeccyModule& image, int32_t number);
// True when a tick of the sample, from the first to its last (at most 64),
// has the noise on.
bool PSCSampleUsesNoise(const TSpeccyModule& image, int32_t number);
