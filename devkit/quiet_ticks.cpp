/*
 * Answers how many coming ticks leave a chip's mixed output unchanged and advances the chip by
 * such a span without ticking it. QuietTicks takes the smallest count, over the audible
 * generators, of ticks before one of them moves. SkipQuietTicks then moves each tone counter by
 * arithmetic, the noise generator step by step, and the envelope by its counter alone when resting
 * or step by step otherwise.
 */
#include "devkit/quiet_ticks.h"

namespace ay {

namespace {

// Answered when no audible generator bounds the skip.
constexpr uint32_t kForever = 0xFFFFFFFFu;

}  // namespace

uint32_t QuietTicks(const TSoundChip& chip, const TLevels& levels) {
  uint32_t quiet = kForever;
  const auto bound = [&quiet](uint32_t q) { quiet = q < quiet ? q : quiet; };
  bool noiseHeard = false, envelopeHeard = false;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    if (!ChannelCanSound(chip, levels, ch)) continue;
    // The flip tick itself changes the output, so only the ticks before it are quiet: a flip 3
    // ticks away gives 2.
    if (chip.ToneEnabled[ch]) bound(TicksToToneFlip(chip.ToneCounter[ch], chip.Registers.Tone(ch)) - 1);
    noiseHeard |= chip.NoiseEnabled[ch];
    envelopeHeard |= !chip.FixedAmplitude[ch];
  }
  if (noiseHeard) bound(TicksToNoiseStep(chip.NoiseCounter, chip.Registers.Noise()) - 1);
  if (envelopeHeard) {
    // A counter at 0 means an envelope step is due on the next tick, so nothing is quiet.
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
    // A period of 0 flips like a period of 1.
    const uint32_t every = period > 1 ? period : 1;
    const uint32_t after = ticks - first;
    // The flips number 1 + after / every, and only their parity matters: first 2, period 3, ticks
    // 8 gives after 6 and 3 flips, so the output toggles and the counter ends at 0.
    chip.ToneOutput[ch] ^= static_cast<int32_t>((1 + after / every) & 1u);
    chip.ToneCounter[ch] = static_cast<uint16_t>(after % every);
  }
  // Each noise step changes the generator, so every step is taken in turn.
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
  if (EnvelopeResting(chip) && ticks > 0) {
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
    // A counter at 0 at the start of a span means a step is due before counting on.
    if (chip.EnvelopeCounter == 0) StepEnvelope(chip);
    const uint32_t reset = TicksToEnvelopeReset(chip.EnvelopeCounter, chip.Registers.EnvelopePeriod());
    if (reset > left) {
      chip.EnvelopeCounter += left;
      break;
    }
    left -= reset;
    chip.EnvelopeCounter = 0;
  }
}

}  // namespace ay
