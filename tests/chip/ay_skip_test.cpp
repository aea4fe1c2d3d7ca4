#include <gtest/gtest.h>

#include <random>

#include "chip/ay_chip.h"
#include "devkit/quiet_ticks.h"
#include "random_chip.h"

using namespace ay;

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
    const uint32_t n = static_cast<uint32_t>(rng() % 2000);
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
