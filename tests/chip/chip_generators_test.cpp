// Resetting a chip's generators alone keeps its registers and the flags the
// setters derived from them.
#include <gtest/gtest.h>

#include "chip/ay_chip.h"

TEST(ChipGenerators, ResetKeepsRegistersAndClearsTheGenerators) {
  ay::TSoundChip chip;
  ay::ResetAYChip(chip);
  ay::SetAYRegister(chip, ay::kRegToneALow, 3);
  // Mixer 0x38 disables noise on all three channels and leaves their tones on, and amplitude 0x10
  // puts B on the envelope.
  ay::SetAYRegister(chip, ay::kRegMixer, 0x38);
  ay::SetAYRegister(chip, ay::kRegAmplitudeB, 0x10);
  ay::SetAYRegister(chip, ay::kRegEnvelopeShape, 10);
  // Fifty ticks move the counters, the outputs and the envelope away from reset, so clearing them
  // can be seen.
  for (int i = 0; i < 50; ++i) ay::ChipTick(chip);
  const ay::TRegisterAY registers = chip.Registers;
  const auto step = chip.EnvelopeStep;

  // Only the generators are cleared: the registers, the envelope step rule and the mixer and
  // amplitude flags must stay as the setters left them.
  ay::ResetGenerators(chip);
  for (int r = 0; r < ay::kRegisterCount; ++r) EXPECT_EQ(chip.Registers.Index[r], registers.Index[r]) << r;
  EXPECT_EQ(chip.EnvelopeStep, step);
  EXPECT_TRUE(chip.ToneEnabled[0]);  // mixer 0x38: tone on, noise off
  EXPECT_FALSE(chip.NoiseEnabled[0]);
  EXPECT_FALSE(chip.FixedAmplitude[1]);
  EXPECT_FALSE(chip.EnvelopeRunning);
  EXPECT_EQ(chip.EnvelopePosition, 0);
  EXPECT_EQ(chip.EnvelopeCounter, 0u);
  EXPECT_EQ(chip.NoiseCounter, 0);
  EXPECT_EQ(chip.NoiseGenerator, ay::kNoiseReset);
  for (int ch = 0; ch < ay::kChannelCount; ++ch) {
    EXPECT_EQ(chip.ToneCounter[ch], 0) << ch;
    EXPECT_EQ(chip.ToneOutput[ch], 0) << ch;
  }
}
