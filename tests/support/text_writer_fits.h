// The text writer's fits, applied to a module in memory, so that its frames
// can be compared with those of the module read back from its text: a
// pattern of no rows is written as one row, a sample or ornament of length 0
// as one tick or step, a command delay above 15 as 15, the shift of every
// sample tick outside -16..15 as -16 or 15, and ornament 0 is not written.
// The writer counts each of them (ornament 0 when it moves the note);
// the title and author it fits change no sound and are left alone here.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/fit_value.h"
#include "core/model.h"

constexpr uint8_t kTextMaxDelay = 15;
constexpr int8_t kTextMinShift = -16;
constexpr int8_t kTextMaxShift = 15;

inline void FitTextPattern(TPattern& pattern, int32_t& changed) {
  pattern.Length = FitValue(pattern.Length, 1, kMaxPatternRows, changed);
  for (int32_t r = 0; r < pattern.Length; ++r) {
    for (TChannelLine& cell : pattern.Rows[static_cast<size_t>(r)].Channel) {
      cell.Command.Delay = FitValue(cell.Command.Delay, uint8_t{0}, kTextMaxDelay, changed);
    }
  }
}

inline void FitTextSample(TSample& sample, int32_t& changed) {
  sample.Length = FitValue(sample.Length, uint8_t{1}, static_cast<uint8_t>(kSampleTicks), changed);
  for (int i = 0; i < sample.Length; ++i) {
    int8_t& shift = sample.Ticks[static_cast<size_t>(i)].NoiseEnvelopeShift;
    shift = FitValue(shift, kTextMinShift, kTextMaxShift, changed);
  }
}

// Answers how many values the fits changed.
inline int32_t ApplyTextWriterFits(TModule& m) {
  int32_t changed = 0;
  for (int n = 0; n <= kMaxPattern; ++n) {
    if (const PPattern pattern = m.Pattern(n)) FitTextPattern(*pattern, changed);
  }
  for (int n = 1; n <= kSampleSlots; ++n) {
    if (const PSample sample = m.Sample(n)) FitTextSample(*sample, changed);
  }
  for (int n = 1; n < kOrnamentSlots; ++n) {
    if (const POrnament ornament = m.Ornament(n)) {
      ornament->Length = FitValue(ornament->Length, 1, kOrnamentSteps, changed);
    }
  }
  // The form has no ornament 0: it reads back absent, and one that moved
  // the note counts.
  if (const POrnament zero = m.Ornament(0)) {
    if (MovesNote(*zero)) ++changed;
    m.OrnamentSlot(0).reset();
  }
  return changed;
}
