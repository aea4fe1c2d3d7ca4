// Chips and level tables drawn at random for the tests that hold the
// chip's shortcuts (skipping, event stepping) against ChipTick.
#pragma once
#include <gtest/gtest.h>

#include <random>

#include "chip/ay_chip.h"

// A chip with registers drawn from ranges where every generator moves now
// and then: small and zero periods, all mixer settings, fixed and envelope
// amplitudes, every shape; the counters start part way.
inline ay::TSoundChip RandomChip(std::mt19937& rng) {
  using namespace ay;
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
inline ay::TLevels RandomLevels(std::mt19937& rng) {
  ay::TLevels levels;
  for (auto& c : levels.Channel) {
    for (int i = 0; i < ay::kLevelCount; ++i) {
      c.Left[i] = i < 8 ? 0 : static_cast<int32_t>(rng() % 5000);
      c.Right[i] = i < 8 ? 0 : static_cast<int32_t>(rng() % 5000);
    }
  }
  return levels;
}

inline void ExpectSameState(const ay::TSoundChip& a, const ay::TSoundChip& b, int trial) {
  using namespace ay;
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
