#include "chip/chip_events.h"

namespace ay {

namespace {

constexpr uint32_t kNoiseBitsBelowOutput = 0xFFFF;  // bits 15..0: the next 16 outputs

constexpr uint64_t kEnvelopeCycle = 64;   // steps of a whole triangle

uint64_t AtLeastOne(uint32_t period) { return period > 1 ? period : 1; }

// The noise output after j steps is bit 16 - j of the register now (j = 1
// to 16): the first step whose output differs follows from the highest bit
// below the output that differs from it. With none, the run looks again
// after 16 steps.
void FindNoiseChange(TChipEvents& e) {
  const uint32_t seed = e.Chip->NoiseGenerator;
  const uint32_t output = (seed >> kNoiseOutputBit) & 1u;
  const uint32_t differ = (seed ^ (0u - output)) & kNoiseBitsBelowOutput;
  const uint32_t steps = differ == 0 ? 16 : 16 - (31 - static_cast<uint32_t>(__builtin_clz(differ)));
  e.NoiseStepsToChange = steps;
  e.NoiseChange = e.Next[kGeneratorNoise] + (steps - 1) * e.Every[kGeneratorNoise];
}

void FindNextEvent(TChipEvents& e) {
  uint64_t next = e.Heard[kGeneratorNoise] ? e.NoiseChange : kNoEvent;
  for (int g = kGeneratorToneA; g < kGeneratorToneA + kChannelCount; ++g) {
    if (e.Heard[g] && e.Next[g] < next) next = e.Next[g];
  }
  if (e.Heard[kGeneratorEnvelope] && e.Next[kGeneratorEnvelope] < next) next = e.Next[kGeneratorEnvelope];
  e.NextEvent = next;
}

void Mix(TChipEvents& e) {
  int32_t left = 0, right = 0;
  MixStereo(*e.Chip, left, right, *e.Levels);
  e.Left = left;
  e.Right = right;
}

// Noise steps up to and including `tick`.
void StepNoiseTo(TChipEvents& e, uint64_t tick) {
  uint64_t& next = e.Next[kGeneratorNoise];
  if (next > tick) return;
  const uint64_t steps = (tick - next) / e.Every[kGeneratorNoise] + 1;
  e.Chip->NoiseGenerator = NoiseSteps(e.Chip->NoiseGenerator, steps);
  next += steps * e.Every[kGeneratorNoise];
}

// Envelope steps up to and including `tick`; once the shape rests, only
// the counter moves. The repeating shapes (saw-tooth and triangle) come
// back to the same position and flag after 64 steps.
void StepEnvelopeTo(TChipEvents& e, uint64_t tick) {
  uint64_t& next = e.Next[kGeneratorEnvelope];
  const uint64_t every = e.Every[kGeneratorEnvelope];
  TSoundChip& chip = *e.Chip;
  const bool repeats = chip.EnvelopeStep->Stopped.Step != 0;
  const bool inRange = chip.EnvelopePosition >= 0 && chip.EnvelopePosition <= kEnvelopeTop;
  if (next <= tick && repeats && inRange) {
    const uint64_t cycles = ((tick - next) / every + 1) / kEnvelopeCycle;
    next += cycles * kEnvelopeCycle * every;
  }
  while (next <= tick && !EnvelopeResting(chip)) {
    StepEnvelope(chip);
    next += every;
  }
  if (next <= tick) next += ((tick - next) / every + 1) * every;
}

}  // namespace

void StartChipEvents(TChipEvents& e, TSoundChip& chip, const TLevels& levels) {
  e.Chip = &chip;
  e.Levels = &levels;
  bool noiseHeard = false, envelopeHeard = false;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const uint32_t period = chip.Registers.Tone(ch);
    e.Every[ch] = AtLeastOne(period);
    e.Next[ch] = TicksToToneFlip(chip.ToneCounter[ch], period);
    const bool sounds = ChannelCanSound(chip, levels, ch);
    e.Heard[ch] = sounds && chip.ToneEnabled[ch];
    noiseHeard |= sounds && chip.NoiseEnabled[ch];
    envelopeHeard |= !chip.FixedAmplitude[ch];
  }
  const uint32_t noise = chip.Registers.Noise();
  e.Every[kGeneratorNoise] = 2 * AtLeastOne(noise);
  e.Next[kGeneratorNoise] = TicksToNoiseStep(chip.NoiseCounter, noise);
  e.NoiseCounterAtStart = chip.NoiseCounter;
  e.NoiseFirst = e.Next[kGeneratorNoise];
  e.Heard[kGeneratorNoise] = noiseHeard;
  e.NoiseChange = kNoEvent;
  if (noiseHeard) FindNoiseChange(e);
  const uint32_t envelope = chip.Registers.EnvelopePeriod();
  e.Every[kGeneratorEnvelope] = AtLeastOne(envelope);
  e.Next[kGeneratorEnvelope] = TicksToEnvelopeStep(chip.EnvelopeCounter, envelope);
  e.Heard[kGeneratorEnvelope] = envelopeHeard && !EnvelopeResting(chip);
  Mix(e);
  FindNextEvent(e);
}

void ApplyChipEvents(TChipEvents& e, uint64_t tick) {
  TSoundChip& chip = *e.Chip;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (e.Heard[ch] && e.Next[ch] == tick) {
      chip.ToneOutput[ch] ^= 1;
      e.Next[ch] += e.Every[ch];
    }
  }
  if (e.Heard[kGeneratorNoise] && e.NoiseChange == tick) {
    chip.NoiseGenerator = NoiseSteps(chip.NoiseGenerator, e.NoiseStepsToChange);
    e.Next[kGeneratorNoise] += e.NoiseStepsToChange * e.Every[kGeneratorNoise];
    FindNoiseChange(e);
  }
  if (e.Heard[kGeneratorEnvelope] && e.Next[kGeneratorEnvelope] == tick) {
    StepEnvelope(chip);
    e.Next[kGeneratorEnvelope] += e.Every[kGeneratorEnvelope];
    e.Heard[kGeneratorEnvelope] = !EnvelopeResting(chip);
  }
  Mix(e);
  FindNextEvent(e);
}

void FinishChipEvents(TChipEvents& e, uint64_t ticks) {
  if (ticks == 0) return;
  TSoundChip& chip = *e.Chip;
  // A counter is the ticks since its generator's last step; before the
  // run's first step of the noise register it is the count it started from.
  for (int ch = 0; ch < kChannelCount; ++ch) {
    uint64_t& next = e.Next[ch];
    if (next <= ticks) {
      const uint64_t flips = (ticks - next) / e.Every[ch] + 1;
      chip.ToneOutput[ch] ^= static_cast<int32_t>(flips & 1u);
      next += flips * e.Every[ch];
    }
    chip.ToneCounter[ch] = static_cast<uint16_t>(e.Every[ch] - (next - ticks));
  }
  StepNoiseTo(e, ticks);
  const uint64_t noiseNext = e.Next[kGeneratorNoise];
  const uint64_t noiseBase =
      noiseNext == e.NoiseFirst ? e.NoiseCounterAtStart + e.NoiseFirst : e.Every[kGeneratorNoise];
  chip.NoiseCounter = static_cast<uint16_t>(noiseBase - (noiseNext - ticks));
  StepEnvelopeTo(e, ticks);
  // The counter wraps to 0 on the tick before each step.
  const uint64_t every = e.Every[kGeneratorEnvelope];
  chip.EnvelopeCounter = static_cast<uint32_t>((every + 1 - (e.Next[kGeneratorEnvelope] - ticks)) % every);
}

}  // namespace ay
