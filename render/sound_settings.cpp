/*
 * Setters that keep one buffer maker's derived values consistent. Each setter checks its range,
 * stores the option and recomputes what depends on it. Clock, frame-rate and filter changes run
 * between the window's pause and resume hooks. The rate and the clock both feed SampleStep and the
 * filter, so a setter that changes either ends with SetupFilter, which reallocates the FIR delay
 * lines.
 */
#include "render/sound_settings.h"

#include <cmath>

#include "chip/timing.h"
#include "render/buffer_maker.h"
#include "render/child_win.h"
#include "render/vis_ring.h"

namespace {

// One visualisation record per 10 ms: at 48000 Hz, VisStep is 480 samples.
constexpr double kVisPerSecond = 100.0;

// Double-precision results rounded to nearest, ties to even.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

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

void SetSampleRate(TBufferMaker& bm, int32_t rate) {
  TSoundSettings& s = bm.Settings;
  // A busy state, or a rate outside 8000..299999, leaves every derived value as it was.
  if (s.SoundBusy || rate < kMinSampleRate || rate > kMaxSampleRate) return;
  s.Options.SampleRate = rate;
  // VisStep is set before the resize, because ResizeVisRing sizes nothing while VisStep is not
  // positive.
  bm.VisRing.VisStep = RoundEven(rate / kVisPerSecond);
  ResizeVisRing(bm.VisRing, rate);
  s.SampleStep = ay::SampleStepFor(rate, s.Options.AYFrequency);
  SetupFilter(bm, s.Options.FilterEnabled);
}

void SetAYFrequency(TBufferMaker& bm, int32_t freq) {
  if (freq < kMinAYFrequency || freq > kMaxAYFrequency) return;
  UnderSettingsGuard([&bm, freq] {
    TSoundSettings& s = bm.Settings;
    s.Options.AYFrequency = freq;
    s.SampleStep = ay::SampleStepFor(s.Options.SampleRate, freq);
    // The pending sample is rescheduled one new step ahead, because the old step was derived from
    // the previous clock.
    bm.Resampler.NextSampleTime = s.SampleStep;
    s.TicksPerFrame = ay::TicksPerFrameFor(freq, s.Options.InterruptFrequency);
    SetupFilter(bm, s.Options.FilterEnabled);
  });
}

void SetInterruptFrequency(TBufferMaker& bm, int32_t freq) {
  if (freq < kMinInterruptFrequency || freq > kMaxInterruptFrequency) return;
  UnderSettingsGuard([&bm, freq] {
    TSoundSettings& s = bm.Settings;
    s.Options.InterruptFrequency = freq;
    // Halves go up here, not to the even neighbour.
    s.TicksPerFrame = static_cast<int32_t>(s.Options.AYFrequency / ((freq / 1000.0) * ay::kTickCycles) + 0.5);
  });
}

void SetBitRate(TBufferMaker& bm, int32_t bits) {
  if (bm.Settings.SoundBusy) return;
  bm.Settings.Options.BitsPerSample = bits;
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
}

void SetChannelCount(TBufferMaker& bm, int32_t count) {
  if (bm.Settings.SoundBusy) return;
  bm.Settings.Options.ChannelCount = count;
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
}

void SetupFilter(TBufferMaker& bm, bool enabled) {
  UnderSettingsGuard([&bm, enabled] {
    TSoundSettings& s = bm.Settings;
    s.Options.FilterEnabled = enabled;
    ay::SetupFilter(enabled, s.Options.SampleRate, s.Options.AYFrequency, s.Filter);
    AllocFIRDelayLines(bm);
  });
}

std::string SetChannelAllocation(TBufferMaker& bm) {
  const TSoundOptions& o = bm.Settings.Options;
  return ay::SetChannelAllocation(o.ChannelAllocation, o.ChipType, bm.Settings.Pans);
}

void InitRenderSettings(TBufferMaker& bm, ay::TChipTypes chip, int32_t rate, int32_t allocation) {
  // SetSampleRate runs before SetAYFrequency, so the clock's SampleStep, resampler start and
  // filter use the new rate. The filter is set last, after chip and allocation are stored.
  SetInterruptFrequency(bm, kDefaultInterruptFrequency);
  SetSampleRate(bm, rate);
  SetAYFrequency(bm, kDefaultAYFrequency);
  TSoundOptions& o = bm.Settings.Options;
  o.BitsPerSample = 16;
  o.ChannelCount = 2;
  o.ChipType = chip;
  o.ChannelAllocation = allocation;
  // The returned allocation name is dropped; only the pans it stores are used here.
  SetChannelAllocation(bm);
  SetupFilter(bm, true);
}
