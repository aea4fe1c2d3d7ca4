// The output formats of the synthesis and the arithmetic of a sample:
// linear interpolation between two tick values, the average of a window,
// clipping to 16-bit signed or 8-bit unsigned, and storing little-endian
// stereo or mono samples (four, two or one byte each).
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chip/timing.h"

namespace ay {

enum class TOutputFormat { Stereo16, Stereo8, Mono16, Mono8 };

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
    // Little-endian bytes, left then right, written as one word.
    const uint8_t bytes[4] = {static_cast<uint8_t>(l & 0xFF), static_cast<uint8_t>(l >> 8),
                              static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(r >> 8)};
    std::memcpy(out, bytes, sizeof bytes);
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

// Stores n samples from `index` on, unclipped values in left and right.
template <TOutputFormat F>
inline void StorePiece(void* buffer, int32_t index, const int32_t* left, const int32_t* right, int32_t n) {
  int32_t k = 0;
#if defined(__SSE2__)
  if constexpr (F == TOutputFormat::Stereo16) {
    // Saturating to 16 bits is the clipping; x86 is little-endian.
    auto* out = static_cast<uint8_t*>(buffer) + 4 * static_cast<int64_t>(index);
    for (; k + 4 <= n; k += 4) {
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + k));
      const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + k));
      const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(l, l), _mm_packs_epi32(r, r));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * static_cast<int64_t>(k)), pairs);
    }
  }
#endif
  for (; k < n; ++k) Store<F>(buffer, index + k, Finish<F>(left[k]), kStereo<F> ? Finish<F>(right[k]) : 0);
}

// Calls the selector instantiated for the output format.
template <class Selector>
void ForFormat(TOutputFormat format, const Selector& run) {
  switch (format) {
    case TOutputFormat::Stereo16: run.template operator()<TOutputFormat::Stereo16>(); break;
    case TOutputFormat::Stereo8: run.template operator()<TOutputFormat::Stereo8>(); break;
    case TOutputFormat::Mono16: run.template operator()<TOutputFormat::Mono16>(); break;
    case TOutputFormat::Mono8: run.template operator()<TOutputFormat::Mono8>(); break;
  }
}

}  // namespace detail

}  // namespace ay
