// A program's synthesis: its chips (one or two), their level tables and a
// constant added to each chip's output on both sides (chipvoice's beeper;
// the mono sum carries it once), turned into samples by the resampler with
// the chips stepped from event to event (event_source.h, resampler_runs.h).
//
// The form is a seam: a program calls SynthesizeChips through the
// TSynthesisForm it holds, which is the event form unless a test or
// benchmark has put another form of the same bytes in its place.
#pragma once
#include <cstddef>
#include <cstdint>

#include "chip/ay_chip.h"
#include "chip/fir.h"
#include "chip/levels.h"
#include "chip/output_formats.h"
#include "chip/resampler.h"

namespace ay {

struct TChipMix {
  TSoundChip* const* Chips = nullptr;
  size_t Count = 0;
  const TLevels* Levels = nullptr;
  int32_t Offset = 0;
};

// Synthesises the rest of the resampler's run from the chips, stepping them
// from event to event; afterwards they are as ChipTick leaves them.
void SynthesizeEvents(TOutputFormat format, TFilterMode mode, TResampler& r, const TChipMix& mix, void* buffer);

using TSynthesisRun = void (*)(void* context, TOutputFormat format, TFilterMode mode, TResampler& r,
                               const TChipMix& mix, void* buffer);

struct TSynthesisForm {
  TSynthesisRun Run = nullptr;   // none: SynthesizeEvents
  void* Context = nullptr;       // handed to Run
};

inline void SynthesizeChips(const TSynthesisForm& form, TOutputFormat format, TFilterMode mode, TResampler& r,
                            const TChipMix& mix, void* buffer) {
  if (form.Run != nullptr) {
    form.Run(form.Context, format, mode, r, mix, buffer);
  } else {
    SynthesizeEvents(format, mode, r, mix, buffer);
  }
}

}  // namespace ay
