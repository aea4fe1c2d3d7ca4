// The renderer's sound settings and the values derived from them: ticks per
// output sample (16.16) and per frame, the filter in force and the channel
// pans. Each setter ignores a value outside its range and rebuilds what
// depends on it; the interactive buffer maker is kept in step as well.
#pragma once
#include <cstdint>
#include <string>

#include "chip/amplitudes.h"
#include "chip/fir.h"
#include "chip/levels.h"

constexpr int32_t kDefaultAYFrequency = 1773400;
constexpr int32_t kDefaultSampleRate = 48000;
constexpr int32_t kMinSampleRate = 8000;
constexpr int32_t kMaxSampleRate = 299999;
constexpr int32_t kMinAYFrequency = 1000000;
constexpr int32_t kMaxAYFrequency = 3546800;
constexpr int32_t kMinInterruptFrequency = 1000;
constexpr int32_t kMaxInterruptFrequency = 2000000;

// The sound part of the renderer's options record (the frame rate is the
// core's Options.InterruptFrequency).
struct TSoundOptions {
  int32_t AYFrequency = kDefaultAYFrequency;
  int32_t SampleRate = kDefaultSampleRate;
  int32_t BitsPerSample = 16;
  int32_t ChannelCount = 2;
  ay::TChipTypes ChipType = ay::YM_Chip;
  int32_t ChannelAllocation = ay::kAllocABC;
  bool FilterEnabled = true;
};

extern TSoundOptions SoundOptions;
extern int32_t SampleStep;       // 16.16 ticks per output sample
extern int32_t TicksPerFrame;
extern ay::TFilter Filter;       // mode, kernel and description in force
extern ay::TPans Pans;
extern bool SoundBusy;           // never set here: rate, bits and channels stay changeable
extern int32_t PlaybackVolume;   // interactive volume; never written here

void SetSampleRate(int32_t rate);
void SetAYFrequency(int32_t freq);
void SetInterruptFrequency(int32_t freq);   // thousandths of a hertz
void SetBitRate(int32_t bits);
void SetChannelCount(int32_t count);
void SetupFilter(bool enabled);
// Pans from SoundOptions' allocation and chip; answers the allocation's name.
std::string SetChannelAllocation();

// The renderer's settings for one run, in the order they depend on each
// other: 50 Hz frames, the rate, the clock, 16-bit stereo, chip,
// allocation, then the filter.
void InitRenderSettings(ay::TChipTypes chip, int32_t rate, int32_t allocation);
