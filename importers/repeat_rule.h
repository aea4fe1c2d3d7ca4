// The repeat of the Sound Tracker family's samples and ornaments (STC and
// the formats rewritten into it, FLS). Each stores 32 entries that play
// once; then a section of them repeats, from a repeat position to the
// section's end, or a sample falls silent. The model knows only a length
// and a loop, so the imported entries are the 32 stored ones followed by a
// copy of the repeated section ("tail copy"), and the loop points at the
// copy: all 32 stored entries play once, then the section repeats. A
// section that already ends at entry 32 needs no copy and loops in place.
#pragma once
#include <algorithm>
#include <cstdint>

constexpr int32_t kRepeatStoredEntries = 32;
constexpr int32_t kNoRepeatCopy = -1;

struct TRepeatLayout {
  int32_t Length = kRepeatStoredEntries;
  int32_t Loop = 0;
  int32_t CopyFrom = kNoRepeatCopy;   // entry 32 + i := entry CopyFrom + i
  bool operator==(const TRepeatLayout&) const = default;
};

// Without a repeat a sample plays its 32 ticks and then rests on a silent
// 33rd; an ornament loops its 32 steps whole.
inline constexpr TRepeatLayout kSampleWithoutRepeat{kRepeatStoredEntries + 1, kRepeatStoredEntries,
                                                    kNoRepeatCopy};
inline constexpr TRepeatLayout kOrnamentWithoutRepeat{kRepeatStoredEntries, 0, kNoRepeatCopy};

// A repeated section from entry `loop` up to (not including) entry `end`,
// as the file gives them: the loop is held to the stored entries, the end to
// 1..32, and a loop at or past the end falls back to the last entry before it.
constexpr TRepeatLayout RepeatLayout(int32_t loop, int32_t end) {
  loop = std::clamp(loop, 0, kRepeatStoredEntries - 1);
  end = std::clamp(end, 1, kRepeatStoredEntries);
  if (end <= loop) loop = end - 1;
  if (end == kRepeatStoredEntries) return {end, loop, kNoRepeatCopy};
  return {end + kRepeatStoredEntries - loop, kRepeatStoredEntries, loop};
}

// Fills the entries behind the 32 stored ones with the repeated section.
template <typename TEntries>
void CopyRepeatTail(TEntries& entries, const TRepeatLayout& layout) {
  if (layout.CopyFrom == kNoRepeatCopy) return;
  for (int32_t j = kRepeatStoredEntries; j < layout.Length; ++j) {
    entries[static_cast<size_t>(j)] = entries[static_cast<size_t>(layout.CopyFrom + j - kRepeatStoredEntries)];
  }
}
