// The channel tick and the register mix, each on a small module (note
// table 0: note 48 has period 194, note 0 3106, note 95 12).
#include <gtest/gtest.h>

#include "core/player.h"
#include "devkit/module_builder.h"
#include "support/player_rig.h"

namespace {

// These are table 0 periods: note 48 is 194, and note 60, one octave up, is 97.
constexpr uint16_t kPeriod48 = 194;
constexpr uint16_t kPeriod60 = 97;

// Channel A plays note 48 with sample 1 at volume 15 on row 0; lines last
// `delay` ticks.
TModuleBuilder OneNote(const std::vector<TSampleTick>& sample, uint8_t delay = 50) {
  // Delay 50 keeps every tick the tests look at on row 0, so only the sample and ornament steps
  // change.
  TModuleBuilder b = SimpleSong(delay);
  b.Sample(1, sample);
  b.Cell(0, 0, 0) = NoteCell(48, 1, 15);
  return b;
}

}  // namespace

TEST(ChannelVolumeTable, RowsAsTheTrackerHasThem) {
  // Row 8 holds half of each amplitude, rounded up from odd values, so 3 gives 2 and 15 gives 8.
  const uint8_t row8[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8};
  for (int a = 0; a < 16; ++a) {
    EXPECT_EQ(ChannelVolumeTable[0][a], 0) << a;
    EXPECT_EQ(ChannelVolumeTable[15][a], a) << a;
    EXPECT_EQ(ChannelVolumeTable[8][a], row8[a]) << a;
  }
  for (int v = 0; v < 16; ++v) {
    for (int a = 0; a < 16; ++a) {
      // The table is symmetric and never falls along a row.
      EXPECT_EQ(ChannelVolumeTable[v][a], ChannelVolumeTable[a][v]);
      if (a > 0) {
        EXPECT_GE(ChannelVolumeTable[v][a], ChannelVolumeTable[v][a - 1]);
      }
    }
  }
}

TEST(ChannelTick, ChannelAndSampleVolumeGiveTheAmplitude) {
  struct Case { int8_t channel; uint8_t sample; uint8_t amplitude; };
  // Channel volume 8 with sample volume 15 gives row 8's last entry, 8; channel 1 with sample 7
  // gives 0.
  for (const Case& c : {Case{15, 15, 15}, Case{8, 1, 1}, Case{1, 7, 0}, Case{8, 15, 8}}) {
    TModuleBuilder b = OneNote({ToneTick(c.sample)});
    b.Cell(0, 0, 0).Volume = c.channel;
    TPlayerRig rig(b.Module());
    rig.Tick();
    EXPECT_EQ(rig.Regs().Amplitude(0), c.amplitude) << int(c.channel) << " " << int(c.sample);
  }
}

TEST(ChannelTick, SilentChannelKeepsItsToneAndClearsNoMixerBits) {
  TModuleBuilder b = OneNote({ToneTick(15)}, 1);
  b.Cell(0, 1, 0) = NoteCell(kReleaseNote);
  TPlayerRig rig(b.Module());
  rig.Tick();
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod48);
  EXPECT_EQ(rig.Regs().Amplitude(0), 15);
  EXPECT_EQ(rig.Regs().Mixer(), 8);  // channel A noise off; B and C silent with no bits
  rig.Tick();
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod48);
  // After the release, A keeps its tone register at 194 but drops to amplitude 0 and sets no mixer
  // bits.
  EXPECT_EQ(rig.Regs().Amplitude(0), 0);
  EXPECT_EQ(rig.Regs().Mixer(), 0);
}

TEST(ChannelTick, EmptySampleSlotPlaysThePlainNoteSilently) {
  TModuleBuilder b = OneNote({ToneTick(15)});
  b.Ornament(1, {0, 12, 24});
  b.Cell(0, 0, 0).Sample = 5;  // no sample in slot 5
  b.Cell(0, 0, 0).Ornament = 1;
  TPlayerRig rig(b.Module());
  // An empty sample slot still plays the note's period, with amplitude 0 and no mixer bits. The
  // sample position stays 0 while the ornament advances, so the second tick plays note 60.
  rig.Tick();
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod48);
  EXPECT_EQ(rig.Regs().Amplitude(0), 0);
  EXPECT_EQ(rig.Regs().Mixer(), 0);
  EXPECT_EQ(rig.Channel(0).SamplePosition, 0);
  EXPECT_EQ(rig.Channel(0).OrnamentPosition, 1);
  rig.Tick();
  EXPECT_EQ(rig.Regs().ToneA(), kPeriod60);
  EXPECT_EQ(rig.Channel(0).SamplePosition, 0);
}

TEST(ChannelTick, NotePlusOrnamentWrapsAsSignedByteThenClamps) {
  struct Case { int8_t note; int8_t step; uint16_t period; };
  const Case cases[] = {
      {95, 40, 3106},  // 135 wraps to -121: note 0
      {95, 20, 12},    // 115: note 95
      {0, -5, 3106},   // below 0: note 0
      {50, -2, 194},   // note 48
      {80, 47, 12},    // 127 stays positive: note 95
  };
  // The wrap happens before the clamp, so a sum over 127 ends at note 0, not 95.
  for (const Case& c : cases) {
    TModuleBuilder b = OneNote({ToneTick(15)});
    b.Ornament(2, {c.step});
    b.Cell(0, 0, 0).Note = c.note;
    b.Cell(0, 0, 0).Ornament = 2;
    TPlayerRig rig(b.Module());
    rig.Tick();
    EXPECT_EQ(rig.Regs().ToneA(), c.period) << int(c.note) << " + " << int(c.step);
  }
}

TEST(ChannelTick, SampleToneShiftAndAccumulation) {
  TSampleTick up = ToneTick(15, 3);
  up.ToneAccumulate = true;
  TModuleBuilder b = OneNote({up, ToneTick(15, -1)});
  TPlayerRig rig(b.Module());
  // The +3 shift accumulates, while the -1 applies only on its own tick: 194+3, then +3-1, +6,
  // +6-1, +9.
  const uint16_t expected[] = {197, 196, 200, 199, 203};
  for (uint16_t tone : expected) {
    rig.Tick();
    EXPECT_EQ(rig.Regs().ToneA(), tone);
  }
}

TEST(ChannelTick, ToneIsKeptToTwelveBits) {
  TModuleBuilder b = OneNote({ToneTick(15, 4000)});
  b.Cell(0, 0, 0).Note = 0;
  TPlayerRig rig(b.Module());
  rig.Tick();
  // 3106 + 4000 = 7106, and its low 12 bits are 3010.
  EXPECT_EQ(rig.Regs().ToneA(), (3106 + 4000) & 0xFFF);
}

TEST(ChannelTick, VolumeSlideSaturatesAndTheSumIsClamped) {
  TSampleTick up = ToneTick(5);
  up.VolumeSlide = true;
  up.VolumeSlideUp = true;
  TModuleBuilder b = OneNote({up});
  TPlayerRig rig(b.Module());
  rig.Ticks(3);
  // Sample volume 5 rises one step per tick from the first tick on, so 5 + 3 = 8.
  EXPECT_EQ(rig.Regs().Amplitude(0), 8);
  rig.Ticks(20);
  // The slide stops at 15, and volume 5 + 15 is clamped to 15.
  EXPECT_EQ(rig.Channel(0).VolumeSlide, 15);
  EXPECT_EQ(rig.Regs().Amplitude(0), 15);

  TSampleTick down = ToneTick(15);
  down.VolumeSlide = true;
  TModuleBuilder d = OneNote({down});
  TPlayerRig fall(d.Module());
  fall.Ticks(2);
  // Falling from 15 one step per tick gives 13 after two ticks; the slide stops at -15 and the
  // amplitude at 0.
  EXPECT_EQ(fall.Regs().Amplitude(0), 13);
  fall.Ticks(30);
  EXPECT_EQ(fall.Channel(0).VolumeSlide, -15);
  EXPECT_EQ(fall.Regs().Amplitude(0), 0);
}

TEST(ChannelTick, NoiseAddStaysWhenNoTickSetsIt) {
  TSampleTick noisy = ToneTick(15);
  noisy.NoiseOn = true;
  noisy.NoiseEnvelopeShift = 7;
  TModuleBuilder b = OneNote({noisy, ToneTick(15)}, 50);
  b.Sample(1, {noisy, ToneTick(15)}, 1);
  b.Row(0, 0).Noise = 30;
  TPlayerRig rig(b.Module());
  rig.Tick();
  // Row noise 30 plus the tick's shift of 7 is 37, and its low five bits give 5.
  EXPECT_EQ(rig.Regs().Noise(), (30 + 7) & 31);
  EXPECT_EQ(rig.Regs().Mixer(), 0);  // A: tone and noise on
  rig.Ticks(3);
  // The later tick sets no noise shift, so NoiseAdd keeps 7; only the mixer turns A's noise off.
  EXPECT_EQ(rig.Regs().Noise(), (30 + 7) & 31);
  EXPECT_EQ(rig.Regs().Mixer(), 8);
}

TEST(ChannelTick, NoiseAccumulatorWrapsAsAByte) {
  TSampleTick noisy = ToneTick(15);
  noisy.NoiseOn = true;
  noisy.NoiseEnvelopeShift = -3;
  noisy.NoiseEnvelopeAccumulate = true;
  TModuleBuilder b = OneNote({noisy});
  TPlayerRig rig(b.Module());
  rig.Tick();
  // -3 accumulated in a byte is 253, and 253 & 31 = 29. The next tick makes 250, which gives 26.
  EXPECT_EQ(rig.Player.NoiseAdd, 253);
  EXPECT_EQ(rig.Regs().Noise(), 29);
  rig.Tick();
  EXPECT_EQ(rig.Player.NoiseAdd, 250);
  EXPECT_EQ(rig.Regs().Noise(), 26);
}

TEST(ChannelTick, MixerBitsOfThreeChannels) {
  TModuleBuilder b = OneNote({ToneTick(15)});  // A: tone on, noise off
  TSampleTick noiseOnly;
  noiseOnly.Volume = 15;
  noiseOnly.NoiseOn = true;
  TSampleTick both = ToneTick(15);
  both.NoiseOn = true;
  b.Sample(2, {noiseOnly});
  b.Sample(3, {both});
  b.Cell(0, 0, 1) = NoteCell(50, 2, 15);
  b.Cell(0, 0, 2) = NoteCell(52, 3, 15);
  TPlayerRig rig(b.Module());
  rig.Tick();
  // Bits 0..2 tone off of A..C, bits 3..5 noise off.
  EXPECT_EQ(rig.Regs().Mixer(), 0b001010);
  // Notes 50 and 52 are the third and fifth steps of the table 0 octave that starts at note 48.
  EXPECT_EQ(rig.Regs().ToneB(), 173);
  EXPECT_EQ(rig.Regs().ToneC(), 154);
}

TEST(ChannelTick, EnvelopeOffsetsAddToThePeriod) {
  TSampleTick env = ToneTick(15);
  env.EnvelopeOn = true;
  env.NoiseEnvelopeShift = -2;
  env.NoiseEnvelopeAccumulate = true;
  TModuleBuilder b = OneNote({env});
  b.Cell(0, 0, 0).Envelope = 12;
  b.Row(0, 0).Envelope = 300;
  TSampleTick other = ToneTick(15);
  other.NoiseEnvelopeShift = 5;
  b.Sample(2, {other});
  b.Cell(0, 0, 1) = NoteCell(50, 2, 15);
  TPlayerRig rig(b.Module());
  rig.Tick();
  // The row period 300 takes the -2 from A's envelope sample and B's +5, even though B has no
  // envelope on.
  EXPECT_EQ(rig.Regs().EnvelopePeriod(), 300 - 2 + 5);
  EXPECT_EQ(rig.Regs().EnvelopeShape(), 12);
  // An envelope channel adds 16 to its amplitude: 15 + 16 = 31.
  EXPECT_EQ(rig.Regs().Amplitude(0), 15 + 16);
  EXPECT_EQ(rig.Regs().Amplitude(1), 15);  // channel B has no envelope on
  rig.Tick();
  // A's shift has accumulated to -4 by the second tick.
  EXPECT_EQ(rig.Regs().EnvelopePeriod(), 300 - 4 + 5);
}

TEST(ChannelTick, EnvelopeSlideShowsFromTheNextTick) {
  for (uint8_t number : {kCmdEnvelopeSlideUp, kCmdEnvelopeSlideDown}) {
    TModuleBuilder b = OneNote({ToneTick(15)});
    b.Cell(0, 0, 0).Envelope = 8;
    // With the values 1 and 4 the period moves by 4 every tick, while the first tick still shows
    // the row's 100.
    b.Cell(0, 0, 0).Command = Command(number, 1, 4);
    b.Row(0, 0).Envelope = 100;
    TPlayerRig rig(b.Module());
    const int sign = number == kCmdEnvelopeSlideUp ? 1 : -1;
    for (int tick = 0; tick < 4; ++tick) {
      rig.Tick();
      EXPECT_EQ(rig.Regs().EnvelopePeriod(), 100 + sign * 4 * tick) << int(number) << " " << tick;
    }
  }
}

TEST(ChannelTick, EnvelopeSlideWithDelayTwo) {
  TModuleBuilder b = OneNote({ToneTick(15)});
  b.Cell(0, 0, 0).Command = Command(kCmdEnvelopeSlideDown, 2, 3);
  b.Row(0, 0).Envelope = 50;  // no shape on the row: the base stays 0
  TPlayerRig rig(b.Module());
  // The values 2 and 3 move the period down by 3 every second tick from a base of 0, so it wraps
  // as 16 bits to 65533 and then 65530.
  const uint16_t expected[] = {0, 0, 65533, 65533, 65530};
  for (uint16_t period : expected) {
    rig.Tick();
    EXPECT_EQ(rig.Regs().EnvelopePeriod(), period);
  }
}

TEST(Mutes, ApplyOnlyWhenAsked) {
  TModuleBuilder b = OneNote({ToneTick(15)});
  for (auto& e : b.Module().ChannelEnable) e = TChannelEnable{false, false, false};
  TPlayerRig rig(b.Module());
  rig.Tick();
  // rig.Tick mixes without applying ChannelEnable, so the all-off mutes change nothing.
  EXPECT_EQ(rig.Regs().Amplitude(0), 15);
  EXPECT_EQ(rig.Regs().Mixer(), 8);
}

TEST(Mutes, ChannelEnableAndSampleEnabled) {
  TSampleTick both = ToneTick(15);
  both.NoiseOn = true;
  both.EnvelopeOn = true;
  TSampleTick toneOnly = ToneTick(15);
  toneOnly.EnvelopeOn = true;
  struct Case {
    const char* what;
    TSampleTick tick;
    TChannelEnable enable;
    bool sampleEnabled;
    uint8_t mixer;
    uint8_t amplitude;
  };
  // Muting drops only the mixer bit or envelope flag asked for, and with tone and noise both off
  // the amplitude survives only through the envelope. Disabling sample 1 silences all three
  // channels and sets all six mixer bits.
  const Case cases[] = {
      {"all on", both, {true, true, true}, true, 0, 31},
      {"tone muted", both, {false, true, true}, true, 1, 31},
      {"noise muted", both, {true, false, true}, true, 8, 31},
      {"envelope muted", both, {true, true, false}, true, 0, 15},
      {"tone and noise muted, envelope on", both, {false, false, true}, true, 9, 31},
      {"tone and noise muted", both, {false, false, false}, true, 9, 0},
      {"tone muted, sample has noise off", toneOnly, {false, true, false}, true, 9, 0},
      // Silent channels B and C hold sample 1 as well (their reset value).
      {"sample disabled", both, {true, true, true}, false, 63, 0},
  };
  for (const Case& c : cases) {
    TModuleBuilder b = OneNote({c.tick});
    b.Cell(0, 0, 0).Envelope = 8;
    b.Module().ChannelEnable[0] = c.enable;
    b.Module().Sample(1)->Enabled = c.sampleEnabled;
    TPlayerRig rig(b.Module());
    // Passing true applies the mutes.
    PatternTick(rig.Player, true);
    EXPECT_EQ(rig.Regs().Mixer(), c.mixer) << c.what;
    EXPECT_EQ(rig.Regs().Amplitude(0), c.amplitude) << c.what;
  }
}

TEST(Mutes, MutedSilentChannelSetsItsBits) {
  TModuleBuilder b = OneNote({ToneTick(15)});
  b.Module().ChannelEnable[2] = TChannelEnable{false, false, true};
  TPlayerRig rig(b.Module());
  PatternTick(rig.Player, true);
  // Channel C is silent, yet muting its tone and noise sets bits 4 and 32 beside A's noise bit 8.
  EXPECT_EQ(rig.Regs().Mixer(), 8 | 4 | 32);
  EXPECT_EQ(rig.Regs().Amplitude(2), 0);
}

TEST(Mix, TickCountCountsMixedTicks) {
  TModuleBuilder b = OneNote({ToneTick(15)}, 2);
  b.Pattern(0, 1);
  TPlayerRig rig(b.Module());
  rig.Ticks(4);  // the third tick ends the pattern and plays line 0 again
  EXPECT_EQ(rig.Player.TickCount, 4);
  // Without mixing, the tick reports the pattern end and TickCount stays at 4, so only mixed ticks
  // count.
  EXPECT_EQ(PatternTick(rig.Player, false), kTickPatternEnd);
  EXPECT_EQ(rig.Player.TickCount, 4);
}
