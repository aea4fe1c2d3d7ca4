// Turns a stream of chip ticks into output samples at the output rate. The
// caller supplies a tick source (ticks its chips and adds their channel
// levels into a left and a right value); this loop filters the tick values
// (FIR, fir_window.h), and takes samples by linear interpolation between the
// last two ticks or by averaging the ticks since the previous sample, with
// sample times in 16.16 fixed-point ticks. A run covers the whole ticks of
// FrameTicks (32.32: the fraction stays for the next run) or stops when the
// output buffer is full; the next run then continues where this one stopped.
#pragma once
#include <cstdint>

#include "render/chip/fir.h"
#include "render/chip/fir_window.h"

namespace ay {

constexpr int32_t kTickTime = 65536;  // one tick in 16.16

struct TResampler {
  int32_t SampleStep = 0;        // 16.16 ticks per output sample
  bool FrameInterrupted = false;
  int32_t NextSampleTime = 0;    // 16.16, from the start of the averaging window
  uint32_t TicksDone = 0;        // ticks done in this run
  uint64_t FrameTicks = 0;       // 32.32 ticks to run
  int32_t PrevLeft = 0, PrevRight = 0;
  int32_t LastLeft = 0, LastRight = 0;
  int32_t SumLeft = 0, SumRight = 0;
  int32_t TickTime = 0;          // 16.16 ticks in the averaging window
  int32_t BufferLength = 0;      // samples per buffer (a stereo pair is one)
  int32_t SamplesMade = 0;
  TFirWindow FIR;
};

// Clears the window state: the first sample falls due SampleStep ticks on.
inline void ResetResampler(TResampler& r) {
  r.PrevLeft = r.PrevRight = r.LastLeft = r.LastRight = 0;
  r.SumLeft = r.SumRight = 0;
  r.TickTime = 0;
  r.NextSampleTime = r.SampleStep;
  r.FrameInterrupted = false;
}

inline uint32_t WholeFrameTicks(const TResampler& r) { return static_cast<uint32_t>(r.FrameTicks >> 32); }

inline int32_t ClipTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Output arithmetic. Prev and Last are the tick values at window times
// TickTime - 1 and TickTime; fraction is in (0, 65536].
inline int32_t Interpolate(int32_t last, int32_t prev, int32_t fraction) {
  return prev + static_cast<int32_t>((static_cast<int64_t>(last) - prev) * fraction / kTickTime);
}
inline int32_t InterpolateClip16(int32_t last, int32_t prev, int32_t fraction) {
  return ClipTo(Interpolate(last, prev, fraction), -32768, 32767);
}
inline int32_t InterpolateClip8(int32_t last, int32_t prev, int32_t fraction) {
  return ClipTo(Interpolate(last, prev, fraction) + 128, 0, 255);
}
inline int32_t AverageClip16(int32_t sum, int32_t count) { return ClipTo(sum / count, -32768, 32767); }
inline int32_t AverageClip8(int32_t sum, int32_t count) { return ClipTo(sum / count + 128, 0, 255); }

enum class TOutputFormat { Stereo16, Stereo8, Mono16, Mono8 };

namespace detail {

template <TOutputFormat F>
constexpr bool kStereo = F == TOutputFormat::Stereo16 || F == TOutputFormat::Stereo8;
template <TOutputFormat F>
constexpr bool kEightBit = F == TOutputFormat::Stereo8 || F == TOutputFormat::Mono8;

template <TOutputFormat F>
inline int32_t Finish(int32_t value) {
  if constexpr (kEightBit<F>) return ClipTo(value + 128, 0, 255);
  return ClipTo(value, -32768, 32767);
}

template <TOutputFormat F>
inline void Store(void* buffer, int32_t index, int32_t left, int32_t right) {
  if constexpr (F == TOutputFormat::Stereo16) {
    auto* out = static_cast<uint8_t*>(buffer) + 4 * static_cast<int64_t>(index);
    const auto l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
    out[0] = static_cast<uint8_t>(l & 0xFF); out[1] = static_cast<uint8_t>(l >> 8);
    out[2] = static_cast<uint8_t>(r & 0xFF); out[3] = static_cast<uint8_t>(r >> 8);
  } else if constexpr (F == TOutputFormat::Stereo8) {
    auto* out = static_cast<uint8_t*>(buffer) + 2 * static_cast<int64_t>(index);
    out[0] = static_cast<uint8_t>(left); out[1] = static_cast<uint8_t>(right);
  } else if constexpr (F == TOutputFormat::Mono16) {
    auto* out = static_cast<uint8_t*>(buffer) + 2 * static_cast<int64_t>(index);
    const auto v = static_cast<uint16_t>(left);
    out[0] = static_cast<uint8_t>(v & 0xFF); out[1] = static_cast<uint8_t>(v >> 8);
  } else {
    static_cast<uint8_t*>(buffer)[index] = static_cast<uint8_t>(left);
    (void)right;
  }
}

// Starts a new averaging window at the current tick.
inline void RestartWindow(TResampler& r) {
  r.NextSampleTime -= r.TickTime;
  r.SumLeft = r.SumRight = 0;
  r.TickTime = 0;
}

// The loop for one filter mode and output format. With interpolation the
// FIR output is needed only for the two ticks before a sample, so ticks are
// pushed unfiltered and the two outputs are computed when a sample falls
// due; averaging needs every filtered tick. The Prev/Last pair is kept only
// where interpolation reads it, the sums only where averaging does.
template <int32_t Mode, TOutputFormat F, class Source>
void Run(TResampler& r, Source& source, void* buffer) {
  constexpr bool stereo = kStereo<F>;
  const uint32_t ticks = WholeFrameTicks(r);
  do {
    if (r.TickTime >= r.NextSampleTime) {
      if constexpr (Mode == kFilterFIRInterpolate) {
        r.LastLeft = FirOutput(r.FIR, r.FIR.Left, 0);
        r.PrevLeft = FirOutput(r.FIR, r.FIR.Left, 1);
        if constexpr (stereo) {
          r.LastRight = FirOutput(r.FIR, r.FIR.Right, 0);
          r.PrevRight = FirOutput(r.FIR, r.FIR.Right, 1);
        }
      }
      do {
        int32_t left, right = 0;
        if constexpr (Mode == kFilterFIRInterpolate) {
          const int32_t fraction = r.NextSampleTime - r.TickTime + kTickTime;
          left = Finish<F>(Interpolate(r.LastLeft, r.PrevLeft, fraction));
          if constexpr (stereo) right = Finish<F>(Interpolate(r.LastRight, r.PrevRight, fraction));
        } else {
          const int32_t count = r.TickTime >> 16;
          left = Finish<F>(r.SumLeft / count);
          if constexpr (stereo) right = Finish<F>(r.SumRight / count);
        }
        Store<F>(buffer, r.SamplesMade, left, right);
        r.NextSampleTime += r.SampleStep;
        if (++r.SamplesMade == r.BufferLength) {
          if (ticks > r.TicksDone) r.FrameInterrupted = true;
          // The window restarts here too when this sample ended the run, so
          // that the output does not depend on where buffers end.
          if (r.TickTime < r.NextSampleTime) RestartWindow(r);
          return;
        }
      } while (r.TickTime >= r.NextSampleTime);
      RestartWindow(r);
    }
    int32_t left = 0, right = 0;
    if constexpr (stereo) {
      source.TickStereo(left, right);
    } else {
      source.TickMono(left);
    }
    if constexpr (Mode == kFilterFIRInterpolate) {
      PushFirValue(r.FIR, left, right);
    } else {
      if constexpr (Mode == kFilterFIRAverage) {
        PushFirValue(r.FIR, left, right);
        left = FirOutput(r.FIR, r.FIR.Left, 0);
        if constexpr (stereo) right = FirOutput(r.FIR, r.FIR.Right, 0);
      }
      r.SumLeft += left;
      if constexpr (stereo) r.SumRight += right;
    }
    ++r.TicksDone;
    r.TickTime += kTickTime;
  } while (r.TicksDone < ticks);
  r.FrameTicks &= 0xFFFFFFFFu;
  r.TicksDone = 0;
}

template <TOutputFormat F, class Source>
void RunFormat(int32_t mode, TResampler& r, Source& source, void* buffer) {
  if (mode > 0) {
    Run<kFilterFIRInterpolate, F>(r, source, buffer);
  } else if (mode == 0) {
    Run<kFilterFIRAverage, F>(r, source, buffer);
  } else {
    Run<kFilterAverage, F>(r, source, buffer);
  }
}

}  // namespace detail

// Synthesises the rest of the current run into buffer (room for
// BufferLength samples of the format) from sample SamplesMade on. The source
// has TickStereo(int32_t& left, int32_t& right) and TickMono(int32_t& sum),
// each ticking every chip once and adding its levels.
template <class Source>
void Synthesize(TOutputFormat format, int32_t filterMode, TResampler& r, Source& source, void* buffer) {
  switch (format) {
    case TOutputFormat::Stereo16: detail::RunFormat<TOutputFormat::Stereo16>(filterMode, r, source, buffer); break;
    case TOutputFormat::Stereo8: detail::RunFormat<TOutputFormat::Stereo8>(filterMode, r, source, buffer); break;
    case TOutputFormat::Mono16: detail::RunFormat<TOutputFormat::Mono16>(filterMode, r, source, buffer); break;
    case TOutputFormat::Mono8: detail::RunFormat<TOutputFormat::Mono8>(filterMode, r, source, buffer); break;
  }
}

}  // namespace ay
