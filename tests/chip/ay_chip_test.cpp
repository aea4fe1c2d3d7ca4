/*
 * Checks the chip model in chip/ay_chip.h tick by tick: the noise shift register, the tone, noise
 * and envelope counters, all sixteen envelope shapes, the mixer gates, the level lookup and
 * register masking. Each test starts from a chip passed through ResetAYChip, drives it only with
 * ChipTick and the setters, and then reads the generator fields directly. The trace helpers record
 * one value after each tick, so index i of an expected vector is the state after tick i + 1.
 * CountingLevels gives each channel its own byte of a sum, so a mixed total shows which channels
 * were let through.
 */
#include <gtest/gtest.h>

#include <vector>

#include "chip/ay_chip.h"

using namespace ay;

namespace {

// A default-constructed chip is not used on its own: ResetAYChip sets the noise register to 0xFFFF
// and enables tone, noise and fixed amplitude on every channel, as ResetClearsEverything checks.
TSoundChip FreshChip() {
  TSoundChip chip;
  ResetAYChip(chip);
  return chip;
}

// Tone output of channel A over the given number of ticks.
std::vector<int32_t> ToneTrace(uint16_t period, int ticks) {
  TSoundChip chip = FreshChip();
  chip.Registers.SetTone(kChannelA, period);
  std::vector<int32_t> out;
  for (int i = 0; i < ticks; ++i) {
    ChipTick(chip);
    out.push_back(chip.ToneOutput[kChannelA]);
  }
  return out;
}

// Envelope positions after each of `steps` ticks at envelope period 1.
std::vector<int32_t> EnvelopeTrace(uint8_t shape, int steps) {
  TSoundChip chip = FreshChip();
  chip.Registers.SetEnvelopePeriod(1);
  SetEnvelopeShape(chip, shape);
  std::vector<int32_t> out;
  for (int i = 0; i < steps; ++i) {
    ChipTick(chip);
    out.push_back(chip.EnvelopePosition);
  }
  return out;
}

// Inclusive ramp in either direction: Ramp(31, 0) gives the 32 values 31 down to 0, and Ramp(0, 2)
// gives 0, 1, 2. Both the step sign and the end test follow from whether from is at most to.
std::vector<int32_t> Ramp(int from, int to) {
  std::vector<int32_t> v;
  for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) v.push_back(i);
  return v;
}

std::vector<int32_t> Concat(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TLevels CountingLevels() {
  // Every entry of channel c is 1 << (8 c) on the left and twice that on the
  // right, so a sum tells which channels added.
  TLevels l;
  for (int ch = 0; ch < 3; ++ch) {
    // fill gives every level index the same value, so a sum depends only on which gates pass, not
    // on amplitude or envelope position. Each channel adds at most once per mix, so no byte
    // carries into the next: all three channels on the left give 0x010101.
    l.Channel[ch].Left.fill(1 << (8 * ch));
    l.Channel[ch].Right.fill(2 << (8 * ch));
  }
  return l;
}

}  // namespace

TEST(AYChip, NoiseStepValues) {
  // 0xFFFF has bit 13 set and bit 16 clear, so the new bit is 1 xor 1 xor 0 = 0 and the value only
  // shifts, to 0x1FFFE. From 0 the new bit is 1.
  EXPECT_EQ(NoiseStep(0xFFFF), 0x1FFFEu);
  EXPECT_EQ(NoiseStep(0), 1u);
  // New bit 0 is 1 xor bit 13 xor bit 16; the result keeps 17 bits.
  EXPECT_EQ(NoiseStep(0x1FFFF), 0x1FFFFu);
  // Bit 13 cancels the constant 1 and bit 16 is clear, so 0x2000 only shifts.
  EXPECT_EQ(NoiseStep(0x2000), 0x4000u);
}

// Period 0 behaves like period 1: the output starts at 0 after the reset and flips on every tick,
// beginning with the first.
TEST(AYChip, TonePeriodsZeroAndOneFlipEveryTick) {
  const std::vector<int32_t> every = {1, 0, 1, 0, 1, 0};
  EXPECT_EQ(ToneTrace(0, 6), every);
  EXPECT_EQ(ToneTrace(1, 6), every);
  // At period 3 the first flip comes on the third tick and later ones every third tick, giving 0,
  // 0, 1, 1, 1, 0, 0, 0, 1.
  EXPECT_EQ(ToneTrace(3, 9), (std::vector<int32_t>{0, 0, 1, 1, 1, 0, 0, 0, 1}));
}

// At period 0 or 1 the noise register moves only on every second tick. It still holds 0xFFFF after
// tick one, has stepped to 0x1FFFE after tick two, and has stepped once more after tick four.
TEST(AYChip, NoisePeriodZeroActsAsOne) {
  for (uint8_t period : {uint8_t{0}, uint8_t{1}}) {
    TSoundChip chip = FreshChip();
    chip.Registers.Index[kRegNoise] = period;
    ChipTick(chip);
    EXPECT_EQ(chip.NoiseGenerator, 0xFFFFu);
    ChipTick(chip);
    EXPECT_EQ(chip.NoiseGenerator, 0x1FFFEu);
    ChipTick(chip);
    ChipTick(chip);
    EXPECT_EQ(chip.NoiseGenerator, NoiseStep(0x1FFFE));
  }
  TSoundChip chip = FreshChip();
  chip.Registers.Index[kRegNoise] = 3;  // every sixth tick
  // Five ticks at period 3 leave the reset value, and the sixth brings the first step: one step
  // per twice the period, as with period 1.
  for (int i = 0; i < 5; ++i) ChipTick(chip);
  EXPECT_EQ(chip.NoiseGenerator, 0xFFFFu);
  ChipTick(chip);
  EXPECT_EQ(chip.NoiseGenerator, 0x1FFFEu);
}

TEST(AYChip, EnvelopePeriodZeroActsAsOne) {
  for (uint16_t period : {uint16_t{0}, uint16_t{1}}) {
    TSoundChip chip = FreshChip();
    chip.Registers.SetEnvelopePeriod(period);
    SetEnvelopeShape(chip, 0);
    ChipTick(chip);
    ChipTick(chip);
    // Shape 0 starts at 32 and steps down on the first tick, so two ticks at period 0 or 1 reach
    // 30, one step per tick.
    EXPECT_EQ(chip.EnvelopePosition, 30);
  }
  TSoundChip chip = FreshChip();
  chip.Registers.SetEnvelopePeriod(3);
  SetEnvelopeShape(chip, 0);
  // At period 3 the first step still comes on the first tick; after that the position steps once
  // every three ticks.
  const int32_t expected[] = {31, 31, 31, 30, 30, 30, 29};
  for (int32_t e : expected) {
    ChipTick(chip);
    EXPECT_EQ(chip.EnvelopePosition, e);
  }
}

TEST(AYChip, EnvelopeShapes) {
  const auto decayHold = Concat({Ramp(31, 0), {0, 0, 0}});
  const auto attackSilence = Concat({Ramp(0, 31), {0, 0, 0}});
  struct Case { uint8_t Shape; std::vector<int32_t> Steps; };
  // Each expected trace runs a few steps past the first ramp to show what follows. Shapes 0 to 3
  // and 9 fall from 31 to 0 and hold 0. Shapes 4 to 7 and 15 rise from 0 to 31 and then drop to 0.
  // Shapes 8 and 12 repeat their saw, 10 and 14 reverse direction, and 11 and 13 hold 31.
  const Case cases[] = {
      {0, decayHold}, {1, decayHold}, {2, decayHold}, {3, decayHold}, {9, decayHold},
      {4, attackSilence}, {5, attackSilence}, {6, attackSilence}, {7, attackSilence},
      {15, attackSilence},
      {8, Concat({Ramp(31, 0), Ramp(31, 29)})},
      {12, Concat({Ramp(0, 31), Ramp(0, 2)})},
      {10, Concat({Ramp(31, 0), Ramp(0, 31), Ramp(31, 29)})},
      {14, Concat({Ramp(0, 31), Ramp(31, 0), Ramp(0, 2)})},
      {11, Concat({Ramp(31, 0), {31, 31, 31}})},
      {13, Concat({Ramp(0, 31), {31, 31, 31}})},
  };
  for (const Case& c : cases) {
    // The trace runs exactly as many ticks as the expected list is long, and a failure prints the
    // shape.
    EXPECT_EQ(EnvelopeTrace(c.Shape, static_cast<int>(c.Steps.size())), c.Steps) << "shape " << int(c.Shape);
  }
}

TEST(AYChip, RewritingTheShapeRestartsTheEnvelope) {
  TSoundChip chip = FreshChip();
  chip.Registers.SetEnvelopePeriod(1);
  SetEnvelopeShape(chip, 0);
  for (int i = 0; i < 40; ++i) ChipTick(chip);
  EXPECT_EQ(chip.EnvelopePosition, 0);
  // Rewriting the shape puts a falling shape at 32 and a rising one at -1, one step outside its
  // ramp either way, so the next tick lands on the first value, 31 or 0.
  SetEnvelopeShape(chip, 0);
  EXPECT_EQ(chip.EnvelopePosition, 32);
  ChipTick(chip);
  EXPECT_EQ(chip.EnvelopePosition, 31);
  SetEnvelopeShape(chip, 13);
  EXPECT_EQ(chip.EnvelopePosition, -1);
  ChipTick(chip);
  EXPECT_EQ(chip.EnvelopePosition, 0);
}

TEST(AYChip, UnmaskedShapeAbove15KeepsTheStepRule) {
  TSoundChip chip = FreshChip();
  chip.Registers.SetEnvelopePeriod(1);
  SetEnvelopeShape(chip, 8);  // falling saw
  // The unmasked write stores 0x14 whole and restarts the position at -1 as the attack bit asks.
  // The stepping rule of shape 8 is kept, though, so the next step goes down and wraps.
  SetAYRegisterUnmasked(chip, kRegEnvelopeShape, 0x14);  // attack bit set, rule stays
  EXPECT_EQ(chip.Registers.EnvelopeShape(), 0x14);
  EXPECT_EQ(chip.EnvelopePosition, -1);
  ChipTick(chip);
  EXPECT_EQ(chip.EnvelopePosition, 30);  // (-1 - 1) and 31
}

TEST(AYChip, MixerAndGates) {
  const TLevels levels = CountingLevels();
  TSoundChip chip = FreshChip();
  // After the reset tone and noise are enabled and the noise output is 0.
  int32_t left = 0, right = 0;
  // At tone period 0 each tone output becomes 1 on this tick, but bit 16 of 0xFFFF is 0. With both
  // sources enabled every channel stays silent, because a channel sounds only when each of its
  // enabled sources is 1.
  ChipTick(chip);
  MixStereo(chip, left, right, levels);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
  // Everything disabled: every channel adds on every tick.
  SetMixer(chip, 0x3F);
  for (int i = 0; i < 3; ++i) {
    left = right = 0;
    ChipTick(chip);
    MixStereo(chip, left, right, levels);
    EXPECT_EQ(left, 0x010101);
    EXPECT_EQ(right, 0x020202);
  }
  // Tone only on B (bit 1 clear), noise disabled: B follows its tone.
  SetMixer(chip, 0x3D);
  // MixMono adds only the left tables, as the 0x01 bytes show. A and C always pass, so the sum is
  // 0x010001 while B's tone is 0 and 0x010101 once it is 1.
  chip.ToneOutput[kChannelB] = 0;
  int32_t sum = 0;
  MixMono(chip, sum, levels);
  EXPECT_EQ(sum, 0x010001);
  chip.ToneOutput[kChannelB] = 1;
  sum = 0;
  MixMono(chip, sum, levels);
  EXPECT_EQ(sum, 0x010101);
  // Noise only on C (bit 5 clear) gates by noise bit 16.
  SetMixer(chip, 0x1F);
  // 0x0FFFF has bit 16 clear, so C drops out and leaves 0x000101. 0x10000 has bit 16 set, so C
  // adds as well.
  chip.NoiseGenerator = 0x0FFFF;
  sum = 0;
  MixMono(chip, sum, levels);
  EXPECT_EQ(sum, 0x000101);
  chip.NoiseGenerator = 0x10000;
  sum = 0;
  MixMono(chip, sum, levels);
  EXPECT_EQ(sum, 0x010101);
}

TEST(AYChip, LevelIndexFromAmplitudeOrEnvelope) {
  TLevels levels;
  // Entry i of channel A's left table is 100 + i, so the sum names the index read. Fixed amplitude
  // 15 reads index 31 and amplitude 0 reads index 1 (2a + 1), while a channel on the envelope
  // reads EnvelopePosition itself.
  for (int i = 0; i < kLevelCount; ++i) levels.Channel[kChannelA].Left[i] = 100 + i;
  TSoundChip chip = FreshChip();
  SetMixer(chip, 0x3F);
  SetAmplitudeA(chip, 15);
  int32_t sum = 0;
  MixMono(chip, sum, levels);
  EXPECT_EQ(sum, 131);
  SetAmplitudeA(chip, 0);
  sum = 0;
  MixMono(chip, sum, levels);
  EXPECT_EQ(sum, 101);
  SetAmplitudeA(chip, 16);  // follows the envelope
  EXPECT_FALSE(chip.FixedAmplitude[kChannelA]);
  chip.EnvelopePosition = 7;
  sum = 0;
  MixMono(chip, sum, levels);
  EXPECT_EQ(sum, 107);
}

TEST(AYChip, ResetClearsEverything) {
  TSoundChip chip;
  // These fields are set away from their reset values first, so each expectation shows that
  // ResetAYChip wrote the field rather than leaving a default.
  chip.Registers.Index[3] = 9;
  chip.NoiseGenerator = 5;
  chip.ToneOutput[1] = 1;
  chip.ToneCounter[2] = 40;
  chip.EnvelopeCounter = 7;
  ResetAYChip(chip);
  for (int r = 0; r < kRegisterCount; ++r) EXPECT_EQ(chip.Registers.Index[r], 0) << r;
  EXPECT_EQ(chip.NoiseGenerator, 0xFFFFu);
  EXPECT_FALSE(chip.EnvelopeRunning);
  EXPECT_EQ(chip.EnvelopePosition, 0);
  EXPECT_EQ(chip.EnvelopeCounter, 0u);
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_EQ(chip.ToneOutput[ch], 0);
    EXPECT_EQ(chip.ToneCounter[ch], 0);
    EXPECT_TRUE(chip.ToneEnabled[ch]);
    EXPECT_TRUE(chip.NoiseEnabled[ch]);
    EXPECT_TRUE(chip.FixedAmplitude[ch]);
  }
  // The shape-0 rule is installed but idle.
  chip.Registers.SetEnvelopePeriod(1);
  ChipTick(chip);
  EXPECT_EQ(chip.EnvelopePosition, 0);
}

TEST(AYChip, RegisterWritesMaskOrNot) {
  struct Case { int32_t Reg; uint8_t Value; uint8_t Masked; };
  // Masked writes keep only each register's bits: 8 for a low tone byte, 4 for a high tone byte, 5
  // for noise, 6 for the mixer, 5 for an amplitude, 4 for the shape, and all 8 for both envelope
  // period bytes. For example, 0xF3 into register 3 keeps 0x03. Unmasked writes store the byte as
  // given.
  const Case cases[] = {
      {0, 0xFF, 0xFF}, {1, 0xFF, 0x0F}, {2, 0xAB, 0xAB}, {3, 0xF3, 0x03}, {5, 0x10, 0x00},
      {6, 0xFF, 0x1F}, {7, 0xFF, 0x3F}, {8, 0xFF, 0x1F}, {10, 0x2F, 0x0F},
      {11, 0xFE, 0xFE}, {12, 0x81, 0x81}, {13, 0x1E, 0x0E},
  };
  for (const Case& c : cases) {
    TSoundChip masked = FreshChip(), unmasked = FreshChip();
    SetAYRegister(masked, c.Reg, c.Value);
    SetAYRegisterUnmasked(unmasked, c.Reg, c.Value);
    EXPECT_EQ(masked.Registers.Index[c.Reg], c.Masked) << c.Reg;
    EXPECT_EQ(unmasked.Registers.Index[c.Reg], c.Value) << c.Reg;
  }
  TSoundChip chip = FreshChip();
  // A mixer or amplitude write also updates the derived flags: mixer 0xFF disables every tone and
  // every noise, and amplitude bit 4 moves channel B onto the envelope.
  SetAYRegister(chip, kRegMixer, 0xFF);
  EXPECT_FALSE(chip.ToneEnabled[kChannelC]);
  EXPECT_FALSE(chip.NoiseEnabled[kChannelA]);
  SetAYRegister(chip, kRegAmplitudeB, 0x1F);
  EXPECT_FALSE(chip.FixedAmplitude[kChannelB]);
  // Registers outside 0..13 change nothing.
  const TSoundChip before = chip;
  for (int32_t reg : {14, 15, -1, 100}) {
    SetAYRegister(chip, reg, 0x55);
    SetAYRegisterUnmasked(chip, reg, 0x55);
  }
  // All 16 Index entries are compared, so writes to 14 and 15 must also have left those slots
  // alone.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(chip.Registers.Index[r], before.Registers.Index[r]) << r;
}
