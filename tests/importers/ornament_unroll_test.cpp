// The toolkit's ornament unroller and the ornament clean-up that the
// first-use formats share.
#include <gtest/gtest.h>

#include <vector>

#include "importers/ornament_cleanup.h"
#include "importers/ornament_unroll.h"

namespace {

struct TStepSpec {
  int change;
  bool loop = false;
  bool last = false;
  bool hold = false;   // last without loop
};

TOrnament Unroll(const std::vector<TStepSpec>& list, int32_t limit = kOrnamentOffsetLimit) {
  int reads = 0;
  TOrnament o = UnrollOrnament(
      [&](int32_t index) {
        ++reads;
        // Past the list's end the file would hold other bytes: steps of +1.
        const TStepSpec s = index < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(index)] : TStepSpec{1};
        return TOrnamentStep{s.change, TListFlags{s.loop, s.last, s.hold}};
      },
      limit);
  EXPECT_LE(reads, 2 * kOrnamentSteps);
  return o;
}

std::vector<int> Steps(const TOrnament& o) { return std::vector<int>(o.Steps.begin(), o.Steps.begin() + o.Length); }

TEST(OrnamentUnroll, PlainListsAndClosingLoops) {
  // Changes that come back to the loop's entry offset: one pass.
  const TOrnament closing = Unroll({{0}, {4, true}, {3}, {-7, false, true}});
  EXPECT_EQ(Steps(closing), (std::vector<int>{0, 4, 7, 0}));
  EXPECT_EQ(closing.Loop, 1);
  // No loop start: the loop is the whole list from offset 0.
  const TOrnament whole = Unroll({{5}, {-5, false, true}});
  EXPECT_EQ(Steps(whole), (std::vector<int>{5, 0}));
  EXPECT_EQ(whole.Loop, 0);
}

TEST(OrnamentUnroll, LoopsThatClimbAreUnrolledUpToTheRange) {
  const TOrnament o = Unroll({{1}, {10, true}, {10, false, true}});
  EXPECT_EQ(Steps(o), (std::vector<int>{1, 11, 21, 31, 41, 51, 61, 71, 81}));
  EXPECT_EQ(o.Loop, 7);   // the last repetition
  const TOrnament down = Unroll({{-40, true, true}});
  EXPECT_EQ(Steps(down), (std::vector<int>{-40, -80}));
  EXPECT_EQ(down.Loop, 1);
  // The range edge itself is inside; a wider limit lets the offset go on.
  EXPECT_EQ(Steps(Unroll({{85, false, true}})), (std::vector<int>{85}));
  EXPECT_EQ(Unroll({{1}, {10, true}, {10, false, true}}, 95).Length, 10);
}

TEST(OrnamentUnroll, TheOffsetIsNotAByte) {
  // 100 + 100 would wrap to -56 in 8 bits and pass the range test; the
  // full sum ends the ornament before that step.
  const TOrnament o = Unroll({{80, false, false}, {80}, {-150, false, true}});
  EXPECT_EQ(Steps(o), (std::vector<int>{80}));
}

TEST(OrnamentUnroll, AtMost255Steps) {
  // A pass of five steps that adds 1: 51 passes fill the model's 255 steps.
  const TOrnament o = Unroll({{1, true}, {0}, {0}, {0}, {0, false, true}});
  EXPECT_EQ(o.Length, kOrnamentSteps);
  EXPECT_EQ(o.Loop, 250);
  EXPECT_EQ(o.Steps[254], 51);
  // A list that never says "last" ends at 255 too.
  const TOrnament endless = UnrollOrnament([](int32_t) { return TOrnamentStep{}; });
  EXPECT_EQ(endless.Length, kOrnamentSteps);
  EXPECT_EQ(endless.Loop, 0);
}

TEST(OrnamentUnroll, ALastStepWithoutLoopHoldsOnIt) {
  const TOrnament o = Unroll({{3, true}, {4}, {5, false, true, true}});
  EXPECT_EQ(Steps(o), (std::vector<int>{3, 7, 12}));
  EXPECT_EQ(o.Loop, 2);
}

TEST(OrnamentUnroll, NoStepInRangeGivesOneStepOfZero) {
  const TOrnament o = Unroll({{90, false, true}});
  EXPECT_EQ(Steps(o), (std::vector<int>{0}));
  EXPECT_EQ(o.Loop, 0);
  EXPECT_TRUE(IsEmptyOrnament(o));
  EXPECT_FALSE(IsEmptyOrnament(Unroll({{0}, {0, false, true}})));   // two steps
}

// A module whose pattern 0, row r, channel A names ornament cells[r].
ModulePtr ModuleWithOrnamentCells(const std::vector<uint8_t>& cells) {
  ModulePtr m = NewModule();
  m->PatternSlot(0) = NewPattern();
  for (size_t r = 0; r < cells.size(); ++r) m->Pattern(0)->Rows[r].Channel[0].Ornament = cells[r];
  return m;
}

std::vector<int> OrnamentCells(const TModule& m, size_t rows) {
  std::vector<int> cells;
  for (size_t r = 0; r < rows; ++r) cells.push_back(m.Pattern(0)->Rows[r].Channel[0].Ornament);
  return cells;
}

TEST(OrnamentCleanup, TheFirstEmptyOrnamentInFileOrderIsDropped) {
  TFirstUseNumbers<32> numbers(16);
  numbers.NumberFor(7);   // 1
  numbers.NumberFor(9);   // 2: empty
  numbers.NumberFor(3);   // 3: empty, and first in file order
  numbers.NumberFor(4);   // 4
  ModulePtr m = ModuleWithOrnamentCells({1, 2, 3, 4, 0});
  CleanUpOrnamentNumbers(numbers, [](int32_t code) { return code == 9 || code == 3; }, *m);
  // File ornament 3 (number 3) is the first empty one in file order.
  EXPECT_EQ(numbers.Given(3), 0);
  EXPECT_EQ(numbers.Given(7), 1);
  EXPECT_EQ(numbers.Given(9), 2);
  EXPECT_EQ(numbers.Given(4), 3);
  EXPECT_EQ(OrnamentCells(*m, 5), (std::vector<int>{1, 2, 0, 3, 0}));
}

TEST(OrnamentCleanup, WithoutAnEmptyOneTheSixteenthGoes) {
  TFirstUseNumbers<32> numbers(16);
  for (int code = 31; code >= 16; --code) numbers.NumberFor(code);   // 31 -> 1 ... 16 -> 16
  ModulePtr m = ModuleWithOrnamentCells({16, 15, 1});
  CleanUpOrnamentNumbers(numbers, [](int32_t) { return false; }, *m);
  EXPECT_EQ(numbers.Given(16), 0);
  EXPECT_EQ(numbers.Given(17), 15);
  EXPECT_EQ(OrnamentCells(*m, 3), (std::vector<int>{0, 15, 1}));
  // Fifteen numbers and no empty ornament: nothing changes.
  TFirstUseNumbers<32> few(16);
  few.NumberFor(0);
  ModulePtr n = ModuleWithOrnamentCells({1});
  CleanUpOrnamentNumbers(few, [](int32_t) { return false; }, *n);
  EXPECT_EQ(few.Given(0), 1);
  EXPECT_EQ(OrnamentCells(*n, 1), (std::vector<int>{1}));
}

TEST(OrnamentCleanup, StoreUnrolledOrnamentsPutsEachUnderItsFinalNumber) {
  TFirstUseNumbers<32> numbers(16);
  numbers.NumberFor(5);   // 1: empty
  numbers.NumberFor(2);   // 2
  ModulePtr m = ModuleWithOrnamentCells({1, 2});
  int asked = 0;
  StoreUnrolledOrnaments(
      numbers,
      [&](int32_t code) {
        ++asked;
        TOrnament o;
        o.Steps[0] = static_cast<int8_t>(code == 5 ? 0 : code);
        return o;
      },
      *m);
  EXPECT_EQ(asked, 2);
  ASSERT_NE(m->Ornament(1), nullptr);
  EXPECT_EQ(m->Ornament(1)->Steps[0], 2);
  EXPECT_EQ(m->Ornament(2), nullptr);
  EXPECT_EQ(OrnamentCells(*m, 2), (std::vector<int>{0, 1}));
}

}  // namespace
