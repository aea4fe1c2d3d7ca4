// The renderer's sound settings and the values derived from them: ticks per
// output sample (16.16) and per frame, the filter in force and the channel
// pans. They belong to one buffer maker; each setter takes it, ignores a
// value outside its range and rebuilds what depends on the value in that
// buffer maker (its resampler, filter history, output format, levels and
// visualisation ring), so that renders with different settings can run side
// by side.
#pragma once
#include <cstdint>
#include <string>

#include "chip/amplitudes.h"
#include "chip/fir.h"
#include "chip/levels.h"
#include "core/options.h"

constexpr int32_t kDefaultAYFrequency = 1773400;
constexpr int32_t kDefaultSampleRate = 48000;
constexpr int32_t kMinSampleRate = 8000;
constexpr int32_t kMaxSampleRate = 299999;
constexpr int32_t kMinAYFrequency = 1000000;
constexpr int32_t kMaxAYFrequency = 3546800;
constexpr int32_t kMinInterruptFrequency = 1000;
constexpr int32_t kMaxInterruptFrequency = 2000000;

// The sound part of the renderer's options record, with its defaults.
struct TSoundOptions {
  int32_t InterruptFrequency = kDefaultInterruptFrequency;  // thousandths of a hertz
  int32_t AYFrequency = kDefaultAYFrequency;
  int32_t SampleRate = kDefaultSampleRate;
  int32_t BitsPerSample = 16;
  int32_t ChannelCount = 2;
  ay::TChipTypes ChipType = ay::YM_Chip;
  int32_t ChannelAllocation = ay::kAllocABC;
  bool FilterEnabled = true;
};

// One render's settings. The derived values are made by the setters (a
// buffer maker renders only after InitRenderSettings or the setters have
// been applied to it).
struct TSoundSettings {
  TSoundOptions Options;
  int32_t SampleStep = 0;     // 16.16 ticks per output sample
  int32_t TicksPerFrame = 0;
  ay::TFilter Filter;         // mode, kernel and description in force
  ay::TPans Pans;
  bool SoundBusy = false;     // never set here: rate, bits and channels stay changeable
  int32_t PlaybackVolume = 0; // interactive volume; never written here
};

struct TBufferMaker;

void SetSampleRate(TBufferMaker& bm, int32_t rate);
void SetAYFrequency(TBufferMaker& bm, int32_t freq);
void SetInterruptFrequency(TBufferMaker& bm, int32_t freq);  // thousandths of a hertz
void SetBitRate(TBufferMaker& bm, int32_t bits);
void SetChannelCount(TBufferMaker& bm, int32_t count);
void SetupFilter(TBufferMaker& bm, bool enabled);
// Pans from the allocation and chip of the options; answers the
// allocation's name.
std::string SetChannelAllocation(TBufferMaker& bm);

// The renderer's settings for one run, in the order they depend on each
// other: 50 Hz frames, the rate, the clock, 16-bit stereo, chip,
// allocation, then the filter.
void InitRenderSettings(TBufferMaker& bm, ay::TChipTypes chip, int32_t rate, int32_t allocation);
