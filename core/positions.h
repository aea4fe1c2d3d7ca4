// Reading the position list and pattern lengths within what the model holds:
// a length outside 0..256 counts as the nearest bound, and a position outside
// the list, or one naming an absent pattern slot, has no pattern. The player
// and the song timing walk the song through these.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/model.h"

// Positions in use, 0..256.
inline int32_t PositionCount(const TModule& module) {
  return std::clamp<int32_t>(module.Positions.Length, 0, kMaxPositions);
}

// Rows in use, 0..256.
inline int32_t PatternRows(const TPattern& pattern) {
  return std::clamp<int32_t>(pattern.Length, 0, kMaxPatternRows);
}

// Pattern number (0..84) named at `position`; kNoPatternNumber outside the
// list or for a number that names no pattern slot of a song.
constexpr int32_t kNoPatternNumber = kMaxPattern + 1;
inline int32_t PositionPatternNumber(const TModule& module, int32_t position) {
  if (position < 0 || position >= PositionCount(module)) return kNoPatternNumber;
  const int32_t number = module.Positions.Value[position];
  return number >= 0 && number <= kMaxPattern ? number : kNoPatternNumber;
}

// The pattern at `position`, null when there is none.
inline PPattern PatternAtPosition(const TModule& module, int32_t position) {
  return module.Pattern(PositionPatternNumber(module, position));
}
