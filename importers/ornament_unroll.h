// Ornaments whose steps add up: each step of the file's list changes a
// running offset, and the format's player plays the list once, then its
// loop part again and again with the offset kept. The model's ornaments
// hold plain offsets, so the list is unrolled: after the first pass the
// loop part is played through again while the offset has not come back to
// where it stood when the loop was entered, and until an offset would leave
// the allowed range (that step is not stored) or 255 steps are made. The
// loop of the result is the last repetition unrolled.
//
// Not modelled: absolute steps (every step here adds its change). The
// running offset is a full integer, so the range test sees a sum that an
// 8-bit accumulator would wrap.
#pragma once
#include <cstdint>

#include "core/model.h"
#include "importers/list_flags.h"

// The offset range of ASC and PSC ornaments.
constexpr int32_t kOrnamentOffsetLimit = 85;

// One step of the file's list: its change and its format's flags (Last
// ends a pass; LastWithoutLoop ends the ornament, looping on this step).
struct TOrnamentStep {
  int32_t Change = 0;   // added to the running offset
  TListFlags Flags;
};

// Unrolls the list whose step `index` (0 = the first) `readStep(index)`
// answers. The result always has at least one step: a list whose first
// step already leaves the range gives one step of 0.
template <typename TReadStep>
TOrnament UnrollOrnament(TReadStep&& readStep, int32_t limit = kOrnamentOffsetLimit) {
  TOrnament ornament;
  ornament.Loop = 0;
  int32_t offset = 0;
  int32_t count = 0;
  int32_t loopIndex = 0;   // where each further pass starts
  int32_t loopEntry = 0;   // the offset before the loop's first step
  const auto outside = [&] { return offset < -limit || offset > limit; };
  for (;;) {
    // One pass. Every step read is stored or ends the pass, so a pass reads
    // at most 255 steps.
    bool endsWithoutLoop = false;
    for (int32_t index = loopIndex;; ++index) {
      const TOrnamentStep step = readStep(index);
      const int32_t before = offset;
      offset += step.Change;
      if (outside()) break;
      if (step.Flags.LoopStart) {
        ornament.Loop = count;
        loopEntry = before;
        loopIndex = index;
      }
      ornament.Steps[static_cast<size_t>(count++)] = static_cast<int8_t>(offset);
      if (step.Flags.Last || count == kOrnamentSteps) {
        endsWithoutLoop = step.Flags.Last && step.Flags.LastWithoutLoop;
        break;
      }
    }
    if (endsWithoutLoop) {
      ornament.Loop = count - 1;
      break;
    }
    if (count == kOrnamentSteps || offset == loopEntry || outside()) break;
  }
  if (count == 0) {
    ornament.Steps[0] = 0;
    ornament.Loop = 0;
    count = 1;
  }
  ornament.Length = count;
  return ornament;
}
