// Samples stored as a list of ticks with flags (ASC, PSC): ticks are read
// from the first while they say more follow, at most 64; the loop is the
// last tick marked as its start (0 when none is). A list that ends for good
// gets one silent tick behind its last, and loops on that silence.
#pragma once
#include <cstdint>

#include "core/model.h"
#include "importers/list_flags.h"

// `readTick(index, tick)` fills tick `index` (0 = the first) and answers
// its flags.
template <typename TReadTick>
TSample ReadFlaggedTicks(TReadTick&& readTick) {
  TSample sample;
  sample.Loop = 0;
  int32_t count = 0;
  TListFlags flags;
  do {
    flags = readTick(count, sample.Ticks[static_cast<size_t>(count)]);
    if (flags.LoopStart) sample.Loop = static_cast<uint8_t>(count);
    ++count;
  } while (!flags.Last && count < kSampleTicks);
  if (flags.Last && flags.LastWithoutLoop && count < kSampleTicks) {
    sample.Ticks[static_cast<size_t>(count)] = EmptySampleTick;
    sample.Loop = static_cast<uint8_t>(count);
    ++count;
  }
  sample.Length = static_cast<uint8_t>(count);
  return sample;
}
