/*
 * Tests the line-by-line JSON dump of a module. ModuleJsonLines gives a header line, a positions
 * line, then patterns, samples and ornaments sections: each section opens on its own line and has
 * one line per entry. The section closes on its last entry's line, or on a line of its own when it
 * is empty. Two local helpers pull the innermost arrays, and the numbers in one array, out of a
 * long line so that it can be checked by counts. JsonQuote and BoolDigit are checked on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devkit/module_builder.h"
#include "frontend/json_dump.h"

namespace {

// The comma-separated numbers of one "[...]" array.
std::vector<long> Numbers(const std::string& array) {
  std::vector<long> out;
  // Starts past the opening '[' and stops before the closing ']'; stol reports how many characters
  // it read, and the extra 1 skips the comma. For "[3,-2]": 3 is read with used 1 and i becomes 3,
  // then -2 with used 2 and i becomes 6, which ends the loop. "[]" gives no numbers.
  size_t i = 1;
  while (i < array.size() - 1) {
    size_t used = 0;
    out.push_back(std::stol(array.substr(i), &used));
    i += used + 1;
  }
  return out;
}

// The "[...]" arrays found inside `text`, innermost level.
std::vector<std::string> InnerArrays(const std::string& text) {
  std::vector<std::string> out;
  size_t open = std::string::npos;
  // Each '[' moves the start, so a ']' closes the innermost open array; resetting `open` makes the
  // outer ']' that follows be ignored. "[[1],[2]]" gives "[1]" and "[2]", while a flat "[1,2]"
  // gives itself.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') open = i;
    if (text[i] == ']' && open != std::string::npos) {
      out.push_back(text.substr(open, i - open + 1));
      open = std::string::npos;
    }
  }
  return out;
}

}  // namespace

TEST(JsonDump, NewModuleGivesEightLines) {
  ModulePtr m = NewModule();
  // With no positions, patterns, samples or ornaments, each section's brace closes on the line
  // after the one that opens it.
  const std::vector<std::string> expected = {
      R"({"title":"","author":"","noteTable":2,"delay":3,"features":1,"loop":0,)",
      R"("positions":[],)",
      R"("patterns":{)",
      "},",
      R"("samples":{)",
      "},",
      R"("ornaments":{)",
      "}}",
  };
  EXPECT_EQ(ModuleJsonLines(*m), expected);
}

TEST(JsonDump, QuoteEscapesControlAndHighBytes) {
  EXPECT_EQ(JsonQuote("a\"b\\c\td\xE9"), R"("a\"b\\c\u0009d\u00E9")");
  // The explicit length 6 keeps the trailing NUL in the string; space (also written as \x20) and
  // '~' pass through unchanged.
  EXPECT_EQ(JsonQuote(std::string("\x7F\x1F \x20~\x00", 6)), R"("\u007F\u001F  ~\u0000")");
  EXPECT_EQ(JsonQuote(""), R"("")");
}

TEST(JsonDump, BoolDigit) {
  EXPECT_STREQ(BoolDigit(true), "1");
  EXPECT_STREQ(BoolDigit(false), "0");
}

TEST(JsonDump, PatternsSamplesAndOrnaments) {
  TModuleBuilder b;
  b.Positions({3, 0, 3}, 1);
  b.Module().Title = "a\"b";
  b.Pattern(3);    // 64 rows
  // Pattern 0 has 2 rows; Pattern(3) takes its default length, per the comment.
  b.Pattern(0, 2);
  b.Row(0, 1).Noise = 7;
  b.Row(0, 1).Envelope = 0x1234;
  b.Cell(0, 1, 2) = {kReleaseNote, 31, 15, 12, 14, {11, 2, 200}};
  TSampleTick tick;
  tick.ToneShift = -5;
  tick.ToneOn = true;
  b.Sample(2, {tick, ToneTick(15)}, 1);
  b.Ornament(0, {0});
  b.Ornament(5, {0, -12, 12});
  const std::vector<std::string> lines = ModuleJsonLines(b.Module());
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], R"({"title":"a\"b","author":"","noteTable":2,"delay":3,"features":1,"loop":1,)");
  EXPECT_EQ(lines[1], R"("positions":[3,0,3],)");
  EXPECT_EQ(lines[2], R"("patterns":{)");
  // Patterns are dumped in number order, not position order. Each row has 26 numbers: noise and
  // envelope (0x1234 is 4660), then 8 per channel, where an empty note is -1 and kReleaseNote is
  // -2, followed by the cell's fields and its three command values.
  EXPECT_EQ(lines[3], R"("0":[[0,0,-1,0,0,0,0,0,0,0,-1,0,0,0,0,0,0,0,-1,0,0,0,0,0,0,0],)"
                      R"([7,4660,-1,0,0,0,0,0,0,0,-1,0,0,0,0,0,0,0,-2,31,15,12,14,11,2,200]],)");
  // Pattern 3: one line of 64 rows of 26 numbers, closing the section.
  ASSERT_EQ(lines[4].substr(0, 5), R"("3":[)");
  ASSERT_EQ(lines[4].substr(lines[4].size() - 2), "},");
  const std::vector<std::string> rows = InnerArrays(lines[4]);
  ASSERT_EQ(rows.size(), 64u);
  for (const std::string& row : rows) EXPECT_EQ(Numbers(row).size(), 26u);
  EXPECT_EQ(lines[5], R"("samples":{)");
  // Each sample tick has 10 numbers: the first tick carries ToneShift -5 first and ToneOn as 1 in
  // the ninth place, and ToneTick(15) puts 15 third. The loop of 1 is the builder's last argument.
  EXPECT_EQ(lines[6], R"("2":{"length":2,"loop":1,"items":[[-5,0,0,0,0,0,0,0,1,0],[0,0,15,0,0,0,0,0,1,0]]}},)");
  EXPECT_EQ(lines[7], R"("ornaments":{)");
  EXPECT_EQ(lines[8], R"("0":{"length":1,"loop":0,"items":[0]},)");
  // The final line closes the ornaments section and the whole object.
  EXPECT_EQ(lines[9], R"("5":{"length":3,"loop":0,"items":[0,-12,12]}}})");
}

TEST(JsonDump, ArrayLengthsAreCutToTheArraysThatHoldThem) {
  TModuleBuilder b;
  b.Positions({1});
  // Each declared length is larger than its stored array, and the pattern length is negative, to
  // see where the dump cuts each one.
  b.Module().Positions.Length = 400;
  b.Pattern(1, 300);
  b.Pattern(2, -5);
  b.Sample(1, {ToneTick(1)}).Length = 200;
  b.Ornament(1, {1}).Length = 1000;
  const std::vector<std::string> lines = ModuleJsonLines(b.Module());
  ASSERT_EQ(lines.size(), 9u);
  // Dropping the first 12 characters ("positions" quoted, plus a colon) and the trailing comma
  // leaves just the array: 400 positions are cut to 256.
  EXPECT_EQ(Numbers(lines[1].substr(12, lines[1].size() - 13)).size(), 256u);
  // A pattern length of 300 gives 256 rows, and a length of -5 gives an empty array.
  EXPECT_EQ(InnerArrays(lines[3]).size(), 256u);
  EXPECT_EQ(lines[4], R"("2":[]},)");
  EXPECT_EQ(InnerArrays(lines[6]).size(), 64u);
  // The sample's items stop at 64 ticks while its "length" field still says 200; the ornament's
  // items stop at 255 steps.
  EXPECT_NE(lines[6].find(R"("length":200)"), std::string::npos);
  EXPECT_EQ(Numbers(InnerArrays(lines[8]).at(0)).size(), 255u);
}
