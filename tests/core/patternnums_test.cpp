/*
 * Checks the conversion between a pattern row in text and 33 numbers: 4 envelope digits, 2 noise
 * digits, then for each channel a note and two groups of 4 digits. ParsePatternLineNumbers fills
 * the numbers from the text, and LineNumbersRange finds the ones that are present.
 * ApplyPatternLineNumbers writes a run of them into a row from a given text column, either
 * replacing or merging, and turns notes into envelope periods, and periods into notes, when one
 * lands on the other's columns.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/patternnums.h"
#include "core/textlines.h"

namespace {

// Every field of kEmptyRow is empty; kNoteRow adds C-4 with sample 1 and volume F on channel A.
constexpr const char* kEmptyRow = "....|..|--- .... ....|--- .... ....|--- .... ....";
constexpr const char* kNoteRow = "....|..|C-4 1..F ....|--- .... ....|--- .... ....";

// Sets all 33 entries to -1, meaning absent, so only the entries a test fills in are applied.
TPatternLineAsNums Absent() {
  TPatternLineAsNums nums;
  nums.fill(-1);
  return nums;
}

// A row with something in every field, so that changes and kept values
// both show.
TPatternRow BusyRow() {
  TPatternRow row;
  row.Envelope = 0x1234;
  row.Noise = 0x15;
  for (auto& c : row.Channel) {
    c.Note = 50;
    c.Sample = 7;
    c.Envelope = 3;
    c.Ornament = 4;
    c.Volume = 9;
    c.Command = {2, 3, 0x45};
  }
  return row;
}

TEST(PatternNumbers, SeparatorColumns) {
  // Columns 4 and 7 end the envelope and noise fields; each channel then has a space after its
  // note and after its four digits, and A and B end with a bar.
  for (int c : {4, 7, 11, 16, 21, 25, 30, 35, 39, 44}) EXPECT_TRUE(IsSeparatorColumn(c)) << c;
  for (int c : {-1, 0, 5, 8, 12, 45, 48, 49}) EXPECT_FALSE(IsSeparatorColumn(c)) << c;
}

TEST(PatternNumbers, Range) {
  TPatternLineAsNums nums = Absent();
  int32_t first = 0;
  int32_t last = 77;
  // With nothing present the call returns false, sets first to 33 and leaves last alone; below, 0
  // counts as present.
  EXPECT_FALSE(LineNumbersRange(nums, first, last));
  EXPECT_EQ(first, 33);
  EXPECT_EQ(last, 77);
  nums[7] = 0;
  nums[10] = 5;
  EXPECT_TRUE(LineNumbersRange(nums, first, last));
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 10);
}

TEST(PatternNumbers, ParseEmptyRow) {
  TPatternLineAsNums nums;
  ParsePatternLineNumbers(nums, kEmptyRow);
  for (int i = 0; i < 33; ++i) {
    // Entries 6, 15 and 24 are the channels' notes, where '---' reads 255; dots read 0.
    const bool note = i == 6 || i == 15 || i == 24;
    EXPECT_EQ(nums[static_cast<size_t>(i)], note ? 255 : 0) << i;
  }
}

TEST(PatternNumbers, ParseFields) {
  TPatternLineAsNums nums;
  ParsePatternLineNumbers(nums, "12AB|1F|C#2 V8A7 B3FF|R-- 1... ....|b-8 .... ....");
  // A note reads as 256 plus its number, so C#2 is 13 and lower-case b-8 is 95; R-- reads 254, and
  // the sample digit V reads 31.
  const int expected[33] = {1, 2, 10, 11, 1, 15, 256 + 13, 31, 8, 10, 7, 11, 3, 15, 15,
                            254, 1, 0, 0, 0, 0, 0, 0, 0, 256 + 95, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 33; ++i) EXPECT_EQ(nums[static_cast<size_t>(i)], expected[i]) << i;
}

TEST(PatternNumbers, BlankLeavesOneEntryAbsent) {
  std::string line = kEmptyRow;
  // Column 13 is channel A's envelope digit, entry 8; a blank there leaves only that entry absent.
  line[13] = ' ';
  TPatternLineAsNums nums;
  ParsePatternLineNumbers(nums, line);
  EXPECT_EQ(nums[8], -1);
  EXPECT_EQ(nums[7], 0);
  EXPECT_EQ(nums[9], 0);
  EXPECT_EQ(nums[32], 0);
}

TEST(PatternNumbers, BadFieldEndsTheParse) {
  struct {
    size_t column;
    char c;
    int firstAbsent;
  } cases[] = {{5, '2', 4}, {12, 'W', 7}, {8, 'H', 6}, {0, 'Z', 0}, {48, 'G', 32}};
  for (const auto& c : cases) {
    std::string line = kEmptyRow;
    line[c.column] = c.c;
    TPatternLineAsNums nums;
    ParsePatternLineNumbers(nums, line);
    for (int i = 0; i < c.firstAbsent; ++i) EXPECT_GE(nums[static_cast<size_t>(i)], 0) << c.column << " " << i;
    for (int i = c.firstAbsent; i < 33; ++i) EXPECT_EQ(nums[static_cast<size_t>(i)], -1) << c.column << " " << i;
  }
}

TEST(PatternNumbers, ShortTextCountsAsBlanks) {
  TPatternLineAsNums nums;
  ParsePatternLineNumbers(nums, "...1|.2|C-4 1");
  EXPECT_EQ(nums[3], 1);
  EXPECT_EQ(nums[5], 2);
  EXPECT_EQ(nums[6], 256 + 36);
  EXPECT_EQ(nums[7], 1);
  for (int i = 8; i < 33; ++i) EXPECT_EQ(nums[static_cast<size_t>(i)], -1) << i;
}

TEST(PatternNumbers, ApplyWholeLineGivesTheRowOfTheText) {
  for (const char* text : {kNoteRow, "12AB|1F|C#2 V8A7 B3FF|R-- 1... ....|B-8 .... ...."}) {
    TPatternRow expected;
    ASSERT_TRUE(ParsePatternLine(text, false, expected));
    TPattern p;
    p.Rows[3] = BusyRow();
    TPatternLineAsNums nums;
    ParsePatternLineNumbers(nums, text);
    // Applying all 33 entries without merging over a busy row leaves exactly the parsed row.
    ApplyPatternLineNumbers(p, 3, 0, 48, 2, nums, 0, 32, false);
    EXPECT_EQ(p.Rows[3], expected) << text;
  }
}

TEST(PatternNumbers, MergeKeepsEmptyValues) {
  TPattern p;
  p.Rows[0] = BusyRow();
  TPatternLineAsNums nums;
  ParsePatternLineNumbers(nums, kNoteRow);
  // Merging takes only the fields that have a value, so dots and '---' keep the busy row's values.
  ApplyPatternLineNumbers(p, 0, 0, 48, 2, nums, 0, 32, true);
  TPatternRow expected = BusyRow();
  expected.Channel[0].Note = 36;
  expected.Channel[0].Sample = 1;
  expected.Channel[0].Volume = 15;
  EXPECT_EQ(p.Rows[0], expected);
}

TEST(PatternNumbers, MergeTakesReleaseAndCommands) {
  TPattern p;
  p.Rows[0] = BusyRow();
  TPatternLineAsNums nums;
  ParsePatternLineNumbers(nums, "...1|..|R-- .... 1...|--- .... ....|--- .... ....");
  // When merging, a release and a command number count as values; the command and the envelope
  // '...1' are taken whole, so 0x1234 becomes 1.
  ApplyPatternLineNumbers(p, 0, 0, 48, 2, nums, -1, 0, true);
  TPatternRow expected = BusyRow();
  expected.Envelope = 1;
  expected.Channel[0].Note = -2;
  expected.Channel[0].Command = {1, 0, 0};
  EXPECT_EQ(p.Rows[0], expected);
}

TEST(PatternNumbers, CellFieldsPastedOnAnotherChannel) {
  TPattern p;
  TPatternLineAsNums nums = Absent();
  nums[7] = 31;
  nums[8] = 14;
  nums[9] = 2;
  nums[10] = 11;
  // Starting at column 26 places entries 7 to 10 on channel B's digits, whichever channel they
  // came from.
  ApplyPatternLineNumbers(p, 0, 26, 48, 2, nums, 7, 10, false);
  const TChannelLine& b = p.Rows[0].Channel[1];
  EXPECT_EQ(b.Sample, 31);
  EXPECT_EQ(b.Envelope, 14);
  EXPECT_EQ(b.Ornament, 2);
  EXPECT_EQ(b.Volume, 11);
  EXPECT_EQ(p.Rows[0].Channel[0], EmptyChannelLine);
}

TEST(PatternNumbers, NoteOnEnvelopeColumnsSetsThePeriod) {
  TPattern p;
  TPatternLineAsNums nums = Absent();
  nums[6] = 256 + 36;  // C-4: extended note 48, period 388 / 16 in table 0
  nums[7] = 1;         // lands on column 5, the noise high digit
  // Note entry 6 fills all four envelope columns, so period 24 comes from note 48 in table 0, and
  // channel A's note is left alone.
  ApplyPatternLineNumbers(p, 0, 0, 48, 0, nums, 6, 7, false);
  EXPECT_EQ(p.Rows[0].Envelope, 24);
  EXPECT_EQ(p.Rows[0].Noise, 0x10);
  EXPECT_EQ(p.Rows[0].Channel[0].Note, -1);
}

TEST(PatternNumbers, NoNoteOnEnvelopeColumnsClearsThePeriod) {
  TPattern p;
  p.Rows[0].Envelope = 0x222;
  TPatternLineAsNums nums = Absent();
  nums[6] = 255;
  // With no note on the envelope columns, the period is kept when merging and cleared to 0
  // otherwise.
  ApplyPatternLineNumbers(p, 0, 0, 48, 0, nums, 6, 6, true);
  EXPECT_EQ(p.Rows[0].Envelope, 0x222);
  ApplyPatternLineNumbers(p, 0, 0, 48, 0, nums, 6, 6, false);
  EXPECT_EQ(p.Rows[0].Envelope, 0);
}

TEST(PatternNumbers, EnvelopeDigitsOnNoteColumnSetTheNote) {
  TPattern p;
  TPatternLineAsNums nums = Absent();
  nums[0] = 0;
  nums[1] = 0;
  nums[2] = 0;
  nums[3] = 12;  // period 12: note 48 in table 0
  nums[4] = 1;   // the next entry lands on column 12, the sample
  // Four digits starting at the note column form period 12, which becomes a note rather than the
  // row's envelope.
  ApplyPatternLineNumbers(p, 0, 8, 48, 0, nums, 0, 4, false);
  EXPECT_EQ(p.Rows[0].Channel[0].Note, 48);
  EXPECT_EQ(p.Rows[0].Channel[0].Sample, 1);
  EXPECT_EQ(p.Rows[0].Envelope, 0);
}

TEST(PatternNumbers, EnvelopeDigitsWithoutANoteGiveNoNote) {
  TPatternLineAsNums nums = Absent();
  nums[0] = 0;
  nums[1] = 1;  // period 256: no note
  nums[2] = 0;
  nums[3] = 0;
  TPattern p;
  p.Rows[0].Channel[0].Note = 20;
  // Period 0x0100 has no note, so merging keeps note 20 and replacing writes -1.
  ApplyPatternLineNumbers(p, 0, 8, 48, 0, nums, 0, 3, true);
  EXPECT_EQ(p.Rows[0].Channel[0].Note, 20);
  ApplyPatternLineNumbers(p, 0, 8, 48, 0, nums, 0, 3, false);
  EXPECT_EQ(p.Rows[0].Channel[0].Note, -1);
}

TEST(PatternNumbers, StopsPastLastColumn) {
  TPattern p;
  TPatternLineAsNums nums;
  ParsePatternLineNumbers(nums, "FFFF|1F|C-4 1..F ....|--- .... ....|--- .... ....");
  ApplyPatternLineNumbers(p, 0, 0, 5, 2, nums, 0, 32, false);
  EXPECT_EQ(p.Rows[0].Envelope, 0xFFFF);
  EXPECT_EQ(p.Rows[0].Noise, 0x10);  // only the high digit (column 5)
  // The note on column 8 lies past last column 5, so channel A keeps its note.
  EXPECT_EQ(p.Rows[0].Channel[0].Note, -1);
}

TEST(PatternNumbers, DigitsAboveTheirColumnBoundAreIgnored) {
  TPattern p;
  p.Rows[0].Noise = 5;
  TPatternLineAsNums nums = Absent();
  nums[4] = 2;   // noise high digit: at most 1
  nums[5] = 16;  // noise low digit: at most 15
  // A digit above its column's bound is dropped, and the old noise value 5 stays.
  ApplyPatternLineNumbers(p, 0, 5, 48, 2, nums, 4, 5, false);
  EXPECT_EQ(p.Rows[0].Noise, 5);
}

}  // namespace
