// The chips stepped from event to event against ChipTick: every value the
// event source answers is the mix of each of the ticks it covers, and the
// chips it hands back are the chips ticked as often.
#include <gtest/gtest.h>

#include <random>

#include "chip/ay_chip.h"
#include "chip/event_source.h"
#include "random_chip.h"

using namespace ay;

TEST(ChipEvents, ManyNoiseStepsAtOnceAreSingleSteps) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 200; ++trial) {
    uint32_t seed = trial == 0 ? kNoiseReset : static_cast<uint32_t>(rng() & kNoiseMask);
    const uint32_t start = seed;
    for (uint32_t count = 0; count <= 70; ++count) {
      ASSERT_EQ(NoiseSteps(start, count), seed) << "seed " << start << " steps " << count;
      seed = NoiseStep(seed);
    }
  }
}

TEST(ChipEvents, EventSourceAnswersTheTicksOfChipTick) {
  std::mt19937 rng(29);
  uint64_t runs = 0, ticks = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const TLevels levels = RandomLevels(rng);
    const size_t count = 1 + rng() % 2;
    const int32_t offset = rng() % 3 == 0 ? -static_cast<int32_t>(rng() % 4000) : 0;
    TSoundChip stepped[2] = {RandomChip(rng), RandomChip(rng)};
    // Now and then a shape outside 0..15, which keeps the previous rule
    // and starts a ramp beyond its end.
    if (rng() % 8 == 0) SetAYRegisterUnmasked(stepped[0], kRegEnvelopeShape, static_cast<uint8_t>(16 + rng() % 240));
    TSoundChip ticked[2] = {stepped[0], stepped[1]};
    TSoundChip* chips[2] = {&stepped[0], &stepped[1]};
    TEventSource source(chips, count, levels, offset);
    const bool mono = rng() % 4 == 0;
    const uint32_t length = static_cast<uint32_t>(rng() % 5000);
    for (uint32_t done = 0; done < length;) {
      const uint32_t most = static_cast<uint32_t>(1 + rng() % (rng() % 2 ? 8 : 3000));
      int32_t left = 0, right = 0;
      const uint32_t n = mono ? source.TickMono(left, most) : source.TickStereo(left, right, most);
      ASSERT_GE(n, 1u);
      ASSERT_LE(n, most);
      for (uint32_t t = 0; t < n; ++t) {
        int32_t l = mono ? offset : 0, r = 0;
        for (size_t c = 0; c < count; ++c) {
          ChipTick(ticked[c]);
          if (mono) {
            MixMono(ticked[c], l, levels);
          } else {
            l += offset;
            r += offset;
            MixStereo(ticked[c], l, r, levels);
          }
        }
        ASSERT_EQ(left, l) << "trial " << trial << " tick " << done + t;
        ASSERT_EQ(right, r) << "trial " << trial << " tick " << done + t;
      }
      done += n;
      ticks += n;
      ++runs;
    }
    source.Finish();
    for (size_t c = 0; c < count; ++c) ExpectSameState(ticked[c], stepped[c], trial);
  }
  EXPECT_GT(ticks, runs + runs / 2);  // many runs are longer than a tick
}

TEST(ChipEvents, SilentChipIsOneRunAndStillSteps) {
  // Nothing can be heard: the whole stretch is one value, and the
  // generators are still where ticking puts them.
  TSoundChip chip;
  ResetAYChip(chip);
  SetAYRegister(chip, kRegToneALow, 1);
  SetAYRegister(chip, kRegNoise, 0);
  SetAYRegister(chip, kRegEnvelopeLow, 1);
  SetAYRegister(chip, kRegEnvelopeShape, 14);
  TSoundChip ticked = chip;
  const TLevels silent;
  TSoundChip* chips[1] = {&chip};
  TEventSource source(chips, 1, silent);
  int32_t left = 0, right = 0;
  EXPECT_EQ(source.TickStereo(left, right, 100000), 100000u);
  source.Finish();
  for (int t = 0; t < 100000; ++t) ChipTick(ticked);
  ExpectSameState(ticked, chip, 0);
}
