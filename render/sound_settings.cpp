#include "render/sound_settings.h"

#include <cmath>

#include "core/options.h"
#include "render/buffer_maker.h"
#include "render/child_win.h"
#include "render/vis_ring.h"

TSoundOptions SoundOptions;
int32_t SampleStep = 0;
int32_t TicksPerFrame = 0;
ay::TFilter Filter;
ay::TPans Pans;
bool SoundBusy = false;
int32_t PlaybackVolume = 0;

namespace {

constexpr int32_t kTickCycles = 8;
constexpr double kVisPerSecond = 100.0;

// Double-precision results rounded to nearest, ties to even.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

int32_t SampleStepFor(int32_t rate, int32_t clock) { return RoundEven((8192.0 / rate) * clock); }

// Runs a change between the window's pause and resume hooks, resuming even
// when the change throws.
template <class Change>
void UnderSettingsGuard(Change change) {
  PauseForSettingsChange();
  struct TResume {
    ~TResume() { ResumeAfterSettingsChange(false); }
  } resume;
  change();
}

}  // namespace

void SetSampleRate(int32_t rate) {
  if (SoundBusy || rate < kMinSampleRate || rate > kMaxSampleRate) return;
  SoundOptions.SampleRate = rate;
  VisRing.VisStep = RoundEven(rate / kVisPerSecond);
  ResizeVisRing(VisRing, rate);
  SampleStep = SampleStepFor(rate, SoundOptions.AYFrequency);
  SetupFilter(SoundOptions.FilterEnabled);
}

void SetAYFrequency(int32_t freq) {
  if (freq < kMinAYFrequency || freq > kMaxAYFrequency) return;
  UnderSettingsGuard([freq] {
    SoundOptions.AYFrequency = freq;
    SampleStep = SampleStepFor(SoundOptions.SampleRate, freq);
    PlaybackBufferMaker.Resampler.NextSampleTime = SampleStep;
    TicksPerFrame = RoundEven(freq / ((Options.InterruptFrequency / 1000.0) * 8.0));
    SetupFilter(SoundOptions.FilterEnabled);
  });
}

void SetInterruptFrequency(int32_t freq) {
  if (freq < kMinInterruptFrequency || freq > kMaxInterruptFrequency) return;
  UnderSettingsGuard([freq] {
    Options.InterruptFrequency = freq;
    // Halves go up here, not to the even neighbour.
    TicksPerFrame = static_cast<int32_t>(SoundOptions.AYFrequency / ((freq / 1000.0) * 8.0) + 0.5);
  });
}

void SetBitRate(int32_t bits) {
  if (SoundBusy) return;
  SoundOptions.BitsPerSample = bits;
  SelectSynthesizer(PlaybackBufferMaker);
  CalculateLevelTables(PlaybackBufferMaker);
}

void SetChannelCount(int32_t count) {
  if (SoundBusy) return;
  SoundOptions.ChannelCount = count;
  SelectSynthesizer(PlaybackBufferMaker);
  CalculateLevelTables(PlaybackBufferMaker);
}

void SetupFilter(bool enabled) {
  UnderSettingsGuard([enabled] {
    SoundOptions.FilterEnabled = enabled;
    ay::SetupFilter(enabled, SoundOptions.SampleRate, SoundOptions.AYFrequency, Filter);
    AllocFIRDelayLines(PlaybackBufferMaker);
  });
}

std::string SetChannelAllocation() {
  return ay::SetChannelAllocation(SoundOptions.ChannelAllocation, SoundOptions.ChipType, Pans);
}

void InitRenderSettings(ay::TChipTypes chip, int32_t rate, int32_t allocation) {
  SetInterruptFrequency(kDefaultInterruptFrequency);
  SetSampleRate(rate);
  SetAYFrequency(kDefaultAYFrequency);
  SoundOptions.BitsPerSample = 16;
  SoundOptions.ChannelCount = 2;
  SoundOptions.ChipType = chip;
  SoundOptions.ChannelAllocation = allocation;
  SetChannelAllocation();
  SetupFilter(true);
}
