// The empty-row skip of the editor-image converters.
#include <gtest/gtest.h>

#include <string>

#include "importers/empty_row_skip.h"

namespace {

// Rows as text: '.' empty, 'x' not. Answers the stream written for each
// row that is not jumped over (the skip code if any, then 'N' for the row)
// and the rows visited.
std::string Encode(const std::string& rows, uint8_t base) {
  TEmptyRowSkip state{-1, base};
  TBlock stream;
  const auto empty = [&](int32_t r) { return rows[static_cast<size_t>(r)] == '.'; };
  const auto count = static_cast<int32_t>(rows.size());
  for (int32_t r = 0; r < count;) {
    const int32_t skip = CountEmptyRows(state, stream, r, count, empty);
    stream.push_back('N');
    r += skip + 1;
  }
  return std::string(stream.begin(), stream.end());
}

TEST(EmptyRowSkip, CodeOnlyWhenTheCountChanges) {
  struct TCase { const char* rows; const char* stream; };
  const TCase cases[] = {
      {"x", "0N"},
      {"x..x..x", "2N" "N" "0N"},          // the last row has none after it
      {"xxx", "0NNN"},
      {"x...", "3N"},                   // counted up to the last row
      {"..x", "1N" "0N"},               // the first row is written even when empty
      {"x.x..x.x", "1N" "2N" "1N" "0N"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Encode(c.rows, '0'), c.stream) << c.rows;
}

}  // namespace
