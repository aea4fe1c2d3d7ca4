/*
 * Validates a sample rate and clock pair and sets up a voice for it. SetAYFrequency derives the
 * resampler step, the chip ticks per Z80 T-state and per frame, and the filter, so a mid-run clock
 * switch goes through it too. InitRenderer fixes the settings, calls SetAYFrequency, builds the
 * level tables, resets both chips, and allocates the sample buffer, in that order.
 */
#include "z80player/voice_setup.h"

#include <cmath>

#include "chip/resampler.h"
#include "chip/timing.h"
#include "runtime/run_error.h"

namespace chipvoice {
namespace {

constexpr int32_t kBeeperWeight = 146;

// The filter SetupFilter would install for the rate and clock.
ay::TFilter FilterFor(bool enabled, int32_t rate, int32_t freq) {
  ay::TFilter filter;
  ay::SetupFilter(enabled, rate, freq, filter);
  return filter;
}

}  // namespace

void CheckSettings(int32_t rate, int32_t clock) {
  const std::string pair = "sample rate " + std::to_string(rate) + " and chip clock " + std::to_string(clock);
  if (rate < 1 || rate > kMaxSampleRate)
    throw TRunError("sample rate " + std::to_string(rate) + " is outside 1.." + std::to_string(kMaxSampleRate));
  // The step is rounded as the synthesis would round it, so the range test below judges the value
  // actually used.
  const double step = std::nearbyint(ay::ExactSampleStep(rate, clock));
  if (step < 1) throw TRunError(pair + ": the clock is too slow for the rate");
  if (step > ay::kMaxSampleStep) throw TRunError(pair + ": the rate is too low for the clock");
  if (ay::TicksPerFrameFor(clock, kInterruptFrequency) < 1)
    throw TRunError("chip clock " + std::to_string(clock) + " makes no whole chip tick in a frame");
  const ay::TFilter filter = FilterFor(true, rate, clock);
  // An averaging filter needs no kernel. Any other mode with an empty kernel is refused.
  if (filter.FilterMode != ay::kFilterAverage && filter.FIRKernel.empty())
    throw TRunError(pair + " give a filter of no taps");
}

void SetAYFrequency(TVoiceSynth& v, int32_t freq) {
  v.AYClock = freq;
  v.Resampler.SampleStep = ay::SampleStepFor(v.SampleRate, freq);
  // Chip ticks per T-state in 32.32 fixed point: the clock ratio times 1/8 times 2^32. For
  // 1,773,400 Hz over 3,494,400 this is about 272.5 million.
  const double ticks = static_cast<double>(freq) / v.Z80Clock * 0.125 * 4294967296.0;
  v.TicksPerTState = static_cast<uint64_t>(std::nearbyint(ticks));
  // The sample schedule restarts one step ahead, and the filter history is cleared below because a
  // new filter has just replaced the old one.
  v.Resampler.NextSampleTime = v.Resampler.SampleStep;
  v.TicksPerFrame = ay::TicksPerFrameFor(freq, v.InterruptFrequency);
  v.Filter = FilterFor(v.FilterEnabled, v.SampleRate, freq);
  ay::ResetFilterHistory(v.Filter, v.Resampler);
}

void CalculateLevelTables(TVoiceSynth& v) {
  ay::TLevelSettings settings;
  settings.Chip = v.ChipType;
  settings.Stereo = true;
  settings.Factor = static_cast<double>(v.Preamp) / v.PreampScale * 2.0;
  settings.Headroom = v.BeeperHeadroom;
  ay::CalculateLevelTables(v.Pans, settings, v.Levels);
  const double divisor = ay::LevelDivisor(v.Pans, settings);
  const double full = ay::FullScale(settings);
  v.BeeperOnLevel =
      -static_cast<int32_t>(full * (v.BeeperAmplitude / divisor) * settings.Factor + 0.5);
}

void ResetAYChip(TVoiceSynth& v, int32_t index, bool clearRegisters) {
  TVoiceChip& chip = v.Chips[index];
  if (clearRegisters) {
    ay::ResetAYChip(chip.Chip);
    chip.SelectedRegister = 0;
  } else {
    ay::ResetGenerators(chip.Chip);
  }
  // The resampler is shared by both chips, so resetting either chip restarts it.
  v.Resampler.FrameTicks = 0;
  v.Resampler.TicksDone = 0;
  ay::ResetResampler(v.Resampler);
}

void InitRenderer(TVoiceSynth& v, const std::string& chip, int32_t rate, int32_t clock) {
  v.SampleRate = rate;
  v.Z80Clock = kZ80Clock;
  v.InterruptFrequency = kInterruptFrequency;
  v.ChipType = chip == "AY" ? ay::AY_Chip : ay::YM_Chip;
  v.Preamp = 127;
  v.BeeperAmplitude = kBeeperWeight;
  v.BeeperHeadroom = kBeeperWeight;
  // A 255/13, B 170/170, C 13/255 whatever the chip: the YM's ABC placement.
  ay::SetChannelAllocation(ay::kAllocABC, ay::YM_Chip, v.Pans);
  v.FilterEnabled = true;
  SetAYFrequency(v, clock);
  CalculateLevelTables(v);
  ResetAYChip(v, 0, true);
  ResetAYChip(v, 1, true);
  // RenderRegisterDumps sets this again for two files.
  v.TwoChips = false;
  v.Resampler.BufferLength = kBufferLength;
  // Allocated only on the first call. A repeated InitRenderer reuses the buffer.
  if (!v.SampleBuffer)
    v.SampleBuffer.reset(new uint8_t[static_cast<size_t>(kBytesPerSample) * kBufferLength]);
  v.Resampler.SamplesMade = 0;
  v.Resampler.FrameInterrupted = false;
  v.BeeperLevel = 0;
  v.LastTState = 0;
}

}  // namespace chipvoice
