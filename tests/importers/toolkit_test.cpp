// The importers' shared toolkit: fields, transposition, the combination
// table, first-use numbering, the row loop and the image byte sink.
#include <gtest/gtest.h>

#include <vector>

#include "importers/byte_sink.h"
#include "importers/combinations.h"
#include "importers/fields.h"
#include "importers/first_use.h"
#include "importers/import_module.h"
#include "importers/row_loop.h"

namespace {

TEST(ImporterFields, SignExtend) {
  struct TCase { uint32_t value; int bits; int32_t expected; };
  const TCase cases[] = {
      {0x0F, 5, 15}, {0x10, 5, -16}, {0x1F, 5, -1}, {0xFF, 5, -1}, {0xE0, 5, 0},
      {0x7FF, 12, 2047}, {0x800, 12, -2048}, {0xFFF, 12, -1}, {0x80, 8, -128},
  };
  for (const TCase& c : cases) EXPECT_EQ(SignExtend(c.value, c.bits), c.expected) << c.value << "/" << c.bits;
  EXPECT_EQ(SignExtend5(0x13), -13);
}

TEST(ImporterFields, MagnitudeWithSeparateSign) {
  EXPECT_EQ(SignedMagnitude12(0x123, true), 0x123);
  EXPECT_EQ(SignedMagnitude12(0x123, false), -0x123);
  EXPECT_EQ(SignedMagnitude12(0xFFFF, true), 0xFFF);   // only 12 bits count
  EXPECT_EQ(SignedMagnitude12(0, false), 0);
}

TEST(ImporterFields, TransposedNoteWrapsAsASignedByteThenClamps) {
  struct TCase { int32_t note; int32_t transposition; int8_t expected; };
  const TCase cases[] = {
      {0x50, -16, 64},     // STC: note code 0x50 with transposition 0xF0
      {0x5F, 33, 0},       // 128 wraps to -128, so 0 and not 95
      {107, 20, 95},       // FTC: 127 is clamped to 95
      {107, 21, 0},        // 128 wraps
      {5, -6, 0},          // below 0
      {40, 0, 40},
  };
  for (const TCase& c : cases) EXPECT_EQ(TransposedNote(c.note, c.transposition), c.expected) << c.note << "+" << c.transposition;
}

TEST(ImporterFields, LetterNotes) {
  struct TCase { uint8_t cell; bool ok; int8_t note; };
  const TCase cases[] = {
      {0x30, true, 0},          // C, octave 0
      {0x38, true, 1},          // C#
      {0x14, true, 57},         // A, octave 4
      {0x27, true, 95},         // B, octave 7
      {0x77, true, 91},         // G, octave 7
      {0x28, false, 0},         // sharp B
      {0x5B, false, 0},         // sharp E
      {0x00, false, 0},         // no letter
      {0x80, false, 0},         // letter 8
  };
  for (const TCase& c : cases) {
    int8_t note = 0;
    EXPECT_EQ(LetterNote(c.cell, note), c.ok) << int(c.cell);
    if (c.ok) {
      EXPECT_EQ(note, c.note) << int(c.cell);
    }
  }
}

TEST(CombinationTable, NumbersInOrderOfFirstAppearanceUpTo85) {
  TCombinationTable<TPatternTransposition> table;
  EXPECT_EQ(table.FindOrAdd({3, 0}).Number, 0);
  EXPECT_TRUE(table.FindOrAdd({3, 5}).New);
  const auto again = table.FindOrAdd({3, 0});
  EXPECT_EQ(again.Number, 0);
  EXPECT_FALSE(again.New);
  for (int i = 2; i < kMaxCombinations; ++i) EXPECT_EQ(table.FindOrAdd({100 + i, 0}).Number, i);
  EXPECT_EQ(table.FindOrAdd({999, 0}).Number, kNoCombination);   // the 86th
  EXPECT_EQ(table.FindOrAdd({3, 5}).Number, 1);                  // known ones still found
  EXPECT_EQ(table.Count(), kMaxCombinations);
}

TEST(FirstUseNumbers, GivesNumbersInOrderUpToTheLimit) {
  TFirstUseNumbers<32> numbers(2);
  EXPECT_EQ(numbers.NumberFor(7), 1);
  EXPECT_EQ(numbers.NumberFor(3), 2);
  EXPECT_EQ(numbers.NumberFor(7), 1);
  EXPECT_EQ(numbers.NumberFor(9), 0);   // past the limit
  EXPECT_EQ(numbers.NumberFor(40), 0);  // outside the file's numbers
  EXPECT_EQ(numbers.NumberFor(-1), 0);
  EXPECT_EQ(numbers.Count(), 2);
  numbers.Forget(7);
  EXPECT_EQ(numbers.Given(7), 0);
}

TEST(ImportModule, AppendPositionStopsAtTheModelsLimits) {
  ModulePtr m = NewModule();
  EXPECT_TRUE(AppendPosition(*m, 84));
  EXPECT_FALSE(AppendPosition(*m, 85));
  EXPECT_FALSE(AppendPosition(*m, kNoCombination));
  for (int i = 1; i < kMaxPositions; ++i) EXPECT_TRUE(AppendPosition(*m, 0));
  EXPECT_FALSE(AppendPosition(*m, 0));
  EXPECT_EQ(m->Positions.Length, kMaxPositions);
}

TEST(ImportModule, FinishImportNormalisesALoopPastTheEnd) {
  ModulePtr m = NewModule();
  ClearModuleSlots(*m);
  EXPECT_EQ(m->Pattern(0), nullptr);
  AppendPosition(*m, 4);
  m->Positions.Loop = 9;
  EXPECT_TRUE(FinishImport(*m, true));
  EXPECT_EQ(m->Positions.Loop, 0);
  EXPECT_NE(m->Pattern(4), nullptr);
  EXPECT_FALSE(FinishImport(*m, false));
}

// A format whose code 0x10-0x1F sets the skip, 0x80+ is a note that ends the
// row, and 0xFF in channel A ends the pattern.
struct TToyFormat {
  std::array<TRowChannel, kChannels>& Channels;
  std::vector<std::vector<int>> Decoded{3};
  int Rows = 0;
  void DecodeChannel(int c, int row) {
    TRowChannel& ch = Channels[static_cast<size_t>(c)];
    for (;;) {
      const uint8_t code = ch.Stream.Byte();
      if (ch.Stream.Exhausted()) return;
      if (code >= 0x10 && code <= 0x1F) ch.Skip = code - 0x10;
      if (code >= 0x80) break;
    }
    Decoded[static_cast<size_t>(c)].push_back(row);
  }
  void EndRow(int) { ++Rows; }
};

TEST(RowLoop, SkipsEndCodeAndBudget) {
  TSpeccyModule image;
  const uint8_t a[] = {0x80, 0x11, 0x80, 0x80, 0xFF};   // rows 0, 1, 3; ends at row 5
  const uint8_t b[] = {0x80, 0xFF, 0x80};               // 0xFF in B is just a note
  for (int i = 0; i < 5; ++i) image.SetByte(0x100 + i, a[i]);
  for (int i = 0; i < 3; ++i) image.SetByte(0x200 + i, b[i]);
  for (int i = 0x300; i < 0x400; ++i) image.SetByte(i, 0x80);
  std::array<TRowChannel, kChannels> channels;
  StartRowChannel(channels[0], image, 0x100);
  StartRowChannel(channels[1], image, 0x200);
  StartRowChannel(channels[2], image, 0x300);
  TToyFormat format{channels};
  EXPECT_EQ(RunPatternRows(channels, 0xFF, format), 5);
  EXPECT_EQ(format.Decoded[0], (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(format.Decoded[1].size(), 5u);
  EXPECT_EQ(format.Rows, 5);

  // A channel A that never ends: 256 rows.
  TSpeccyModule notes;
  notes.Bytes.fill(0x80);
  StartRowChannel(channels[0], notes, 0);
  StartRowChannel(channels[1], notes, 0);
  StartRowChannel(channels[2], notes, 0);
  TToyFormat full{channels};
  EXPECT_EQ(RunPatternRows(channels, 0xFF, full), kMaxPatternRows);

  // A row that never ends spends the budget: the loop gives up.
  TSpeccyModule endless;
  endless.Bytes.fill(0x10);
  StartRowChannel(channels[0], endless, 0);
  TToyFormat stuck{channels};
  EXPECT_EQ(RunPatternRows(channels, 0xFF, stuck), kRowsFailed);
}

TEST(RowLoop, OneBudgetPerChannelForThePattern) {
  // Rows of 200 bytes: 256 of them read less than a lap of the image.
  TSpeccyModule longRows;
  for (uint32_t at = 199; at < kImageSize; at += 200) longRows.SetByte(at, 0x80);
  TSpeccyModule notes;
  notes.Bytes.fill(0x80);
  std::array<TRowChannel, kChannels> channels;
  StartRowChannel(channels[0], longRows, 0);
  StartRowChannel(channels[1], notes, 0);
  StartRowChannel(channels[2], notes, 0);
  TToyFormat whole{channels};
  EXPECT_EQ(RunPatternRows(channels, 0xFF, whole), kMaxPatternRows);
  EXPECT_EQ(channels[0].Stream.Offset(), 256 * 200);

  // One row-ending byte in the whole image: the first row reads up to it,
  // the second would read a whole lap again.
  TSpeccyModule lapping;
  lapping.SetByte(0x8000, 0x80);
  StartRowChannel(channels[0], lapping, 0x8001);
  StartRowChannel(channels[1], notes, 0);
  StartRowChannel(channels[2], notes, 0);
  TToyFormat laps{channels};
  EXPECT_EQ(RunPatternRows(channels, 0xFF, laps), kRowsFailed);
  EXPECT_EQ(laps.Decoded[0], (std::vector<int>{0}));
}

TEST(ByteSink, RefusesToGrowPastOneImage) {
  TByteSink sink;
  for (uint32_t i = 0; i < kImageSize; ++i) sink.Put(static_cast<uint8_t>(i));
  EXPECT_FALSE(sink.Overflowed());
  sink.Put(1);
  EXPECT_TRUE(sink.Overflowed());
  EXPECT_EQ(sink.Size(), kImageSize);

  TByteSink small;
  small.PutWord(0x1234);
  small.PatchByte(1, 0x56);
  EXPECT_EQ(small.Bytes(), (TBlock{0x34, 0x56}));
  EXPECT_FALSE(small.Overflowed());
  small.PatchWord(1, 0);   // second byte would be outside
  EXPECT_TRUE(small.Overflowed());
}

TEST(UniqueBlocks, IdenticalBlocksAreStoredOnce) {
  TUniqueBlocks store;
  EXPECT_EQ(store.AddUniqueBlock({1, 2, 3}), 0u);
  EXPECT_EQ(store.AddUniqueBlock({4, 5}), 3u);
  EXPECT_EQ(store.AddUniqueBlock({1, 2, 3}), 0u);
  EXPECT_EQ(store.AddUniqueBlock({2, 3}), 5u);   // a tail of a kept block is still new
  EXPECT_EQ(store.Bytes(), (TBlock{1, 2, 3, 4, 5, 2, 3}));
}

}  // namespace
