/*
 * Tests the song timing helpers on modules built with TModuleBuilder: total ticks, the position
 * and row at a tick, the ticks and delay in force before a position, and the ticks of a run of
 * rows. Row length comes from the current delay, changed by speed commands and carried from one
 * position to the next. Absent patterns count 64 rows, and counts clamp to what the model holds.
 * The last test checks the total against a player run to its end.
 */
#include <gtest/gtest.h>

#include "core/songtime.h"
#include "devkit/module_builder.h"
#include "support/player_rig.h"

namespace {

// One position naming pattern 0; at the builder's default length this gives 64 rows, so 192 ticks
// at delay 3.
TModuleBuilder OnePattern(uint8_t delay) {
  TModuleBuilder b;
  b.Module().InitialDelay = delay;
  b.Positions({0});
  return b;
}

struct TWhere {
  int32_t position;
  int32_t row;
  bool operator==(const TWhere&) const = default;
};

// Both fields start at 7 so a result left unwritten by TickToPosition would show.
TWhere Where(const TModule& m, int32_t ticks) {
  TWhere w{7, 7};
  TickToPosition(m, ticks, w.position, w.row);
  return w;
}

}  // namespace

TEST(SongTime, NoPositions) {
  TModuleBuilder b;
  EXPECT_EQ(SongTicks(b.Module()), 0);
  for (int32_t ticks : {0, 1, 1000}) EXPECT_EQ(Where(b.Module(), ticks), (TWhere{-1, 0}));
  int32_t delay = 0;
  EXPECT_EQ(TicksBeforePosition(b.Module(), 3, delay), 0);
  EXPECT_EQ(delay, 3);
}

// A tick maps to the first row starting at or after it: tick 4 lies inside row 1 (3..5) but gives
// row 2, which starts at 6, and tick 190, past row 63's start at 189, gives the end (-1, 0).
TEST(SongTime, OnePlainPattern) {
  TModuleBuilder b = OnePattern(3);
  EXPECT_EQ(SongTicks(b.Module()), 192);
  EXPECT_EQ(Where(b.Module(), 0), (TWhere{0, 0}));
  EXPECT_EQ(Where(b.Module(), 4), (TWhere{0, 2}));
  EXPECT_EQ(Where(b.Module(), 6), (TWhere{0, 2}));
  EXPECT_EQ(Where(b.Module(), 189), (TWhere{0, 63}));
  EXPECT_EQ(Where(b.Module(), 190), (TWhere{-1, 0}));
}

// Rows 0..9 take 3 ticks each (30), then 54 rows take 2 each (108): when channels A and C both set
// speed in one row, channel C's 2 is used.
TEST(SongTime, SpeedFromChannelCFirst) {
  TModuleBuilder b = OnePattern(3);
  b.Cell(0, 10, 0).Command = Command(kCmdSpeed, 0, 6);
  b.Cell(0, 10, 2).Command = Command(kCmdSpeed, 0, 2);
  EXPECT_EQ(SongTicks(b.Module()), 10 * 3 + 54 * 2);
  EXPECT_EQ(PatternRowTicks(b.Module(), 0, 3, 12), 10 * 3 + 2 * 2);
  EXPECT_EQ(Where(b.Module(), 31), (TWhere{0, 11}));  // row 10 starts at 30, row 11 at 32
}

TEST(SongTime, SpeedZeroChangesNothing) {
  TModuleBuilder b = OnePattern(3);
  b.Cell(0, 5, 1).Command = Command(kCmdSpeed, 0, 0);
  EXPECT_EQ(SongTicks(b.Module()), 192);
}

// Position 0 is rows 0..1 at 3 and rows 2..3 at 5, so 16; position 1 starts with delay 5, plays
// row 0 at 5 and row 1 at 1, for 22; position 2 repeats pattern 0 as 1 + 1 + 5 + 5.
TEST(SongTime, SpeedCarriesOverPositions) {
  TModuleBuilder b = OnePattern(3);
  b.Positions({0, 1, 0});
  b.Pattern(0, 4);
  b.Pattern(1, 2);
  b.Cell(0, 2, 1).Command = Command(kCmdSpeed, 0, 5);
  b.Cell(1, 1, 0).Command = Command(kCmdSpeed, 0, 1);
  int32_t delay = 0;
  EXPECT_EQ(TicksBeforePosition(b.Module(), 0, delay), 0);
  EXPECT_EQ(delay, 3);
  EXPECT_EQ(TicksBeforePosition(b.Module(), 1, delay), 3 + 3 + 5 + 5);
  EXPECT_EQ(delay, 5);
  EXPECT_EQ(TicksBeforePosition(b.Module(), 2, delay), 16 + 5 + 1);
  EXPECT_EQ(delay, 1);
  EXPECT_EQ(SongTicks(b.Module()), 22 + 1 + 1 + 5 + 5);
  EXPECT_EQ(Where(b.Module(), 17), (TWhere{1, 1}));
  EXPECT_EQ(Where(b.Module(), 22), (TWhere{2, 0}));
}

// Position 1 names pattern 9, which does not exist: 64 rows at 3 ticks, so 6 + 192 + 6 in total;
// PatternRowTicks there gives 10 rows at delay 4, which is 40.
TEST(SongTime, AbsentPatternCountsSixtyFourRows) {
  TModuleBuilder b = OnePattern(3);
  b.Pattern(0, 2);
  b.Module().Positions.Length = 3;
  b.Module().Positions.Value[1] = 9;  // never made
  b.Module().Positions.Value[2] = 0;
  EXPECT_EQ(SongTicks(b.Module()), 6 + 192 + 6);
  EXPECT_EQ(PatternRowTicks(b.Module(), 1, 4, 10), 40);
  // The same rule as a filled pattern: the first row starting at or after.
  EXPECT_EQ(Where(b.Module(), 6), (TWhere{1, 0}));
  EXPECT_EQ(Where(b.Module(), 10), (TWhere{1, 2}));
  EXPECT_EQ(Where(b.Module(), 12), (TWhere{1, 2}));
  EXPECT_EQ(Where(b.Module(), 6 + 189), (TWhere{1, 63}));
  EXPECT_EQ(Where(b.Module(), 6 + 190), (TWhere{2, 0}));
  EXPECT_EQ(Where(b.Module(), 0x7FFFFFFF), (TWhere{-1, 0}));
}

// A pattern length of 1000 and 999 positions count as 256 each, so 256 * 256 ticks at delay 1; a
// far position clamps to that end, a negative one to 0, and a row run past 256 to 256.
TEST(SongTime, ClampedToWhatTheModelHolds) {
  TModuleBuilder b = OnePattern(1);
  b.Pattern(0, 1000);
  b.Module().Positions.Length = 999;
  EXPECT_EQ(SongTicks(b.Module()), 256 * 256);
  int32_t delay = 0;
  EXPECT_EQ(TicksBeforePosition(b.Module(), 100000, delay), 256 * 256);
  EXPECT_EQ(TicksBeforePosition(b.Module(), -5, delay), 0);
  EXPECT_EQ(PatternRowTicks(b.Module(), 0, 1, 5000), 256);
  EXPECT_EQ(PatternRowTicks(b.Module(), 4000, 2, 10), 20);  // no such position
  EXPECT_EQ(Where(b.Module(), 256 * 256 - 1), (TWhere{255, 255}));
}

// With delay 0 each row takes no ticks, so tick 0 is position 0 row 0 and tick 5 is already past
// the end.
TEST(SongTime, SpeedZeroNeverDivides) {
  TModuleBuilder b = OnePattern(0);
  b.Module().Positions.Value[0] = 30;  // absent
  EXPECT_EQ(Where(b.Module(), 0), (TWhere{0, 0}));
  EXPECT_EQ(Where(b.Module(), 5), (TWhere{-1, 0}));
}

// The rig is stopped after 100000 ticks, so a song that never reports its end fails the count
// instead of hanging.
TEST(SongTime, AgreesWithThePlayer) {
  TModuleBuilder b = OnePattern(4);
  b.Positions({0, 1, 2, 1}, 1);
  b.Pattern(0, 7);
  b.Pattern(1, 33);
  b.Pattern(2, 1);
  b.Cell(0, 3, 2).Command = Command(kCmdSpeed, 0, 2);
  b.Cell(1, 20, 1).Command = Command(kCmdSpeed, 0, 9);
  b.Cell(2, 0, 0).Command = Command(kCmdSpeed, 0, 3);
  TPlayerRig rig(b.Module());
  int played = 0;
  while (rig.Tick() != kTickSongEnd && played < 100000) ++played;
  EXPECT_EQ(played, SongTicks(b.Module()));
}
