// Low-pass filter of the tick stream: a Hamming-windowed sinc designed from
// the chip clock and the output rate (passband edge 9200 Hz, stopband edge at
// the output Nyquist frequency, or 22,050 Hz below 44,100 Hz output), with
// coefficients scaled by 2^24. The design also picks how output samples are
// taken: by linear interpolation or by averaging the ticks since the last
// sample. ApplyFIR is the filter in its plain ring-buffer form; fir_runs.h
// holds the form the synthesis uses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ay {

using TFilt_K = std::vector<int32_t>;

enum TFilterMode : int32_t {
  kFilterAverage = -1,          // no FIR, output by averaging
  kFilterFIRAverage = 0,        // FIR, then averaging
  kFilterFIRInterpolate = 1,    // FIR, then linear interpolation
};

constexpr int32_t kFIRScaleShift = 24;
constexpr int64_t kFIRScale = int64_t{1} << kFIRScaleShift;
constexpr double kFIRScaleInverse = 1.0 / static_cast<double>(kFIRScale);  // exact: a power of two

// A sum of values times coefficients, scaled back as ApplyFIR scales it.
inline int32_t FirScaled(int64_t acc) { return static_cast<int32_t>(acc / kFIRScale); }

struct TFilter {
  TFilterMode FilterMode = kFilterFIRInterpolate;
  TFilt_K FIRKernel;
  int32_t FIRLastIndex = 0;      // N - 1
  std::string FilterDescription;
};

// Designs the kernel for the rate and clock (the clock's tick rate must lie
// above the sample rate).
void BuildFIRKernel(int32_t sampleRate, int32_t ayFrequency, TFilter& filter);

// FIR when enabled and the tick rate lies above the sample rate, else the
// plain averager.
void SetupFilter(bool enabled, int32_t sampleRate, int32_t ayFrequency, TFilter& filter);

// Sizes and clears two delay lines for the filter in force.
void AllocFIRDelayLines(const TFilter& filter, TFilt_K& left, TFilt_K& right, int32_t& index);

// Pushes value into the ring at index and returns the filtered value; index
// ends one place forward around the ring.
int32_t ApplyFIR(const TFilter& filter, int32_t value, TFilt_K& delayLine, int32_t& index);

}  // namespace ay
