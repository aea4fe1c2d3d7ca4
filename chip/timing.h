// Chip time against output time: one tick is eight cycles of the chip
// clock; the resampler counts ticks per output sample in 16.16 fixed point
// and the frame loops count ticks per frame. Values computed in double
// precision are rounded to nearest, ties to even.
#pragma once
#include <cmath>
#include <cstdint>

namespace ay {

constexpr int32_t kTickCycles = 8;
constexpr int32_t kTickTime = 65536;  // one tick in 16.16

// The largest sample step the resampler's 16.16 times serve: a window
// time and the next sample's time stay below two steps and a tick, within
// 32 bits (a sample at least every 16,383 ticks).
constexpr int32_t kMaxSampleStep = 16383 * kTickTime;

// Ticks per output sample in 16.16, unrounded: clock / 8 / rate x 65536.
// In double, as the step of a low rate outgrows 32 bits.
inline double ExactSampleStep(int32_t sampleRate, int32_t ayFrequency) {
  return (8192.0 / sampleRate) * ayFrequency;
}

// The sample step the resampler runs at: the exact one rounded.
inline int32_t SampleStepFor(int32_t sampleRate, int32_t ayFrequency) {
  return static_cast<int32_t>(std::nearbyint(ExactSampleStep(sampleRate, ayFrequency)));
}

// Ticks per frame at a frame rate given in thousandths of a hertz.
inline int32_t TicksPerFrameFor(int32_t ayFrequency, int32_t interruptFrequency) {
  return static_cast<int32_t>(std::nearbyint(ayFrequency / ((interruptFrequency / 1000.0) * kTickCycles)));
}

}  // namespace ay
