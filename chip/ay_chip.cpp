#include "chip/ay_chip.h"

namespace ay {

namespace {

constexpr int32_t kEnvelopeAbove = 32;  // start of the decaying shapes
constexpr int32_t kEnvelopeBelow = -1;  // start of the attacking shapes
constexpr uint8_t kShapeCount = 16;

// The rule of each shape 0..15.
constexpr TEnvelopeRuleIndex kShapeRules[kShapeCount] = {
    kEnvelopeDecayHold,     kEnvelopeDecayHold,     kEnvelopeDecayHold,     kEnvelopeDecayHold,
    kEnvelopeAttackSilence, kEnvelopeAttackSilence, kEnvelopeAttackSilence, kEnvelopeAttackSilence,
    kEnvelopeFallingSaw,    kEnvelopeDecayHold,     kEnvelopeTriangleDown,  kEnvelopeDecayTop,
    kEnvelopeRisingSaw,     kEnvelopeAttackTop,     kEnvelopeTriangleUp,    kEnvelopeAttackSilence,
};

// Mixer bits: tone A, B, C in bits 0..2, noise A, B, C in bits 3..5.
constexpr int kMixerNoiseShift = 3;

}  // namespace

void StepEnvelope(TSoundChip& c) {
  const TEnvelopeMove& move = c.EnvelopeRunning ? c.EnvelopeStep->Running : c.EnvelopeStep->Stopped;
  if (move.Step == 0) return;
  // Wraps at 32 bits rather than overflowing: after a shape write of 16 or
  // more (possible only unmasked) a ramp may start beyond its end.
  auto position = static_cast<int32_t>(static_cast<uint32_t>(c.EnvelopePosition) + static_cast<uint32_t>(move.Step));
  if (move.Wraps) {
    position &= kEnvelopeTop;
  } else if (move.Below ? position < move.End : position == move.End) {
    c.EnvelopeRunning = move.RunningAfter;
    position = move.PositionAfter;
  }
  c.EnvelopePosition = position;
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
  if (shape < kShapeCount) chip.EnvelopeStep = &kEnvelopeRules[kShapeRules[shape]];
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

// The bits each register holds: tone high bytes 4, noise 5, mixer 6,
// amplitudes 5, envelope shape 4; the others the whole byte.
constexpr uint8_t kRegisterMask[kRegisterCount] = {
    0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F,  // tone A, B, C
    0x1F,                                // noise
    0x3F,                                // mixer
    0x1F, 0x1F, 0x1F,                    // amplitudes A, B, C
    0xFF, 0xFF,                          // envelope period
    0x0F,                                // envelope shape
};

// Stores the value; the mixer, the amplitudes and the shape go through
// their setters, which derive the chip's state from them.
void WriteRegister(TSoundChip& chip, int32_t reg, uint8_t value) {
  switch (reg) {
    case kRegMixer: SetMixer(chip, value); break;
    case kRegAmplitudeA: case kRegAmplitudeB: case kRegAmplitudeC: SetAmplitude(chip, reg - kRegAmplitudeA, value); break;
    case kRegEnvelopeShape: SetEnvelopeShape(chip, value); break;
    default: chip.Registers.Index[reg] = value; break;
  }
}

bool IsRegister(int32_t reg) { return reg >= 0 && reg < kRegisterCount; }

}  // namespace

void SetAYRegister(TSoundChip& chip, int32_t reg, uint8_t value) {
  if (IsRegister(reg)) WriteRegister(chip, reg, static_cast<uint8_t>(value & kRegisterMask[reg]));
}

void SetAYRegisterUnmasked(TSoundChip& chip, int32_t reg, uint8_t value) {
  if (IsRegister(reg)) WriteRegister(chip, reg, value);
}

}  // namespace ay
