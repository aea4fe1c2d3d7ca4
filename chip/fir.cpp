/*
 * Designs the low-pass kernel from the output rate and the chip clock, chooses between
 * interpolating and averaging the output samples, sizes the delay lines and runs the plain
 * ring-buffer filter. SetupFilter picks either averaging alone or BuildFIRKernel.
 * AllocFIRDelayLines must follow it, so that the rings hold FIRLastIndex + 1 values before
 * ApplyFIR reads them.
 */
#include "chip/fir.h"

#include <cmath>
#include <cstdint>

#include "chip/timing.h"

namespace ay {

namespace {

constexpr long double kPassband = 9200.0L;
constexpr double kLowRateStopband = 22050.0;
constexpr int32_t kInterpolateFromRate = 44100;
constexpr int64_t kMaxClockTaps = 175000000;  // clock x taps: caps work per second
constexpr long double kPi = 3.141592653589793238462643383279502884L;

int32_t RoundEven(long double v) { return static_cast<int32_t>(std::llrint(v)); }

}  // namespace

void BuildFIRKernel(int32_t sampleRate, int32_t ayFrequency, TFilter& filter) {
  filter.FilterMode = kFilterFIRAverage;
  double fc = kLowRateStopband;
  // From 44,100 Hz up, the stopband edge is the output Nyquist frequency and samples are
  // interpolated; below that, the edge stays at 22,050 Hz and samples are averaged.
  if (sampleRate >= kInterpolateFromRate) {
    fc = sampleRate * 0.5;
    filter.FilterMode = kFilterFIRInterpolate;
  }
  const int32_t tickRate = ayFrequency / kTickCycles;
  // The transition width of a Hamming window is 3.3 / df taps.
  int32_t n = RoundEven(3.3L / (static_cast<long double>(fc) - kPassband) * tickRate);
  // When clock times taps passes the cap, n drops to cap / clock: a 1,750,000 Hz clock gives 100
  // taps, and the shorter kernel falls back to averaging.
  if (static_cast<int64_t>(ayFrequency) * n > kMaxClockTaps) {
    n = RoundEven(static_cast<double>(kMaxClockTaps) / ayFrequency);
    filter.FilterMode = kFilterFIRAverage;
  }
  // The cutoff in radians per tick lies midway between the passband and stopband edges; the centre
  // tap takes w, the limit of sin(wx)/x at zero.
  const double w = static_cast<double>(kPi * (static_cast<long double>(fc) + kPassband) / tickRate);
  const double m = (n - 1) * 0.5;
  std::vector<double> h(static_cast<size_t>(n));
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double x = i - m;
    if (x == 0) {
      h[i] = w;
    } else {
      const long double lx = x;
      h[i] = static_cast<double>((0.54L + 0.46L * std::cos(2 * kPi * lx / n)) *
                                 std::sin(static_cast<long double>(w) * lx) / lx);
    }
    sum = static_cast<double>(static_cast<long double>(sum) + h[i]);
  }
  filter.FIRKernel.assign(static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    // Dividing by the sum makes the coefficients add up to about 2^24, so a steady input comes
    // back nearly unchanged after FirScaled.
    filter.FIRKernel[i] = RoundEven(h[i] / sum * static_cast<double>(kFIRScale));
  }
  filter.FilterDescription = "FIR (" + std::to_string(n) + " pts)";
  if (filter.FilterMode == kFilterFIRAverage) filter.FilterDescription += " + Averager";
  filter.FIRLastIndex = n - 1;
}

void SetupFilter(bool enabled, int32_t sampleRate, int32_t ayFrequency, TFilter& filter) {
  if (enabled && ayFrequency / kTickCycles > sampleRate) {
    BuildFIRKernel(sampleRate, ayFrequency, filter);
    return;
  }
  filter.FilterMode = kFilterAverage;
  filter.FIRKernel.clear();
  filter.FilterDescription = "Averager";
}

void AllocFIRDelayLines(const TFilter& filter, TFilt_K& left, TFilt_K& right, int32_t& index) {
  if (filter.FilterMode == kFilterAverage) {
    left.clear();
    right.clear();
    return;
  }
  left.assign(static_cast<size_t>(filter.FIRLastIndex) + 1, 0);
  right.assign(static_cast<size_t>(filter.FIRLastIndex) + 1, 0);
  index = 0;
}

int32_t ApplyFIR(const TFilter& filter, int32_t value, TFilt_K& delayLine, int32_t& index) {
  delayLine[index] = value;
  int64_t acc = static_cast<int64_t>(value) * filter.FIRKernel[0];
  for (int32_t i = 1; i <= filter.FIRLastIndex; ++i) {
    // Walks back from the newest value through older ones. After N - 1 backward steps around a
    // ring of N, the index lands one place past the slot just written, which is the oldest value
    // and the next to be overwritten.
    index = index <= 0 ? filter.FIRLastIndex : index - 1;
    acc += static_cast<int64_t>(delayLine[index]) * filter.FIRKernel[i];
  }
  return FirScaled(acc);
}

}  // namespace ay
