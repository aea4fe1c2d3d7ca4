#include "chip/ay_chip.h"

namespace ay {

namespace {

constexpr int32_t kEnvelopeAbove = 32;  // start of the decaying shapes
constexpr int32_t kEnvelopeBelow = -1;  // start of the attacking shapes
constexpr uint8_t kShapeCount = 16;

// Shapes 4-7 and 15: attack, then silence.
void EnvelopeAttackSilence(TSoundChip& c) {
  if (!c.EnvelopeRunning) return;
  if (++c.EnvelopePosition == kEnvelopeAbove) {
    c.EnvelopeRunning = false;
    c.EnvelopePosition = 0;
  }
}

// Shape 8: falling saw-tooth.
void EnvelopeFallingSaw(TSoundChip& c) { c.EnvelopePosition = (c.EnvelopePosition - 1) & kEnvelopeTop; }

// Shape 12: rising saw-tooth.
void EnvelopeRisingSaw(TSoundChip& c) { c.EnvelopePosition = (c.EnvelopePosition + 1) & kEnvelopeTop; }

// Shape 10: triangle starting downward; the flag is the direction.
void EnvelopeTriangleDown(TSoundChip& c) {
  if (c.EnvelopeRunning) {
    if (--c.EnvelopePosition < 0) {
      c.EnvelopeRunning = false;
      c.EnvelopePosition = 0;
    }
  } else if (++c.EnvelopePosition == kEnvelopeAbove) {
    c.EnvelopeRunning = true;
    c.EnvelopePosition = kEnvelopeTop;
  }
}

// Shape 11: decay, then hold the top.
void EnvelopeDecayTop(TSoundChip& c) {
  if (!c.EnvelopeRunning) return;
  if (--c.EnvelopePosition < 0) {
    c.EnvelopeRunning = false;
    c.EnvelopePosition = kEnvelopeTop;
  }
}

// Shape 13: attack, then hold the top.
void EnvelopeAttackTop(TSoundChip& c) {
  if (!c.EnvelopeRunning) return;
  if (++c.EnvelopePosition == kEnvelopeAbove) {
    c.EnvelopeRunning = false;
    c.EnvelopePosition = kEnvelopeTop;
  }
}

// Shape 14: triangle starting upward; the flag is the direction.
void EnvelopeTriangleUp(TSoundChip& c) {
  if (c.EnvelopeRunning) {
    if (++c.EnvelopePosition == kEnvelopeAbove) {
      c.EnvelopeRunning = false;
      c.EnvelopePosition = kEnvelopeTop;
    }
  } else if (--c.EnvelopePosition < 0) {
    c.EnvelopeRunning = true;
    c.EnvelopePosition = 0;
  }
}

constexpr TEnvelopeStep kShapeSteps[kShapeCount] = {
    EnvelopeDecayHold,     EnvelopeDecayHold,     EnvelopeDecayHold,    EnvelopeDecayHold,
    EnvelopeAttackSilence, EnvelopeAttackSilence, EnvelopeAttackSilence, EnvelopeAttackSilence,
    EnvelopeFallingSaw,    EnvelopeDecayHold,     EnvelopeTriangleDown, EnvelopeDecayTop,
    EnvelopeRisingSaw,     EnvelopeAttackTop,     EnvelopeTriangleUp,   EnvelopeAttackSilence,
};

// Mixer bits: tone A, B, C in bits 0..2, noise A, B, C in bits 3..5.
constexpr int kMixerNoiseShift = 3;

}  // namespace

void EnvelopeDecayHold(TSoundChip& c) {
  if (!c.EnvelopeRunning) return;
  if (--c.EnvelopePosition == 0) c.EnvelopeRunning = false;
}

namespace {

constexpr uint32_t kForever = 0xFFFFFFFFu;

// Ticks from now to the tick that flips the tone (1 = the next tick), for
// a counter c and period p; afterwards it flips every max(p, 1) ticks.
uint32_t TicksToToneFlip(uint32_t c, uint32_t p) { return c + 1 >= p ? 1 : p - c; }

// Ticks from now to the tick that steps the noise register: the first even
// count at or above twice the noise period.
uint32_t TicksToNoiseStep(uint32_t c, uint32_t noise) {
  uint32_t target = 2 * noise > c + 1 ? 2 * noise : c + 1;
  target += target & 1u;
  return target - c;
}

// Ticks from now to the tick that resets the envelope counter to 0; the
// step itself comes at the start of the tick after.
uint32_t TicksToEnvelopeReset(uint32_t c, uint32_t period) { return period > c ? period - c : 1; }

bool ChannelCanSound(const TSoundChip& chip, const TLevels& levels, int ch) {
  if (!chip.FixedAmplitude[ch]) return true;
  const int32_t index = LevelIndex(chip, ch);
  return levels.Channel[ch].Left[index] != 0 || levels.Channel[ch].Right[index] != 0;
}

}  // namespace

uint32_t QuietTicks(const TSoundChip& chip, const TLevels& levels) {
  uint32_t quiet = kForever;
  const auto bound = [&quiet](uint32_t q) { quiet = q < quiet ? q : quiet; };
  bool noiseHeard = false, envelopeHeard = false;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (!ChannelCanSound(chip, levels, ch)) continue;
    if (chip.ToneEnabled[ch]) bound(TicksToToneFlip(chip.ToneCounter[ch], chip.Registers.Tone(ch)) - 1);
    noiseHeard |= chip.NoiseEnabled[ch];
    envelopeHeard |= !chip.FixedAmplitude[ch];
  }
  if (noiseHeard) bound(TicksToNoiseStep(chip.NoiseCounter, chip.Registers.Noise()) - 1);
  if (envelopeHeard) {
    bound(chip.EnvelopeCounter == 0 ? 0 : TicksToEnvelopeReset(chip.EnvelopeCounter, chip.Registers.EnvelopePeriod()));
  }
  return quiet;
}

void SkipQuietTicks(TSoundChip& chip, uint32_t ticks) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const uint32_t period = chip.Registers.Tone(ch);
    const uint32_t first = TicksToToneFlip(chip.ToneCounter[ch], period);
    if (ticks < first) {
      chip.ToneCounter[ch] = static_cast<uint16_t>(chip.ToneCounter[ch] + ticks);
      continue;
    }
    const uint32_t every = period > 1 ? period : 1;
    const uint32_t after = ticks - first;
    chip.ToneOutput[ch] ^= static_cast<int32_t>((1 + after / every) & 1u);
    chip.ToneCounter[ch] = static_cast<uint16_t>(after % every);
  }
  for (uint32_t left = ticks; left > 0;) {
    const uint32_t step = TicksToNoiseStep(chip.NoiseCounter, chip.Registers.Noise());
    if (step > left) {
      chip.NoiseCounter = static_cast<uint16_t>(chip.NoiseCounter + left);
      break;
    }
    left -= step;
    chip.NoiseCounter = 0;
    chip.NoiseGenerator = NoiseStep(chip.NoiseGenerator);
  }
  // A shape that has come to rest steps without moving: only its counter
  // needs to advance.
  const bool resting = !chip.EnvelopeRunning &&
                       (chip.EnvelopeStep == EnvelopeDecayHold || chip.EnvelopeStep == EnvelopeAttackSilence ||
                        chip.EnvelopeStep == EnvelopeDecayTop || chip.EnvelopeStep == EnvelopeAttackTop);
  if (resting && ticks > 0) {
    const uint32_t period = chip.Registers.EnvelopePeriod();
    const uint32_t reset = TicksToEnvelopeReset(chip.EnvelopeCounter, period);
    if (ticks < reset) {
      chip.EnvelopeCounter += ticks;
    } else {
      chip.EnvelopeCounter = period > 1 ? (ticks - reset) % period : 0;
    }
    return;
  }
  for (uint32_t left = ticks; left > 0;) {
    if (chip.EnvelopeCounter == 0) chip.EnvelopeStep(chip);
    const uint32_t reset = TicksToEnvelopeReset(chip.EnvelopeCounter, chip.Registers.EnvelopePeriod());
    if (reset > left) {
      chip.EnvelopeCounter += left;
      break;
    }
    left -= reset;
    chip.EnvelopeCounter = 0;
  }
}

void SetMixer(TSoundChip& chip, uint8_t value) {
  chip.Registers.Index[kRegMixer] = value;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    chip.ToneEnabled[ch] = ((value >> ch) & 1) == 0;
    chip.NoiseEnabled[ch] = ((value >> (ch + kMixerNoiseShift)) & 1) == 0;
  }
}

void SetEnvelopeShape(TSoundChip& chip, uint8_t shape) {
  chip.EnvelopeCounter = 0;
  chip.EnvelopeRunning = true;
  chip.EnvelopePosition = (shape & kShapeAttackBit) ? kEnvelopeBelow : kEnvelopeAbove;
  chip.Registers.Index[kRegEnvelopeShape] = shape;
  if (shape < kShapeCount) chip.EnvelopeStep = kShapeSteps[shape];
}

void SetAmplitude(TSoundChip& chip, int ch, uint8_t value) {
  chip.Registers.Index[kRegAmplitudeA + ch] = value;
  chip.FixedAmplitude[ch] = (value & kAmplitudeEnvelopeBit) == 0;
}

void ResetAYChip(TSoundChip& chip) {
  for (int r = 0; r < kRegisterCount; ++r) chip.Registers.Index[r] = 0;
  SetEnvelopeShape(chip, 0);
  SetMixer(chip, 0);
  for (int ch = 0; ch < kChannelCount; ++ch) SetAmplitude(chip, ch, 0);
  ResetGenerators(chip);
}

void ResetGenerators(TSoundChip& chip) {
  chip.EnvelopeRunning = false;
  chip.EnvelopePosition = 0;
  chip.EnvelopeCounter = 0;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    chip.ToneCounter[ch] = 0;
    chip.ToneOutput[ch] = 0;
  }
  chip.NoiseCounter = 0;
  chip.NoiseGenerator = kNoiseReset;
}

namespace {

constexpr uint8_t kToneHighMask = 0x0F;
constexpr uint8_t kNoiseRegMask = 0x1F;
constexpr uint8_t kMixerRegMask = 0x3F;
constexpr uint8_t kAmplitudeRegMask = 0x1F;
constexpr uint8_t kShapeRegMask = 0x0F;

void WriteRegister(TSoundChip& chip, int32_t reg, uint8_t value, bool masked) {
  const auto mask = [masked, value](uint8_t m) { return masked ? static_cast<uint8_t>(value & m) : value; };
  switch (reg) {
    case kRegToneAHigh: case kRegToneBHigh: case kRegToneCHigh:
      chip.Registers.Index[reg] = mask(kToneHighMask);
      break;
    case kRegNoise: chip.Registers.Index[reg] = mask(kNoiseRegMask); break;
    case kRegMixer: SetMixer(chip, mask(kMixerRegMask)); break;
    case kRegAmplitudeA: case kRegAmplitudeB: case kRegAmplitudeC:
      SetAmplitude(chip, reg - kRegAmplitudeA, mask(kAmplitudeRegMask));
      break;
    case kRegEnvelopeShape: SetEnvelopeShape(chip, mask(kShapeRegMask)); break;
    default:
      if (reg >= 0 && reg < kRegisterCount) chip.Registers.Index[reg] = value;
      break;
  }
}

}  // namespace

void SetAYRegister(TSoundChip& chip, int32_t reg, uint8_t value) { WriteRegister(chip, reg, value, true); }

void SetAYRegisterUnmasked(TSoundChip& chip, int32_t reg, uint8_t value) {
  WriteRegister(chip, reg, value, false);
}

}  // namespace ay
