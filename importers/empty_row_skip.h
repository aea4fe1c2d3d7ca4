// Rows in which a channel has nothing to play, folded into the skip code of
// a channel stream, as the converters from editor images (ST1, STF) write
// them: the rows that follow a row and are empty, up to the pattern's last
// row, stopping at the first that is not, become the channel's skip; the
// skip code is written only when that count differs from the skip already
// in force. Empty rows thus add only their length: whatever else they hold
// is not converted.
#pragma once
#include <cstdint>

#include "importers/byte_sink.h"

struct TEmptyRowSkip {
  int32_t Skip = -1;        // the skip in force; -1 before the first code
  uint8_t SkipCodeBase = 0; // the code for a skip of 0
};

// Counts the empty rows after `row` (of `rows`) that `isEmpty(r)` accepts;
// appends SkipCodeBase + count to `stream` when the count changes the skip.
// Answers the skip, which is the count.
template <typename TIsEmpty>
int32_t CountEmptyRows(TEmptyRowSkip& state, TBlock& stream, int32_t row, int32_t rows, TIsEmpty isEmpty) {
  int32_t count = 0;
  for (int32_t r = row + 1; r < rows && isEmpty(r); ++r) ++count;
  if (count != state.Skip) {
    state.Skip = count;
    stream.push_back(static_cast<uint8_t>(state.SkipCodeBase + count));
  }
  return state.Skip;
}
