// Row decoding and stepping: line timing, pattern and position changes, the
// song's end and the commands, each on a small module (note table 0: note 48
// has period 194, note 50 173).
#include <gtest/gtest.h>

#include <vector>

#include "core/main.h"
#include "core/player.h"
#include "devkit/module_builder.h"
#include "support/player_rig.h"

namespace {

constexpr uint16_t kPeriod48 = 194;
constexpr uint16_t kPeriod50 = 173;

// Collects the return code of each of `count` successive rig ticks, in order, so a whole run of
// ticks is checked in one comparison. With delay 3, the literals 1, 0, 0 follow the same sequence
// the first test names as kTickNewLine, kTickMixed, kTickMixed.
std::vector<int32_t> TickResults(TPlayerRig& rig, int count) {
  std::vector<int32_t> results;
  for (int i = 0; i < count; ++i) results.push_back(rig.Tick());
  return results;
}

// Ticks once per element and reads channel A's tone period after the tick, so element i is the
// period left in the registers by tick i + 1.
std::vector<uint16_t> TonesA(TPlayerRig& rig, int count) {
  std::vector<uint16_t> tones;
  for (int i = 0; i < count; ++i) {
    rig.Tick();
    tones.push_back(rig.Regs().ToneA());
  }
  return tones;
}

}  // namespace

TEST(PatternTick, FirstTickDecodesLineZeroThenCountsTheDelay) {
  TModuleBuilder b = SimpleSong(3);
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  b.Cell(0, 1, 0) = NoteCell(50, 1, 15);
  TPlayerRig rig(b.Module());
  EXPECT_EQ(rig.Tick(), kTickNewLine);
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod48);
  EXPECT_EQ(rig.Tick(), kTickMixed);
  EXPECT_EQ(rig.Tick(), kTickMixed);
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod48);
  EXPECT_EQ(rig.Tick(), kTickNewLine);
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod50);
  EXPECT_EQ(rig.Player.CurrentLine, 2);
}

TEST(PatternTick, DelayZeroLastsTwoHundredFiftySixTicks) {
  TModuleBuilder b = SimpleSong(0);
  TPlayerRig rig(b.Module());
  EXPECT_EQ(rig.Player.Delay, 0);
  EXPECT_EQ(rig.Tick(), kTickNewLine);
  for (int tick = 2; tick <= 256; ++tick) ASSERT_EQ(rig.Tick(), kTickMixed) << tick;
  EXPECT_EQ(rig.Tick(), kTickNewLine);
  EXPECT_EQ(rig.Player.CurrentLine, 2);
}

// A delay of 200 gives 200 ticks per line, so a delay above 127 is not read as a negative byte.
TEST(PatternTick, DelayAbove127CountsAsAnUnsignedByte) {
  TModuleBuilder b = SimpleSong(200);
  TPlayerRig rig(b.Module());
  EXPECT_EQ(rig.Tick(), kTickNewLine);
  for (int tick = 2; tick <= 200; ++tick) ASSERT_EQ(rig.Tick(), kTickMixed) << tick;
  EXPECT_EQ(rig.Tick(), kTickNewLine);
}

// Positions 0 and 1 select patterns 0 and 1, and pattern 0 is cut to two lines, so six ticks at
// delay 3 play it before the seventh moves on.
TEST(PatternTick, PatternEndIsSeenOnlyWhenTheCounterRunsOut) {
  TModuleBuilder b = SimpleSong(3);
  b.Positions({0, 1});
  b.Pattern(0, 2);
  b.Cell(1, 0, 0) = NoteCell(50, 1, 15);
  TPlayerRig rig(b.Module());
  // Line 1 is the last; its three ticks pass before the end is noticed.
  EXPECT_EQ(TickResults(rig, 7), (std::vector<int32_t>{1, 0, 0, 1, 0, 0, kTickPatternEnd}));
  EXPECT_EQ(rig.Player.CurrentPosition, 1);
  EXPECT_EQ(rig.Player.CurrentPattern, 1);
  EXPECT_EQ(rig.Player.CurrentLine, 1);
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod50);  // line 0 of pattern 1 played in that tick
}

// PatternTick is called directly on a pattern of zero lines. The 0x55 planted in the mixer
// register must survive, showing that no mix ran, while TickCount stays 0 and DelayCounter reads
// 1.
TEST(PatternTick, EmptyPatternEndsWithoutMixing) {
  TModuleBuilder b = SimpleSong(3);
  b.Pattern(0, 0);
  TPlayerRig rig(b.Module());
  rig.Chip.Regs.Index[ay::kRegMixer] = 0x55;
  EXPECT_EQ(PatternTick(rig.Player, false), kTickPatternEnd);
  EXPECT_EQ(rig.Player.TickCount, 0);
  EXPECT_EQ(rig.Regs().Mixer(), 0x55);
  EXPECT_EQ(rig.Player.DelayCounter, 1);
}

// 0xA5 is planted in every register so that any write by the ending tick would show. The
// PlayerStep that follows is what marks the player finished and zeroes channel A's amplitude.
TEST(ModuleTick, NoPositionsEndsAtOnceAndWritesNothing) {
  TModuleBuilder b = SimpleSong(3);
  b.Module().Positions.Length = 0;
  TPlayerRig rig(b.Module());
  for (uint8_t& r : rig.Chip.Regs.Index) r = 0xA5;
  EXPECT_EQ(rig.Tick(), kTickSongEnd);
  for (int r = 0; r < ay::kRegisterCount; ++r) EXPECT_EQ(rig.Regs().Index[r], 0xA5) << r;
  PlayerStep(rig.Player, false);
  EXPECT_TRUE(rig.Player.Finished);
  EXPECT_EQ(rig.Regs().Amplitude(0), 0);
}

TEST(ModuleTick, PassingTheEndGoesOnAtTheLoopPosition) {
  TModuleBuilder b = SimpleSong(2);
  b.Positions({0, 1, 2, 3}, 2);
  for (int pattern = 0; pattern < 4; ++pattern) {
    b.Pattern(pattern, 1);
    b.Cell(pattern, 0, 0) = NoteCell(static_cast<int8_t>(48 + pattern), 1, 15);
  }
  TPlayerRig rig(b.Module());
  EXPECT_EQ(TickResults(rig, 8), (std::vector<int32_t>{1, 0, 2, 0, 2, 0, 2, 0}));
  EXPECT_EQ(rig.Player.CurrentPosition, 3);
  EXPECT_EQ(rig.Tick(), kTickSongEnd);
  EXPECT_EQ(rig.Player.CurrentPosition, 2);
  EXPECT_EQ(rig.Player.CurrentLine, 1);
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod50);  // pattern 2 plays note 50
}

// Two lines at delay 2 fill four steps with note 48 at amplitude 15. The fifth step wraps the
// song, and instead of sounding the restart it silences channel A, sets Finished and leaves the
// position at 0.
TEST(PlayerStep, TheTickThatWrapsIsSilentAndFinishes) {
  TModuleBuilder b = SimpleSong(2);
  b.Pattern(0, 2);
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  TPlayerRig rig(b.Module());
  for (int frame = 0; frame < 4; ++frame) {
    PlayerStep(rig.Player, false);
    ASSERT_FALSE(rig.Player.Finished);
    EXPECT_EQ(rig.Regs().Amplitude(0), 15);
  }
  PlayerStep(rig.Player, false);
  EXPECT_TRUE(rig.Player.Finished);
  EXPECT_EQ(rig.Regs().Amplitude(0), 0);
  EXPECT_EQ(rig.Player.CurrentPosition, 0);
  const int32_t ticks = rig.Player.TickCount;
  PlayerStep(rig.Player, false);
  EXPECT_EQ(rig.Regs().Amplitude(0), 0);
  EXPECT_EQ(rig.Player.TickCount, ticks);  // a finished player only silences
}

// PlayMode and MainStub.RepeatPattern are globals that outlive this test. Each block therefore
// builds a fresh rig after changing them, and the end restores PMPlayModule and RepeatPattern
// false for the tests that follow.
TEST(PlayerStep, InteractiveModes) {
  TModuleBuilder b = SimpleSong(1);
  b.Pattern(0, 1);
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  {
    TPlayerRig rig(b.Module());
    PlayerStep(rig.Player, true);
    PlayerStep(rig.Player, true);
    EXPECT_TRUE(rig.Player.Finished);  // stops at the module end
  }
  PlayMode = PMPlayPattern;
  {
    TPlayerRig rig(b.Module());
    PlayerStep(rig.Player, true);
    PlayerStep(rig.Player, true);
    EXPECT_TRUE(rig.Player.Finished);  // the pattern does not repeat
  }
  // With repeat on, the one-line pattern keeps replaying: after five steps it still sounds at
  // amplitude 15 instead of finishing.
  MainStub.RepeatPattern = true;
  {
    TPlayerRig rig(b.Module());
    for (int i = 0; i < 5; ++i) PlayerStep(rig.Player, true);
    EXPECT_FALSE(rig.Player.Finished);
    EXPECT_EQ(rig.Regs().Amplitude(0), 15);
  }
  MainStub.RepeatPattern = false;
  PlayMode = PMPlayLine;
  {
    TPlayerRig rig(b.Module());
    PlayerStep(rig.Player, true);  // mixes only: nothing decoded, nothing sounds
    EXPECT_EQ(rig.Player.CurrentLine, 0);
    EXPECT_EQ(rig.Player.TickCount, 1);
  }
  PlayMode = PMPlayModule;
}

// kTestPattern replaces the module's pattern, and every PatternTick decodes the same row again
// into channel B, so the line never advances. Note 36 is an octave under note 48, and its period
// 388 is twice 194.
TEST(PatternTick, TestPatternDecodesTheSameRowIntoChannelB) {
  TModuleBuilder b = SimpleSong(3);
  b.Module().NoteTable = 0;
  TPlayerRig rig(b.Module());
  SetPlayerPattern(rig.Player, kTestPattern);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PatternTick(rig.Player, false), kTickMixed);
  EXPECT_EQ(rig.Player.CurrentLine, 0);
  EXPECT_EQ(rig.Channel(1).Note, 36);
  EXPECT_EQ(rig.Regs().ToneB(), 388);
  EXPECT_FALSE(rig.Channel(0).SoundOn);
  EXPECT_EQ(rig.Channel(1).SamplePosition, 0);  // restarted every tick
}

// Row 0 carries sample 5 but no note, so the channel keeps sample 1. Row 1's release does take
// sample 5 and switches the sound off.
TEST(DecodeCell, SampleIsTakenOnlyWithANoteOrRelease) {
  TModuleBuilder b = SimpleSong(1);
  b.Cell(0, 0, 0) = NoteCell(kNoNote, 5);
  b.Cell(0, 1, 0) = NoteCell(kReleaseNote, 5);
  TPlayerRig rig(b.Module());
  rig.Tick();
  EXPECT_EQ(rig.Channel(0).Sample, 1);
  rig.Tick();
  EXPECT_EQ(rig.Channel(0).Sample, 5);
  EXPECT_FALSE(rig.Channel(0).SoundOn);
}

// Walks the envelope field row by row. Row 0 takes ornament 3 with envelope 0, and row 1's
// ornament 0 with envelope 0 leaves 3 in place. Row 2's envelope 15 forces ornament 0 and turns
// the envelope off. Row 3's envelope 10, with the row's base 0x1234, sets ornament 4, writes shape
// 10 and starts the chip's envelope.
TEST(DecodeCell, OrnamentRulesByEnvelopeField) {
  TModuleBuilder b = SimpleSong(1);
  b.Cell(0, 0, 0).Ornament = 3;
  b.Cell(0, 1, 0).Ornament = 0;  // envelope 0, ornament 0: keep
  b.Cell(0, 2, 0).Envelope = 15;  // envelope off, ornament 0: take it
  b.Cell(0, 3, 0).Ornament = 4;
  b.Cell(0, 3, 0).Envelope = 10;
  b.Row(0, 3).Envelope = 0x1234;
  TPlayerRig rig(b.Module());
  rig.Tick();
  EXPECT_EQ(rig.Channel(0).Ornament, 3);
  rig.Tick();
  EXPECT_EQ(rig.Channel(0).Ornament, 3);
  rig.Tick();
  EXPECT_EQ(rig.Channel(0).Ornament, 0);
  EXPECT_EQ(rig.Channel(0).EnvelopeOn, 0);
  EXPECT_FALSE(rig.Chip.EnvelopeRunning);
  rig.Tick();
  EXPECT_EQ(rig.Channel(0).Ornament, 4);
  EXPECT_EQ(rig.Channel(0).EnvelopeOn, 10);
  EXPECT_EQ(rig.Player.EnvelopeBase, 0x1234);
  EXPECT_EQ(rig.Regs().EnvelopeShape(), 10);
  EXPECT_TRUE(rig.Chip.EnvelopeRunning);
}

// At delay 1, two ticks leave sample position 2. Tick 3 decodes row 2, whose note restarts the
// sample before that tick advances it to 1, while the cell's volume 0 keeps volume 9. The
// amplitude is therefore entry [9][15], using the sample's first tick value.
TEST(DecodeCell, NoteRestartsTheChannelAndVolumeZeroKeeps) {
  TModuleBuilder b = SimpleSong(1);
  b.Sample(1, {ToneTick(15), ToneTick(14), ToneTick(13)});
  b.Cell(0, 0, 0) = NoteCell(48, 1, 9);
  b.Cell(0, 2, 0) = NoteCell(50, 0, 0);
  TPlayerRig rig(b.Module());
  rig.Ticks(2);
  EXPECT_EQ(rig.Channel(0).SamplePosition, 2);
  rig.Tick();
  EXPECT_EQ(rig.Channel(0).Volume, 9);
  EXPECT_EQ(rig.Channel(0).SamplePosition, 1);  // restarted, then advanced
  EXPECT_EQ(rig.Regs().Amplitude(0), ChannelVolumeTable[9][15]);
}

// The speed command sits in channel C's cell of row 0. Speed 5 makes that very line last 5 ticks,
// while speed 0 leaves the delay at 3.
TEST(Command, SpeedTakesEffectOnItsOwnLine) {
  for (uint8_t speed : {uint8_t{0}, uint8_t{5}}) {
    TModuleBuilder b = SimpleSong(3);
    b.Cell(0, 0, 2).Command = Command(kCmdSpeed, 0, speed);
    TPlayerRig rig(b.Module());
    const int lineTicks = speed == 0 ? 3 : speed;
    EXPECT_EQ(rig.Tick(), kTickNewLine);
    for (int t = 1; t < lineTicks; ++t) EXPECT_EQ(rig.Tick(), kTickMixed);
    EXPECT_EQ(rig.Tick(), kTickNewLine) << int(speed);
    EXPECT_EQ(rig.Player.Delay, lineTicks);
  }
}

// At delay 2 with step 5, the period first changes on tick 3 and then every second tick. Slide
// down adds, giving 194, 194, 199, 199, 204; slide up subtracts, giving 194, 194, 189, 189, 184.
TEST(Command, ToneSlidesAddOrSubtractEveryDelayTicks) {
  for (uint8_t number : {kCmdSlideDown, kCmdSlideUp}) {
    TModuleBuilder b = SimpleSong(50);
    b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
    b.Cell(0, 0, 0).Command = Command(number, 2, 5);
    TPlayerRig rig(b.Module());
    const int s = number == kCmdSlideDown ? 5 : -5;
    EXPECT_EQ(TonesA(rig, 5), (std::vector<uint16_t>{194, 194, uint16_t(194 + s), uint16_t(194 + s),
                                                      uint16_t(194 + 2 * s)}));
  }
}

// With delay 0 and step 7, levels 0 and 1 never move the period. From level 2 it moves once, to
// 201 on tick 2, and stays there.
TEST(Command, SlideWithDelayZeroByFeaturesLevel) {
  for (int32_t level : {0, 1, 2}) {
    TModuleBuilder b = SimpleSong(50);
    b.Module().FeaturesLevel = level;
    b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
    b.Cell(0, 0, 0).Command = Command(kCmdSlideDown, 0, 7);
    TPlayerRig rig(b.Module());
    const uint16_t later = level >= 2 ? 194 + 7 : 194;
    EXPECT_EQ(TonesA(rig, 4), (std::vector<uint16_t>{194, later, later, later})) << level;
  }
}

TEST(Command, PortamentoReachesTheTargetAndStops) {
  TModuleBuilder b = SimpleSong(10);
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  b.Cell(0, 1, 0) = NoteCell(50, 0, 0);
  b.Cell(0, 1, 0).Command = Command(kCmdPortamento, 1, 5);
  TPlayerRig rig(b.Module());
  rig.Ticks(10);
  EXPECT_EQ(TonesA(rig, 7), (std::vector<uint16_t>{194, 189, 184, 179, 174, kPeriod50, kPeriod50}));
  EXPECT_EQ(rig.Channel(0).Note, 50);
  EXPECT_EQ(rig.Channel(0).SlideCounter, 0);
}

TEST(Command, PortamentoKeepsTheRunningSlideFromLevelOne) {
  // Line 0 slides by +2 a tick; line 1 starts a portamento to note 50.
  for (int32_t level : {0, 1, 2}) {
    TModuleBuilder b = SimpleSong(3);
    b.Module().FeaturesLevel = level;
    b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
    b.Cell(0, 0, 0).Command = Command(kCmdSlideDown, 1, 2);
    b.Cell(0, 1, 0) = NoteCell(50, 0, 0);
    b.Cell(0, 1, 0).Command = Command(kCmdPortamento, 1, 5);
    TPlayerRig rig(b.Module());
    EXPECT_EQ(TonesA(rig, 3), (std::vector<uint16_t>{194, 196, 198}));
    const std::vector<uint16_t> fromSlide{200, 195, 190};
    const std::vector<uint16_t> fromZero{194, 189, 184};
    EXPECT_EQ(TonesA(rig, 3), level >= 1 ? fromSlide : fromZero) << level;
  }
}

TEST(Command, PortamentoOnAnEmptyNoteActsFromLevelOne) {
  for (int32_t level : {0, 1, 2}) {
    TModuleBuilder b = SimpleSong(3);
    b.Module().FeaturesLevel = level;
    b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
    b.Cell(0, 0, 0).Command = Command(kCmdSlideDown, 1, 2);
    b.Cell(0, 1, 0).Command = Command(kCmdPortamento, 1, 5);
    TPlayerRig rig(b.Module());
    rig.Ticks(3);
    // Level 0: the slide of line 0 goes on. From level 1: back to the note.
    const std::vector<uint16_t> slideOn{200, 202, 204};
    // From level 1, 200 falls by 5 to 195, and the next step would pass note 48's 194, so the
    // period stops at 194.
    const std::vector<uint16_t> slideBack{200, 195, 194};
    EXPECT_EQ(TonesA(rig, 3), level >= 1 ? slideBack : slideOn) << level;
  }
}

// At level 2, a portamento on a release row arms nothing: Portamento and SlideCounter stay 0 and
// the channel keeps note 48.
TEST(Command, PortamentoOnAReleaseDoesNothing) {
  TModuleBuilder b = SimpleSong(3);
  b.Module().FeaturesLevel = 2;
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  b.Cell(0, 1, 0) = NoteCell(kReleaseNote);
  b.Cell(0, 1, 0).Command = Command(kCmdPortamento, 1, 5);
  TPlayerRig rig(b.Module());
  rig.Ticks(4);
  EXPECT_EQ(rig.Channel(0).Portamento, 0);
  EXPECT_EQ(rig.Channel(0).SlideCounter, 0);
  EXPECT_EQ(rig.Channel(0).Note, 48);
}

// Channel A: sample 1..4 (loop 1) from sample position `samplePos`; channel
// B: ornament 0, +1, +2 (loop 1) on note 48 from step `ornamentPos`.
TModuleBuilder PositionCommands(uint8_t samplePos, uint8_t ornamentPos) {
  TModuleBuilder b = SimpleSong(50);
  b.Sample(1, {ToneTick(1), ToneTick(2), ToneTick(3), ToneTick(4)}, 1);
  b.Ornament(1, {0, 1, 2}, 1);
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  b.Cell(0, 0, 0).Command = Command(kCmdSamplePosition, 0, samplePos);
  b.Cell(0, 0, 1) = NoteCell(48, 1, 15);
  b.Cell(0, 0, 1).Ornament = 1;
  b.Cell(0, 0, 1).Command = Command(kCmdOrnamentPosition, 0, ornamentPos);
  return b;
}

TEST(Command, SampleAndOrnamentPosition) {
  struct Case {
    uint8_t samplePos, ornamentPos;
    std::vector<uint8_t> amplitudes;
    std::vector<uint16_t> tonesB;
  };
  const Case cases[] = {
      // Tick 2 of the sample, step 2 of the ornament (note 50), then the loops.
      {2, 2, {3, 4, 2}, {173, 183, 173}},
      // Beyond the lengths: nothing there for a tick, then the loops.
      {100, 200, {0, 2, 3}, {194, 183, 173}},
      {255, 255, {0, 2, 3}, {194, 183, 173}},
  };
  for (const Case& c : cases) {
    TModuleBuilder b = PositionCommands(c.samplePos, c.ornamentPos);
    TPlayerRig rig(b.Module());
    // In these cases channel A's amplitude equals the sample's tick value at full volume. Channel
    // B's period follows the ornament step added to note 48: step +1 gives 183 and step +2 gives
    // 173.
    for (size_t tick = 0; tick < c.amplitudes.size(); ++tick) {
      rig.Tick();
      EXPECT_EQ(rig.Regs().Amplitude(0), c.amplitudes[tick]) << int(c.samplePos) << " tick " << tick;
      EXPECT_EQ(rig.Regs().ToneB(), c.tonesB[tick]) << int(c.ornamentPos) << " tick " << tick;
    }
  }
}

// The on-off cycle repeats every 5 ticks and starts in the sounding phase on the note's own tick.
TEST(Command, OnOffAlternates) {
  TModuleBuilder b = SimpleSong(50);
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  b.Cell(0, 0, 0).Command = Command(kCmdOnOff, 0, 0x23);  // 2 on, 3 off
  TPlayerRig rig(b.Module());
  std::vector<uint8_t> amplitudes;
  for (int i = 0; i < 10; ++i) {
    rig.Tick();
    amplitudes.push_back(rig.Regs().Amplitude(0));
  }
  EXPECT_EQ(amplitudes, (std::vector<uint8_t>{15, 15, 0, 0, 0, 15, 15, 0, 0, 0}));
}

// Delay 2, with a slide of step 3 at delay 1, so ticks 1 and 2 give 194 and 197. Tick 3 decodes
// row 1, whose on-off clears the slide's offset and counter. Tick 5 decodes row 2, whose slide
// clears the on-off counter.
TEST(Command, OnOffStopsASlideAndASlideStopsOnOff) {
  TModuleBuilder b = SimpleSong(2);
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  b.Cell(0, 0, 0).Command = Command(kCmdSlideDown, 1, 3);
  b.Cell(0, 1, 0).Command = Command(kCmdOnOff, 0, 0x11);
  b.Cell(0, 2, 0).Command = Command(kCmdSlideUp, 1, 1);
  TPlayerRig rig(b.Module());
  EXPECT_EQ(TonesA(rig, 2), (std::vector<uint16_t>{194, 197}));
  rig.Tick();
  EXPECT_EQ(rig.Channel(0).CurrentSlide, 0);
  EXPECT_EQ(rig.Channel(0).SlideCounter, 0);
  rig.Ticks(2);
  EXPECT_EQ(rig.Channel(0).OnOffCounter, 0);
}
