// One AY-3-8910 / YM2149 sound chip at the level of its generators: three
// square-wave tone generators, a 17-bit noise shift register, the envelope
// generator with its eight step rules, and the per-channel mixer gates and
// amplitude control. One tick is eight cycles of the chip clock. The output
// is not a voltage: each tick the mixer adds a pre-computed level per
// sounding channel (levels.h). Left out: the I/O ports, the register
// read-back and any analogue behaviour.
//
// State is a plain struct; a caller holds as many chips as it needs and
// calls ChipTick then MixStereo (or MixMono) once per tick and chip.
#pragma once
#include <cstdint>

#include "chip/ay_registers.h"
#include "chip/levels.h"

namespace ay {

enum ChannelIndex : int { kChannelA = 0, kChannelB = 1, kChannelC = 2 };
constexpr int kChannelCount = 3;

constexpr uint32_t kNoiseReset = 0xFFFF;
constexpr uint32_t kNoiseMask = 0x1FFFF;
constexpr int kNoiseOutputBit = 16;
constexpr uint8_t kAmplitudeEnvelopeBit = 0x10;
constexpr uint8_t kShapeAttackBit = 0x04;
constexpr int32_t kEnvelopeTop = 31;

// How one envelope step moves the position: Step is added (0: the position
// holds). A saw-tooth wraps around 0..31; otherwise the ramp ends when the
// position reaches End, or falls below it when Below is set, and the flag
// and the position then become RunningAfter and PositionAfter.
struct TEnvelopeMove {
  int8_t Step = 0;
  bool Wraps = false;
  bool Below = false;
  int8_t End = 0;
  bool RunningAfter = false;
  int8_t PositionAfter = 0;
};

// The step rule of a group of shapes: its move while EnvelopeRunning is set
// and while it is clear. For the one-shot shapes the flag means "still
// moving", for the triangles it is the direction.
struct TEnvelopeRule {
  TEnvelopeMove Running;
  TEnvelopeMove Stopped;
};

enum TEnvelopeRuleIndex : int {
  kEnvelopeDecayHold,      // shapes 0-3 and 9: decay, then hold 0
  kEnvelopeAttackSilence,  // 4-7 and 15: attack, then hold 0
  kEnvelopeFallingSaw,     // 8
  kEnvelopeTriangleDown,   // 10
  kEnvelopeDecayTop,       // 11: decay, then hold 31
  kEnvelopeRisingSaw,      // 12
  kEnvelopeAttackTop,      // 13: attack, then hold 31
  kEnvelopeTriangleUp,     // 14
  kEnvelopeRuleCount,
};

// A decaying shape starts at 32, an attacking one at -1 (SetEnvelopeShape);
// a move of step 0 holds the position.
inline constexpr TEnvelopeRule kEnvelopeRules[kEnvelopeRuleCount] = {
    // decay hold: reaches 0, stays
    {.Running = {.Step = -1, .End = 0, .RunningAfter = false, .PositionAfter = 0}, .Stopped = {}},
    // attack silence: 32 drops to 0
    {.Running = {.Step = +1, .End = 32, .RunningAfter = false, .PositionAfter = 0}, .Stopped = {}},
    // falling saw
    {.Running = {.Step = -1, .Wraps = true}, .Stopped = {.Step = -1, .Wraps = true}},
    // triangle down: below 0 turns up, 32 turns down at 31
    {.Running = {.Step = -1, .Below = true, .End = 0, .RunningAfter = false, .PositionAfter = 0},
     .Stopped = {.Step = +1, .End = 32, .RunningAfter = true, .PositionAfter = 31}},
    // decay top: below 0 jumps to 31
    {.Running = {.Step = -1, .Below = true, .End = 0, .RunningAfter = false, .PositionAfter = 31}, .Stopped = {}},
    // rising saw
    {.Running = {.Step = +1, .Wraps = true}, .Stopped = {.Step = +1, .Wraps = true}},
    // attack top: holds 31
    {.Running = {.Step = +1, .End = 32, .RunningAfter = false, .PositionAfter = 31}, .Stopped = {}},
    // triangle up: 32 turns down at 31, below 0 turns up at 0
    {.Running = {.Step = +1, .End = 32, .RunningAfter = false, .PositionAfter = 31},
     .Stopped = {.Step = -1, .Below = true, .End = 0, .RunningAfter = true, .PositionAfter = 0}},
};

struct TSoundChip {
  TRegisterAY Registers;
  bool EnvelopeRunning = false;
  int32_t EnvelopePosition = 0;            // 0..31; -1 or 32 only right after a shape write
  uint16_t ToneCounter[kChannelCount] = {};
  uint16_t NoiseCounter = 0;
  uint32_t EnvelopeCounter = 0;
  int32_t ToneOutput[kChannelCount] = {};  // 0 or 1
  uint32_t NoiseGenerator = kNoiseReset;   // bits 0..16
  const TEnvelopeRule* EnvelopeStep = &kEnvelopeRules[kEnvelopeDecayHold];  // the current shape's rule
  bool ToneEnabled[kChannelCount] = {};
  bool NoiseEnabled[kChannelCount] = {};
  bool FixedAmplitude[kChannelCount] = {};
};

// One envelope step by the current shape's rule.
void StepEnvelope(TSoundChip& chip);

// A shape that has come to rest: its steps no longer move the position.
inline bool EnvelopeResting(const TSoundChip& chip) {
  return !chip.EnvelopeRunning && chip.EnvelopeStep->Stopped.Step == 0;
}

inline uint32_t NoiseStep(uint32_t seed) {
  return (((seed << 1) | 1u) ^ ((seed >> 13) & 1u) ^ (seed >> 16)) & kNoiseMask;
}

// The register after `count` steps. Up to 14 steps are taken at once: the
// bit fed back by each of them (1 xor bit 13 xor bit 16 at its time) is
// still a bit of the register as it was before the first.
inline uint32_t NoiseSteps(uint32_t seed, uint64_t count) {
  constexpr uint32_t kMostAtOnce = 14;
  for (; count > 0;) {
    const auto steps = static_cast<uint32_t>(count < kMostAtOnce ? count : kMostAtOnce);
    const uint32_t feedback = ~(seed ^ (seed >> 3));
    seed = ((seed << steps) | ((feedback >> (kMostAtOnce - steps)) & ((1u << steps) - 1))) & kNoiseMask;
    count -= steps;
  }
  return seed;
}

// Advances the chip by one tick. Answers whether a generator moved (a tone
// flipped, the noise register or the envelope stepped): only then can the
// mixed output differ from the previous tick's.
inline bool ChipTick(TSoundChip& chip) {
  bool moved = false;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const auto count = static_cast<uint16_t>(chip.ToneCounter[ch] + 1);
    const bool flip = count >= chip.Registers.Tone(ch);
    chip.ToneCounter[ch] = flip ? 0 : count;
    chip.ToneOutput[ch] ^= static_cast<int32_t>(flip);
    moved |= flip;
  }
  chip.NoiseCounter = static_cast<uint16_t>(chip.NoiseCounter + 1);
  if ((chip.NoiseCounter & 1u) == 0 && chip.NoiseCounter >= 2u * chip.Registers.Noise()) {
    chip.NoiseCounter = 0;
    chip.NoiseGenerator = NoiseStep(chip.NoiseGenerator);
    moved = true;
  }
  if (chip.EnvelopeCounter == 0) {
    StepEnvelope(chip);
    moved = true;
  }
  ++chip.EnvelopeCounter;
  if (chip.EnvelopeCounter >= chip.Registers.EnvelopePeriod()) chip.EnvelopeCounter = 0;
  return moved;
}

// Level index of a channel: its fixed amplitude N as 2N + 1, or the envelope.
inline int32_t LevelIndex(const TSoundChip& chip, int ch) {
  // The masks change nothing for the values the chip holds when it is mixed
  // (position 0..31 after a tick, amplitude 0..15); they keep the index
  // inside the tables whatever was written.
  if (!chip.FixedAmplitude[ch]) return chip.EnvelopePosition & kEnvelopeTop;
  return (2 * chip.Registers.Amplitude(ch) + 1) & kEnvelopeTop;
}

// 1 when the channel's tone and noise gates are both open: a disabled
// generator holds its gate open.
inline int32_t ChannelGate(const TSoundChip& chip, int ch) {
  const int32_t tone = chip.ToneOutput[ch] | static_cast<int32_t>(!chip.ToneEnabled[ch]);
  const int32_t noise = static_cast<int32_t>(chip.NoiseGenerator >> kNoiseOutputBit) |
                        static_cast<int32_t>(!chip.NoiseEnabled[ch]);
  return tone & noise;
}

// A closed gate adds nothing; the look-ups are masked rather than skipped,
// since the gates flip too irregularly to branch on.
inline void MixStereo(const TSoundChip& chip, int32_t& left, int32_t& right, const TLevels& levels) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const int32_t open = -ChannelGate(chip, ch);
    const int32_t index = LevelIndex(chip, ch);
    left += levels.Channel[ch].Left[index] & open;
    right += levels.Channel[ch].Right[index] & open;
  }
}

inline void MixMono(const TSoundChip& chip, int32_t& sum, const TLevels& levels) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    sum += levels.Channel[ch].Left[LevelIndex(chip, ch)] & -ChannelGate(chip, ch);
  }
}

// Ticks from now to the tick that flips the tone (1 = the next tick), for
// a counter c and period p; afterwards it flips every max(p, 1) ticks.
inline uint32_t TicksToToneFlip(uint32_t c, uint32_t p) { return c + 1 >= p ? 1 : p - c; }

// Ticks from now to the tick that steps the noise register: the first even
// count at or above twice the noise period; afterwards every 2 max(N, 1).
inline uint32_t TicksToNoiseStep(uint32_t c, uint32_t noise) {
  uint32_t target = 2 * noise > c + 1 ? 2 * noise : c + 1;
  target += target & 1u;
  return target - c;
}

// Ticks from now to the tick that resets the envelope counter to 0; the
// step itself comes at the start of the tick after.
inline uint32_t TicksToEnvelopeReset(uint32_t c, uint32_t period) { return period > c ? period - c : 1; }

// Ticks from now to the tick that steps the envelope (1 = the next tick);
// afterwards it steps every max(E, 1) ticks.
inline uint32_t TicksToEnvelopeStep(uint32_t c, uint32_t period) {
  return c == 0 ? 1 : TicksToEnvelopeReset(c, period) + 1;
}

// A channel that can be heard: it follows the envelope, or its fixed level
// is not 0 on both sides.
inline bool ChannelCanSound(const TSoundChip& chip, const TLevels& levels, int ch) {
  if (!chip.FixedAmplitude[ch]) return true;
  const int32_t index = LevelIndex(chip, ch);
  return levels.Channel[ch].Left[index] != 0 || levels.Channel[ch].Right[index] != 0;
}

void SetMixer(TSoundChip& chip, uint8_t value);
void SetEnvelopeShape(TSoundChip& chip, uint8_t shape);
void SetAmplitude(TSoundChip& chip, int ch, uint8_t value);
inline void SetAmplitudeA(TSoundChip& chip, uint8_t v) { SetAmplitude(chip, kChannelA, v); }
inline void SetAmplitudeB(TSoundChip& chip, uint8_t v) { SetAmplitude(chip, kChannelB, v); }
inline void SetAmplitudeC(TSoundChip& chip, uint8_t v) { SetAmplitude(chip, kChannelC, v); }

// Clears the registers and the generators: tone and noise enabled on every
// channel, fixed amplitude 0, noise register 0xFFFF, envelope idle.
void ResetAYChip(TSoundChip& chip);

// The generators alone: envelope idle at position 0, every counter 0, tone
// outputs 0, noise register 0xFFFF. Registers and the flags derived from
// them stay.
void ResetGenerators(TSoundChip& chip);

// One register write with the chip's bit widths (tone high bytes 4 bits,
// noise 5, mixer 6, amplitudes 5, shape 4); registers outside 0..13 are
// ignored. The unmasked form stores the value as given.
void SetAYRegister(TSoundChip& chip, int32_t reg, uint8_t value);
void SetAYRegisterUnmasked(TSoundChip& chip, int32_t reg, uint8_t value);

}  // namespace ay
