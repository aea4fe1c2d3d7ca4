#include <gtest/gtest.h>

#include <random>

#include "chip/ay_chip.h"

using namespace ay;

namespace {

void ExpectSameState(const TSoundChip& a, const TSoundChip& b, int trial) {
  for (int r = 0; r < kRegisterCount; ++r) ASSERT_EQ(a.Registers.Index[r], b.Registers.Index[r]) << trial;
  ASSERT_EQ(a.EnvelopeRunning, b.EnvelopeRunning) << trial;
  ASSERT_EQ(a.EnvelopePosition, b.EnvelopePosition) << trial;
  ASSERT_EQ(a.NoiseCounter, b.NoiseCounter) << trial;
  ASSERT_EQ(a.EnvelopeCounter, b.EnvelopeCounter) << trial;
  ASSERT_EQ(a.NoiseGenerator, b.NoiseGenerator) << trial;
  ASSERT_EQ(a.EnvelopeStep, b.EnvelopeStep) << trial;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    ASSERT_EQ(a.ToneCounter[ch], b.ToneCounter[ch]) << trial << " channel " << ch;
    ASSERT_EQ(a.ToneOutput[ch], b.ToneOutput[ch]) << trial << " channel " << ch;
  }
}

// A chip with registers drawn from ranges where every generator moves now
// and then: small and zero periods, all mixer settings, fixed and envelope
// amplitudes, every shape; the counters start part way.
TSoundChip RandomChip(std::mt19937& rng) {
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  TSoundChip chip;
  ResetAYChip(chip);
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const uint32_t kind = pick(4);
    chip.Registers.SetTone(ch, static_cast<uint16_t>(kind == 0 ? pick(3) : kind == 1 ? pick(40) : pick(3000)));
    SetAmplitude(chip, ch, static_cast<uint8_t>(pick(3) == 0 ? 16 : pick(16)));
    chip.ToneCounter[ch] = static_cast<uint16_t>(pick(60));
    chip.ToneOutput[ch] = static_cast<int32_t>(pick(2));
  }
  chip.Registers.Index[kRegNoise] = static_cast<uint8_t>(pick(2) ? pick(3) : pick(32));
  SetMixer(chip, static_cast<uint8_t>(pick(64)));
  chip.Registers.SetEnvelopePeriod(static_cast<uint16_t>(pick(2) ? pick(4) : pick(300)));
  SetEnvelopeShape(chip, static_cast<uint8_t>(pick(16)));
  chip.NoiseCounter = static_cast<uint16_t>(pick(70));
  chip.NoiseGenerator = 1 + pick(0x1FFFF);
  return chip;
}

// Levels where some fixed amplitudes are silent on both sides.
TLevels RandomLevels(std::mt19937& rng) {
  TLevels levels;
  for (auto& c : levels.Channel) {
    for (int i = 0; i < kLevelCount; ++i) {
      c.Left[i] = i < 8 ? 0 : static_cast<int32_t>(rng() % 5000);
      c.Right[i] = i < 8 ? 0 : static_cast<int32_t>(rng() % 5000);
    }
  }
  return levels;
}

}  // namespace

TEST(AYSkip, SkippingQuietTicksMatchesTicking) {
  std::mt19937 rng(17);
  int skipped = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const TLevels levels = RandomLevels(rng);
    TSoundChip ticked = RandomChip(rng);
    ChipTick(ticked);  // the chip is between two ticks, as the mixer sees it
    TSoundChip skipping = ticked;
    int32_t firstLeft = 0, firstRight = 0;
    MixStereo(ticked, firstLeft, firstRight, levels);
    const uint32_t quiet = QuietTicks(ticked, levels);
    const uint32_t n = quiet < 5000 ? quiet : 5000;
    for (uint32_t t = 0; t < n; ++t) {
      ChipTick(ticked);
      int32_t left = 0, right = 0;
      MixStereo(ticked, left, right, levels);
      ASSERT_EQ(left, firstLeft) << "trial " << trial << " tick " << t;
      ASSERT_EQ(right, firstRight) << "trial " << trial << " tick " << t;
    }
    SkipQuietTicks(skipping, n);
    ExpectSameState(ticked, skipping, trial);
    skipped += static_cast<int>(n);
  }
  EXPECT_GT(skipped, 10000);  // the quiet runs are not all empty
}

TEST(AYSkip, SkippingAnyNumberOfTicksMatchesTickingWhenNothingIsHeard) {
  // With every level 0 nothing is audible: any number of ticks may be
  // skipped, and every generator must still step exactly.
  std::mt19937 rng(23);
  const TLevels silent;
  for (int trial = 0; trial < 500; ++trial) {
    TSoundChip ticked = RandomChip(rng);
    for (int ch = 0; ch < kChannelCount; ++ch) SetAmplitude(ticked, ch, static_cast<uint8_t>(rng() % 16));
    EXPECT_EQ(QuietTicks(ticked, silent), 0xFFFFFFFFu);
    TSoundChip skipping = ticked;
    const uint32_t n = rng() % 2000;
    for (uint32_t t = 0; t < n; ++t) ChipTick(ticked);
    SkipQuietTicks(skipping, n);
    ExpectSameState(ticked, skipping, trial);
  }
}

TEST(AYSkip, TickReportsWhenAGeneratorMoved) {
  TSoundChip chip;
  ResetAYChip(chip);
  chip.Registers.SetTone(kChannelA, 100);
  chip.Registers.SetTone(kChannelB, 100);
  chip.Registers.SetTone(kChannelC, 100);
  chip.Registers.Index[kRegNoise] = 31;
  chip.Registers.SetEnvelopePeriod(1000);
  EXPECT_TRUE(ChipTick(chip));   // the envelope's first step
  EXPECT_FALSE(ChipTick(chip));  // nothing moves until tick 62
  for (int t = 3; t < 62; ++t) EXPECT_FALSE(ChipTick(chip)) << t;
  EXPECT_TRUE(ChipTick(chip));   // noise at count 62
}
