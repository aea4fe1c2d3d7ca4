// The toolkit's repeat rule (32 stored entries, then a copy of the repeated
// section) and the companion-sample bookkeeping.
#include <gtest/gtest.h>

#include <array>

#include "importers/companion_samples.h"
#include "importers/repeat_rule.h"

namespace {

TEST(RepeatRule, Layouts) {
  struct TCase {
    int32_t loop, end;
    TRepeatLayout expected;
  };
  const TCase cases[] = {
      {4, 9, {37, 32, 4}},                // ticks 32..36 repeat 4..8
      {4, 12, {40, 32, 4}},               // ticks 32..39 repeat 4..11
      {4, 32, {32, 4, kNoRepeatCopy}},    // ends at 32: loops in place
      {4, 40, {32, 4, kNoRepeatCopy}},    // end held to 32
      {1, 1, {33, 32, 0}},                // end not above the loop: loop 0
      {0, 0, {33, 32, 0}},                // end 0 counts as 1
      {31, 32, {32, 31, kNoRepeatCopy}},
      {45, 10, {33, 32, 9}},              // loop held to 31, then below the end
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(RepeatLayout(c.loop, c.end), c.expected) << c.loop << ".." << c.end;
  }
  EXPECT_EQ(kSampleWithoutRepeat, (TRepeatLayout{33, 32, kNoRepeatCopy}));
  EXPECT_EQ(kOrnamentWithoutRepeat, (TRepeatLayout{32, 0, kNoRepeatCopy}));
}

TEST(RepeatRule, TailCopyRepeatsTheSection) {
  std::array<int, 64> entries{};
  for (int j = 0; j < 32; ++j) entries[j] = 100 + j;
  CopyRepeatTail(entries, RepeatLayout(4, 9));
  for (int j = 32; j < 37; ++j) EXPECT_EQ(entries[j], 100 + j - 28) << j;
  EXPECT_EQ(entries[37], 0);

  std::array<int, 64> untouched{};
  CopyRepeatTail(untouched, kSampleWithoutRepeat);
  EXPECT_EQ(untouched[32], 0);
}

TEST(CompanionSamples, FirstSampleWithTheOrnamentWins) {
  TCompanionSamples companions;
  companions.Note(3, 0);    // no sample: nothing
  companions.Note(0, 5);    // no ornament: nothing
  companions.Note(3, 7);
  companions.Note(3, 2);    // too late
  companions.Note(16, 1);   // no such ornament
  EXPECT_EQ(companions.Of(3), 7);
  EXPECT_EQ(companions.Of(0), TCompanionSamples::kNone);
  EXPECT_EQ(companions.Of(4), TCompanionSamples::kNone);
  EXPECT_EQ(companions.Of(16), TCompanionSamples::kNone);
}

}  // namespace
