/*
 * Feeds the resampler from an event source over the mix's chips, then Finish leaves each chip as
 * tick-by-tick stepping would.
 */
#include "chip/chip_synthesis.h"

#include "chip/event_source.h"
#include "chip/resampler_runs.h"

namespace ay {

void SynthesizeEvents(TOutputFormat format, TFilterMode mode, TResampler& r, const TChipMix& mix, void* buffer) {
  TEventSource source(mix.Chips, mix.Count, *mix.Levels, mix.Offset);
  Synthesize(format, mode, r, source, buffer);
  source.Finish();
}

}  // namespace ay
