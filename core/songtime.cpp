// Song timing, walking the position list row by row.
#include "core/songtime.h"

#include <algorithm>

#include "core/positions.h"

namespace {

constexpr int32_t kAbsentPatternRows = kDefaultPatternRows;

// The speed after `row`: the first command 11 with a parameter, looking from
// channel C down to channel A.
int32_t RowSpeed(const TPatternRow& row, int32_t delay) {
  for (int channel = 2; channel >= 0; --channel) {
    const TAdditionalCommand& cmd = row.Channel[channel].Command;
    if (cmd.Number == kCmdSpeed && cmd.Parameter != 0) return cmd.Parameter;
  }
  return delay;
}

// Ticks of rows 0..rows-1 of `pattern` (absent: rows of `delay` ticks each);
// `delay` follows the speed changes.
// (A caller's speed may be any number: the sum is formed in 64 bits and
// kept to 32.)
int32_t RowTicks(const TPattern* pattern, int32_t rows, int32_t& delay) {
  rows = std::clamp<int32_t>(rows, 0, kMaxPatternRows);
  if (!pattern) return static_cast<int32_t>(static_cast<int64_t>(delay) * rows);
  int64_t ticks = 0;
  for (int32_t j = 0; j < rows; ++j) {
    delay = RowSpeed(pattern->Rows[j], delay);
    ticks += delay;
  }
  return static_cast<int32_t>(ticks);
}

int32_t PositionTicks(const TModule& module, int32_t position, int32_t& delay) {
  const TPattern* pattern = PatternAtPosition(module, position);
  return RowTicks(pattern, pattern ? PatternRows(*pattern) : kAbsentPatternRows, delay);
}

// First row of a pattern absent from its slot, starting at tick `start`, that
// starts at or after `ticks`; -1 when none does.
int32_t AbsentPatternRowAt(int32_t start, int32_t ticks, int32_t delay) {
  if (start >= ticks) return 0;
  if (delay <= 0) return -1;
  const int64_t row = (int64_t{ticks} - start + delay - 1) / delay;
  return row < kAbsentPatternRows ? static_cast<int32_t>(row) : -1;
}

}  // namespace

int32_t TicksBeforePosition(const TModule& module, int32_t position, int32_t& delay) {
  delay = module.InitialDelay;
  const int32_t end = std::clamp<int32_t>(position, 0, PositionCount(module));
  int32_t ticks = 0;
  for (int32_t i = 0; i < end; ++i) ticks += PositionTicks(module, i, delay);
  return ticks;
}

int32_t SongTicks(const TModule& module) {
  int32_t delay = 0;
  return TicksBeforePosition(module, PositionCount(module), delay);
}

int32_t PatternRowTicks(const TModule& module, int32_t position, int32_t delay, int32_t rows) {
  return RowTicks(PatternAtPosition(module, position), rows, delay);
}

void TickToPosition(const TModule& module, int32_t ticks, int32_t& position, int32_t& row) {
  position = -1;
  row = 0;
  int32_t delay = module.InitialDelay;
  int32_t sum = 0;
  const int32_t count = PositionCount(module);
  for (int32_t i = 0; i < count; ++i) {
    const TPattern* pattern = PatternAtPosition(module, i);
    if (!pattern) {
      const int32_t found = AbsentPatternRowAt(sum, ticks, delay);
      if (found >= 0) {
        position = i;
        row = found;
        return;
      }
      sum += kAbsentPatternRows * delay;
      continue;
    }
    const int32_t rows = PatternRows(*pattern);
    for (int32_t j = 0; j < rows; ++j) {
      if (sum >= ticks) {
        position = i;
        row = j;
        return;
      }
      delay = RowSpeed(pattern->Rows[j], delay);
      sum += delay;
    }
  }
}
