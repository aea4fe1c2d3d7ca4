/*
 * Builds and maintains the change history of the run-based FIR filter. ResetFirRuns derives the
 * Rest table (K[N] − K[m]) and sizes the change arrays. ReserveFirChanges keeps room for appends
 * by sliding the live changes to the front, or by growing the arrays. SumChangesSideBySide adds
 * change × Rest products four changes per step with AVX2 gathers, and MachineVectorWidth with
 * SideBySideFor chooses when that vector path runs.
 */
#include "chip/fir_runs.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ay {

namespace {

// Below this size (and kNarrowValue) every double sum of the filter is
// exact (see the header).
constexpr int64_t kNarrowRest = int64_t{1} << 25;
constexpr uint32_t kLanes = 4;

}  // namespace

TVectorWidth MachineVectorWidth() {
#if defined(__x86_64__)
  // Detected once, on the first call; later calls return the cached width.
  static const TVectorWidth width = __builtin_cpu_supports("avx512f") ? kVectorAvx512
                                    : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                                        ? kVectorAvx2
                                        : kVectorScalar;
  return width;
#else
  return kVectorScalar;
#endif
}

void ResetFirRuns(const TFilter& filter, TFirRuns& f) {
  f.Oldest = f.End = f.Reached = 0;
  f.BaseLeft = f.BaseRight = 0;
  f.Tick = 0;
  f.ValueLeft = f.ValueRight = 0;
  f.Wide = false;
  // Taps stays 0 here, which the header reads as no filter running.
  if (filter.FilterMode == kFilterAverage || filter.FIRKernel.empty()) {
    f.Taps = 0;
    f.KernelSum = 0;
    f.Rest.clear();
    f.RestValues.clear();
    ForEachChangeArray(f, [](auto& a) { a.clear(); });
    return;
  }
  const auto n = static_cast<int32_t>(filter.FIRKernel.size());
  f.Taps = n;
  int64_t sum = 0;
  for (int32_t k : filter.FIRKernel) sum += k;
  f.KernelSum = sum;
  // Ages up to N - 1 read it, and the tick after.
  f.Rest.assign(static_cast<size_t>(n) + 2, 0);
  int64_t prefix = 0;
  // prefix is K[m] when Rest[m] is written, so kernel {1, 2, 3} gives Rest = {6, 5, 3, 0, 0}, the
  // last two staying 0 from the assign.
  for (int32_t m = 0; m < n; ++m) {
    f.Rest[m] = static_cast<int32_t>(sum - prefix);
    // Wide only turns on here: any entry at or beyond 2^25 in size would make the double sums
    // inexact.
    f.Wide |= !(f.Rest[m] > -kNarrowRest && f.Rest[m] < kNarrowRest);
    prefix += filter.FIRKernel[m];
  }
  f.RestValues.assign(f.Rest.begin(), f.Rest.end());
  // The changes of the last N ticks fit twice over; the live ones move to
  // the front when the end is reached.
  const size_t room = 2 * (static_cast<size_t>(n) + 2);
  ForEachChangeArray(f, [room](auto& a) { a.assign(room, 0); });
}

namespace {

// Slides [Oldest, End) to index 0 in every change array and shifts Reached with it. Example:
// Oldest 5, End 8, Reached 7 become 0, 3, 2.
void MoveChangesToFront(TFirRuns& f) {
  const uint32_t from = f.Oldest, count = f.End - f.Oldest;
  ForEachChangeArray(f, [from, count](auto& a) {
    for (uint32_t i = 0; i < count; ++i) a[i] = a[from + i];
  });
  f.Reached = f.Reached > from ? f.Reached - from : 0;
  f.Oldest = 0;
  f.End = count;
}

}  // namespace


// Compacts first and grows only if that is not enough, to twice the need. Example: size 10, Oldest
// 6, End 9, count 4: 13 > 10, compacting gives End 3, and 3 + 4 fits.
void ReserveFirChanges(TFirRuns& f, uint32_t count) {
  if (f.End + static_cast<size_t>(count) <= f.ChangeTick.size()) return;
  MoveChangesToFront(f);
  const size_t need = f.End + static_cast<size_t>(count);
  if (need <= f.ChangeTick.size()) return;
  ForEachChangeArray(f, [need](auto& a) { a.resize(2 * need, 0); });
}

bool SideBySideFor(const TFirRuns& f, uint32_t changes) {
  return VectorWidth(f) >= kVectorAvx2 && changes >= 2 * kLanes && !f.Wide;
}

#if defined(__x86_64__)
namespace {

__attribute__((target("avx2"))) int64_t SumLanes(__m256d v) {
  alignas(32) double lanes[kLanes];
  _mm256_store_pd(lanes, v);
  return static_cast<int64_t>(lanes[0] + lanes[1]) + static_cast<int64_t>(lanes[2] + lanes[3]);
}

}  // namespace

__attribute__((target("avx2"))) TChangeSums SumChangesSideBySide(const TFirRuns& f, uint32_t newest,
                                                                   uint32_t from, uint32_t to) {
  __m256d newestLeft = _mm256_setzero_pd(), beforeLeft = _mm256_setzero_pd();
  __m256d newestRight = _mm256_setzero_pd(), beforeRight = _mm256_setzero_pd();
  const __m128i now = _mm_set1_epi32(static_cast<int32_t>(newest));
  const __m256d zero = _mm256_setzero_pd();
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const double* rest = f.RestValues.data();
  // [from, to) must be a multiple of four long; FirOutputsAt picks `to` so the leftover changes go
  // to its scalar loop.
  for (uint32_t i = from; i != to; i += kLanes) {
    const __m128i ticks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.ChangeTick.data() + i));
    const __m128i age = _mm_sub_epi32(now, ticks);
    // Every age must be at most N so Rest[age + 1] stays within the N + 2 entries; FirOutputsAt
    // forgets older changes before calling.
    const __m256d restNewest = _mm256_mask_i32gather_pd(zero, rest + 1, age, all, 8);
    const __m256d restBefore = _mm256_mask_i32gather_pd(zero, rest, age, all, 8);
    const __m256d dl = _mm256_loadu_pd(f.ChangeLeftValue.data() + i);
    const __m256d dr = _mm256_loadu_pd(f.ChangeRightValue.data() + i);
    newestLeft = _mm256_add_pd(newestLeft, _mm256_mul_pd(dl, restNewest));
    beforeLeft = _mm256_add_pd(beforeLeft, _mm256_mul_pd(dl, restBefore));
    newestRight = _mm256_add_pd(newestRight, _mm256_mul_pd(dr, restNewest));
    beforeRight = _mm256_add_pd(beforeRight, _mm256_mul_pd(dr, restBefore));
  }
  return {SumLanes(newestLeft), SumLanes(beforeLeft), SumLanes(newestRight), SumLanes(beforeRight)};
}
#else
// Off x86 the width is scalar, so SideBySideFor is false and this is never called.
TChangeSums SumChangesSideBySide(const TFirRuns&, uint32_t, uint32_t, uint32_t) { return {}; }
#endif

}  // namespace ay
