// Ticks of a chip in which its mixed output cannot change, for the
// tick-by-tick synthesis (reference_synthesis.h), which skips them at once.
#pragma once
#include <cstdint>

#include "chip/ay_chip.h"
#include "chip/levels.h"

namespace ay {

// Skipping ahead. After a tick, QuietTicks tells how many of the coming
// ticks leave the mixed output unchanged: no audible generator moves in
// them. A generator is audible when it can change a channel's gate or level:
// a tone or noise generator enabled on a channel that can sound (it follows
// the envelope or its fixed level is not 0 on either side), the envelope on
// a channel that follows it. SkipQuietTicks then advances the chip by that
// many ticks (or fewer) at once, stepping the inaudible generators exactly
// as ChipTick would, so the state afterwards is the same as after ticking.
uint32_t QuietTicks(const TSoundChip& chip, const TLevels& levels);
void SkipQuietTicks(TSoundChip& chip, uint32_t ticks);

}  // namespace ay
