#include "devkit/fir_window.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ay {

void ResetFirWindow(const TFilter& filter, TFirWindow& window) {
  window.Next = 0;
  if (filter.FilterMode == kFilterAverage || filter.FIRKernel.empty()) {
    window.Taps = 0;
    window.Size = 0;
    window.Reversed.clear();
    window.Left.clear();
    window.Right.clear();
    return;
  }
  const auto n = static_cast<int32_t>(filter.FIRKernel.size());
  window.Taps = (n + kFirLanes - 1) / kFirLanes * kFirLanes;
  window.Size = 1;
  while (window.Size <= static_cast<uint32_t>(window.Taps)) window.Size <<= 1;
  // Oldest first; the padding zeros meet values older than the filter reads.
  window.Reversed.assign(static_cast<size_t>(window.Taps - n), 0);
  window.Reversed.insert(window.Reversed.end(), filter.FIRKernel.rbegin(), filter.FIRKernel.rend());
  window.Left.assign(2 * window.Size, 0);
  window.Right.assign(2 * window.Size, 0);
}

namespace {

// Integer sums are exact in any order, so the products may be added lane by
// lane. The kernel is padded with zeros in front to a whole number of
// lanes; the window a value earlier shares every kernel load.
TFirSums FirDotPlain(const int32_t* oldest, const int32_t* reversed, int32_t taps) {
  int64_t newest = 0, before = 0;
  for (int32_t j = 0; j < taps; ++j) {
    newest += static_cast<int64_t>(oldest[j]) * reversed[j];
    before += static_cast<int64_t>(oldest[j - 1]) * reversed[j];
  }
  return {newest, before};
}

#if defined(__x86_64__)
// Signed 32 x 32 -> 64-bit products of the even and of the odd lanes.
__attribute__((target("avx2"))) inline __m256i MulAddEvenOdd(__m256i acc, __m256i a, __m256i k) {
  acc = _mm256_add_epi64(acc, _mm256_mul_epi32(a, k));
  return _mm256_add_epi64(acc, _mm256_mul_epi32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(k, 32)));
}

__attribute__((target("avx2"))) int64_t SumLanes(__m256i v) {
  alignas(32) int64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

__attribute__((target("avx2")))
TFirSums FirDotAvx2(const int32_t* oldest, const int32_t* reversed, int32_t taps) {
  __m256i newest = _mm256_setzero_si256(), before = _mm256_setzero_si256();
  for (int32_t j = 0; j < taps; j += kFirLanes) {
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(reversed + j));
    newest = MulAddEvenOdd(newest, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(oldest + j)), k);
    before = MulAddEvenOdd(before, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(oldest + j - 1)), k);
  }
  return {SumLanes(newest), SumLanes(before)};
}

#endif

using TFirDotFn = TFirSums (*)(const int32_t*, const int32_t*, int32_t);

TFirDotFn ChooseFirDot() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return FirDotAvx2;
#endif
  return FirDotPlain;
}

const TFirDotFn kFirDot = ChooseFirDot();

}  // namespace

TFirSums FirDot(const int32_t* oldest, const int32_t* reversed, int32_t taps) {
  return kFirDot(oldest, reversed, taps);
}

int32_t FirNewest(const TFirWindow& w, const std::vector<int32_t>& side) {
  const int32_t* oldest = side.data() + (w.Next + w.Size - static_cast<uint32_t>(w.Taps));
  return FirScaled(kFirDot(oldest, w.Reversed.data(), w.Taps).Newest);
}

}  // namespace ay
