// Whatever a module holds, the player reads no table outside its bounds and
// starts from defined state.
#include <gtest/gtest.h>

#include "core/player.h"
#include "devkit/module_builder.h"
#include "support/player_rig.h"

namespace {

// Ticks until the song passes its end, at most `limit`.
int TicksToEnd(TPlayerRig& rig, int limit) {
  // Counts ticks from 1 and returns the one on which Tick reports kTickSongEnd, or -1 if none does
  // within limit.
  for (int tick = 1; tick <= limit; ++tick) {
    if (rig.Tick() == kTickSongEnd) return tick;
  }
  return -1;
}

}  // namespace

TEST(NewPlayer, StartsZeroFilled) {
  TModuleBuilder b = SimpleSong(3);
  TRegisterChip chip;
  PlayerPtr p = NewPlayer(&b.Module(), &chip);
  // The player holds the module and chip pointers it was given, and every other field starts at
  // zero.
  EXPECT_EQ(p->Module, &b.Module());
  EXPECT_EQ(p->Chip, &chip);
  EXPECT_FALSE(p->Finished);
  EXPECT_EQ(p->CurrentPosition, 0);
  EXPECT_EQ(p->CurrentPattern, 0);
  EXPECT_EQ(p->CurrentLine, 0);
  EXPECT_EQ(p->Delay, 0);
  EXPECT_EQ(p->DelayCounter, 0);
  EXPECT_EQ(p->EnvelopeBase, 0);
  EXPECT_EQ(p->EnvelopeSlide, 0);
  EXPECT_EQ(p->EnvelopeSlideCounter, 0);
  EXPECT_EQ(p->EnvelopeSlideDelay, 0);
  EXPECT_EQ(p->EnvelopeSlideStep, 0);
  EXPECT_EQ(p->NoiseBase, 0);
  EXPECT_EQ(p->NoiseAdd, 0);
  EXPECT_EQ(p->TickCount, 0);
  const TChannelState zero{};  // every field 0 / false
  for (const TChannelState& c : p->Channels) EXPECT_EQ(c, zero);
  // FreePlayer also nulls the pointer.
  FreePlayer(p);
  EXPECT_EQ(p, nullptr);
}

TEST(ResetPlayerChannels, ClearsChannelsAndEnvelopeSlide) {
  TModuleBuilder b = SimpleSong(3);
  TRegisterChip chip;
  PlayerPtr p = NewPlayer(&b.Module(), &chip);
  p->EnvelopeSlideCounter = 5;
  p->EnvelopeSlideDelay = 6;
  p->EnvelopeSlideStep = -7;
  p->EnvelopeBase = 100;
  p->EnvelopeSlide = 9;
  p->NoiseAdd = 3;
  p->NoiseBase = 4;
  p->Delay = 6;
  p->CurrentLine = 17;
  p->TickCount = 99;
  p->Finished = true;
  for (TChannelState& c : p->Channels) {
    c.SoundOn = true;
    c.Note = 50;
    c.Sample = 7;
    c.OnTicks = 3;
    c.SlideStep = 11;
    c.Amplitude = 12;
  }
  // The reset clears the envelope slide state, NoiseAdd, TickCount and CurrentLine, and sets
  // DelayCounter to 1. It also puts each channel to a silent note 0 with sample 1 and volume 15,
  // keeping its other fields.
  ResetPlayerChannels(*p);
  EXPECT_EQ(p->EnvelopeSlideCounter, 0);
  EXPECT_EQ(p->EnvelopeSlideDelay, 0);
  EXPECT_EQ(p->EnvelopeSlideStep, 0);
  EXPECT_EQ(p->EnvelopeBase, 0);
  EXPECT_EQ(p->EnvelopeSlide, 0);
  EXPECT_EQ(p->NoiseAdd, 0);
  EXPECT_EQ(p->DelayCounter, 1);
  EXPECT_EQ(p->TickCount, 0);
  EXPECT_EQ(p->CurrentLine, 0);
  // Not touched: noise base, speed, Finished and the channels' kept fields.
  EXPECT_EQ(p->NoiseBase, 4);
  EXPECT_EQ(p->Delay, 6);
  EXPECT_TRUE(p->Finished);
  for (const TChannelState& c : p->Channels) {
    EXPECT_FALSE(c.SoundOn);
    EXPECT_EQ(c.Note, 0);
    EXPECT_EQ(c.Sample, 1);
    EXPECT_EQ(c.Volume, 15);
    EXPECT_EQ(c.OnTicks, 3);
    EXPECT_EQ(c.SlideStep, 11);
    EXPECT_EQ(c.Amplitude, 12);
  }
}

TEST(PlayerGuards, AbsentPatternPlaysAsSixtyFourEmptyRows) {
  // Each of these numbers, in range or not, names no pattern here and plays as 64 empty rows.
  for (int32_t number : {7, -1, 85, 1000, -50}) {
    TModuleBuilder b = SimpleSong(2);
    b.Pattern(0, 1);
    b.Module().Positions.Length = 2;
    b.Module().Positions.Value[1] = number;  // slot 7 was never made
    TPlayerRig rig(b.Module());
    // 2 ticks for pattern 0, 128 for the empty one, then the end.
    EXPECT_EQ(TicksToEnd(rig, 1000), 2 + 64 * 2 + 1) << number;
  }
}

TEST(PlayerGuards, LoopAtOrPastTheCountGoesToTheFirstPosition) {
  // With two positions, every one of these loops is out of range: each position lasts one tick,
  // the end shows on tick 3, and play restarts at position 0.
  for (int32_t loop : {2, 3, 255, 100000, -1}) {
    TModuleBuilder b = SimpleSong(1);
    b.Positions({0, 1}, loop);
    b.Pattern(0, 1);
    b.Pattern(1, 1);
    TPlayerRig rig(b.Module());
    EXPECT_EQ(TicksToEnd(rig, 10), 3) << loop;
    EXPECT_EQ(rig.Player.CurrentPosition, 0);
  }
}

TEST(PlayerGuards, PositionCountAndPatternLengthBeyondTheModel) {
  TModuleBuilder b = SimpleSong(1);
  b.Module().Positions.Length = 5000;  // every one of the 256 entries names pattern 0
  b.Pattern(0, 300);
  TPlayerRig rig(b.Module());
  // 256 positions of 256 rows at one tick each take 65536 ticks, so pattern length 300 is held to
  // 256 and the end shows on tick 65537.
  EXPECT_EQ(TicksToEnd(rig, 256 * 256 + 10), 256 * 256 + 1);

  TModuleBuilder n = SimpleSong(1);
  // A negative pattern length ends the song on the first tick.
  n.Pattern(0, -4);
  TPlayerRig negative(n.Module());
  EXPECT_EQ(negative.Tick(), kTickSongEnd);
}

TEST(PlayerGuards, CellValuesOutsideTheirRanges) {
  TModuleBuilder b = SimpleSong(1);
  b.Ornament(1, {3});
  b.Cell(0, 0, 0) = NoteCell(48, 40, 15);  // sample 40: silent
  b.Cell(0, 0, 1) = NoteCell(127, 1, 100); // note above 95, volume above 15
  b.Cell(0, 0, 2) = NoteCell(-7, 1, 15);   // a negative note other than -1, -2
  b.Cell(0, 0, 2).Ornament = 200;
  b.Cell(0, 1, 0) = NoteCell(48, 1, 15);
  b.Cell(0, 1, 0).Ornament = 16;           // no such ornament: no offset
  TPlayerRig rig(b.Module());
  rig.Tick();
  // Sample 40 plays silently but still sets tone 194 for note 48; note 127 plays as 95 (period 12)
  // and volume 100 as 15; note -7 with ornament 200 plays as note 0, period 3106.
  EXPECT_EQ(rig.Regs().Amplitude(0), 0);
  EXPECT_EQ(rig.Regs().ToneA(), 194);
  EXPECT_EQ(rig.Regs().ToneB(), 12);
  EXPECT_EQ(rig.Regs().Amplitude(1), 15);
  EXPECT_EQ(rig.Regs().ToneC(), 3106);
  rig.Tick();
  // One tick later, on row 1, ornament 16 adds nothing, so A plays note 48 at full volume.
  EXPECT_EQ(rig.Regs().ToneA(), 194);
  EXPECT_EQ(rig.Regs().Amplitude(0), 15);
}

TEST(PlayerGuards, SampleAndOrnamentLengthsBeyondTheirTables) {
  TModuleBuilder b = SimpleSong(100);
  TSample& sample = b.Sample(1, {ToneTick(15)});
  sample.Length = 200;
  sample.Loop = 150;
  for (auto& tick : sample.Ticks) tick = ToneTick(15);
  TOrnament& ornament = b.Ornament(1, {1});
  ornament.Length = 1000;
  ornament.Loop = -3;
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  b.Cell(0, 0, 0).Ornament = 1;
  TPlayerRig rig(b.Module());
  // Sample length 200 with loop 150, and ornament length 1000 with loop -3, all go past their
  // tables, yet the amplitude stays within 0..15 over 99 ticks.
  for (int tick = 0; tick < 99; ++tick) {
    rig.Tick();
    ASSERT_LE(rig.Regs().Amplitude(0), 15);
  }
  TModuleBuilder z = SimpleSong(10);
  z.Sample(1, {ToneTick(15)}).Length = 0;
  z.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  TPlayerRig empty(z.Module());
  // A sample of length 0 gives silence.
  empty.Ticks(5);
  EXPECT_EQ(empty.Regs().Amplitude(0), 0);
}

TEST(PlayerGuards, LineAndPositionSetFromOutside) {
  TModuleBuilder b = SimpleSong(1);
  TPlayerRig rig(b.Module());
  SetPlayerLine(rig.Player, 5000);
  EXPECT_EQ(rig.Tick(), kTickSongEnd);
  SetPlayerPosition(rig.Player, 300);
  EXPECT_EQ(rig.Player.CurrentPosition, 300);
  EXPECT_EQ(TicksToEnd(rig, 100), 64 + 1);  // no pattern there: 64 empty rows
  SetPlayerPosition(rig.Player, 0x7FFFFFFF);
  EXPECT_EQ(TicksToEnd(rig, 100), 64 + 1);
  // After the song end, play is back at position 0.
  EXPECT_EQ(rig.Player.CurrentPosition, 0);
  SetPlayerPattern(rig.Player, kTestPattern);
  SetPlayerLine(rig.Player, -9);
  // The test pattern with line -9 still mixes a tick.
  EXPECT_EQ(PatternTick(rig.Player, false), kTickMixed);
}
