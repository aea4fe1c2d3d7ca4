/*
 * Builds, for one sample step and one filter, tables that let eight interpolated samples be summed
 * at once from the change history, and sums them with AVX2 or AVX-512. PrepareFirBlocks must run
 * before InterpolateBlocks. It fills the layouts (ticks and fractions per sample) and the step-sum
 * rows, and it leaves Width scalar when no vector form applies, in which case InterpolateBlocks
 * makes nothing. InterpolateBlocks picks a layout from each block's phase, bounds the changes it
 * reads with ForgetChangesSeenBy and ChangesUpTo, and hands them to SumBlock or SumBlock512. Their
 * results go through the same truncations as FirScaled and Interpolate.
 */
#include "chip/fir_blocks.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ay {

namespace {

// A layout whose span exceeds this gets no rows and stays scalar, which bounds Rows at 64 × (Span
// + 1 + N) doubles.
constexpr uint32_t kMostSpan = 255;             // keeps the rows small
constexpr double kTickInverse = 1.0 / static_cast<double>(kTickTime);

// Splits each sample's offset k × step into whole ticks and a remainder. With a step of 98,304
// (1.5 ticks of 65,536), the remainders alternate between 32,768 and 0, so samples 2, 4 and 6 sort
// first. Phase 0 then gives layout 3, in which those three lie q ticks on and samples 1, 3, 5 and
// 7 lie q + 1. Span is 10 + 1 = 11.
void MakeLayouts(TFirBlocks& b, int32_t step) {
  int64_t quotient[kBlockSamples] = {};
  for (int32_t k = 1; k < kBlockSamples; ++k) {
    const int64_t at = int64_t{k} * step;
    quotient[k] = at / kTickTime;
    b.Remainder[k] = static_cast<int32_t>(at % kTickTime);
  }
  // Layout p: the p samples with the smallest r (ties by k) lie q ticks on,
  // the others q + 1.
  int32_t order[kBlockSamples - 1];
  for (int32_t k = 1; k < kBlockSamples; ++k) order[k - 1] = k;
  // Sorting by remainder puts the samples whose r is at most the phase first, so layout p is just
  // the first p entries; equal remainders always fall on the same side of the phase.
  std::stable_sort(std::begin(order), std::end(order),
                   [&b](int32_t x, int32_t y) { return b.Remainder[x] < b.Remainder[y]; });
  for (int32_t p = 0; p < kBlockSamples; ++p) {
    b.Ticks[p][0] = 0;
    // The first sample's fraction is one whole tick. Once the phase is subtracted, every fraction
    // is r + T - phase or r - phase, which lies in (0, T].
    b.Fraction[p][0] = static_cast<int32_t>(kTickTime);
    for (int32_t i = 0; i < kBlockSamples - 1; ++i) {
      const int32_t k = order[i];
      const int64_t ticks = quotient[k] + (i < p ? 0 : 1);
      b.Ticks[p][k] = static_cast<uint32_t>(ticks);
      b.Fraction[p][k] = static_cast<int32_t>(int64_t{k} * step - ticks * kTickTime + kTickTime);
    }
  }
  // Span covers the q + 1 case of the last sample, the farthest any layout reaches.
  b.Span = static_cast<uint32_t>(quotient[kBlockSamples - 1] + 1);
}

// Row x of a layout, for sample k: K[clamp(x - Span + ticks[k], 0, N)]. A
// change `age` ticks before the first sample's newest tick weighs row
// age + Span + 1 at each sample's newest tick and the row before at the
// tick before it.
void MakeRows(const TFirRuns& f, TFirBlocks& b) {
  const int64_t n = f.Taps;
  b.RowCount = b.Span + 1 + static_cast<size_t>(n);
  b.Rows.assign(kBlockSamples * b.RowCount * kBlockSamples, 0.0);
  for (int32_t p = 0; p < kBlockSamples; ++p) {
    double* rows = b.Rows.data() + static_cast<size_t>(p) * b.RowCount * kBlockSamples;
    for (size_t x = 0; x < b.RowCount; ++x) {
      for (int32_t k = 0; k < kBlockSamples; ++k) {
        const int64_t m = static_cast<int64_t>(x) - b.Span + b.Ticks[p][k];
        rows[x * kBlockSamples + k] = static_cast<double>(StepSum(f, m));
      }
    }
  }
}

#if defined(__x86_64__)
// Rounds toward zero, as the integer division in FirScaled does.
__attribute__((target("avx2,fma"))) __m256d Truncated(__m256d v) {
  return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

// Interpolate on the filter sums of four samples: the scaled values of the
// two ticks, truncated as FirScaled does, and the step between them.
__attribute__((target("avx2,fma"))) __m128i InterpolateSums(__m256d newest, __m256d before, __m256d fraction) {
  const __m256d scale = _mm256_set1_pd(kFIRScaleInverse), unit = _mm256_set1_pd(kTickInverse);
  const __m256d last = Truncated(_mm256_mul_pd(newest, scale)), prev = Truncated(_mm256_mul_pd(before, scale));
  // The step is truncated toward zero before prev is added, and the final conversion truncates as
  // well.
  const __m256d step = Truncated(_mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(last, prev), fraction), unit));
  return _mm256_cvttpd_epi32(_mm256_add_pd(prev, step));
}

// One block: the base value's share, then per change its step times the
// rows of its age (exact: every product and sum is an integer below 2^53).
__attribute__((target("avx2,fma"))) void SumBlock(const TFirRuns& f, const double* rows, uint32_t newest,
                                                   const int32_t* fractions, int32_t phase, int32_t* left,
                                                   int32_t* right) {
  // A base value held since before the history weighs the whole kernel sum on both ticks; each
  // change adds its step on top.
  const auto steady = static_cast<double>(f.KernelSum);
  __m256d newestLeft[2], beforeLeft[2], newestRight[2], beforeRight[2];
  for (int h = 0; h < 2; ++h) {
    newestLeft[h] = beforeLeft[h] = _mm256_set1_pd(f.BaseLeft * steady);
    newestRight[h] = beforeRight[h] = _mm256_set1_pd(f.BaseRight * steady);
  }
  for (uint32_t i = f.Oldest; i != f.Reached; ++i) {
    // The age is negative, down to -Span, for changes after the first sample's newest tick.
    // Because the rows begin Span below age zero, both the row and the row before it stay inside
    // the layout.
    const auto age = static_cast<int32_t>(newest - f.ChangeTick[i]);
    const double* row = rows + static_cast<std::ptrdiff_t>(age + 1) * kBlockSamples;
    const __m256d dl = _mm256_set1_pd(f.ChangeLeftValue[i]), dr = _mm256_set1_pd(f.ChangeRightValue[i]);
    for (int h = 0; h < 2; ++h) {
      const __m256d rowNewest = _mm256_loadu_pd(row + 4 * h);
      const __m256d rowBefore = _mm256_loadu_pd(row + 4 * h - kBlockSamples);
      newestLeft[h] = _mm256_fmadd_pd(dl, rowNewest, newestLeft[h]);
      beforeLeft[h] = _mm256_fmadd_pd(dl, rowBefore, beforeLeft[h]);
      newestRight[h] = _mm256_fmadd_pd(dr, rowNewest, newestRight[h]);
      beforeRight[h] = _mm256_fmadd_pd(dr, rowBefore, beforeRight[h]);
    }
  }
  // Subtracting the phase turns each layout fraction into the sample's distance into its newest
  // tick.
  const __m128i minusPhase = _mm_set1_epi32(-phase);
  for (int h = 0; h < 2; ++h) {
    const __m128i frac =
        _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions + 4 * h)), minusPhase);
    const __m256d fraction = _mm256_cvtepi32_pd(frac);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left + 4 * h), InterpolateSums(newestLeft[h], beforeLeft[h], fraction));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right + 4 * h),
                     InterpolateSums(newestRight[h], beforeRight[h], fraction));
  }
}

// GCC's own AVX-512 intrinsics start some results from an undefined value
// and warn about it where they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"

__attribute__((target("avx512f"))) __m256i InterpolateSums512(__m512d newest, __m512d before, __m512d fraction) {
  constexpr int kTowardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
  const __m512d scale = _mm512_set1_pd(kFIRScaleInverse), unit = _mm512_set1_pd(kTickInverse);
  const __m512d last = _mm512_roundscale_pd(_mm512_mul_pd(newest, scale), kTowardZero);
  const __m512d prev = _mm512_roundscale_pd(_mm512_mul_pd(before, scale), kTowardZero);
  const __m512d step =
      _mm512_roundscale_pd(_mm512_mul_pd(_mm512_mul_pd(_mm512_sub_pd(last, prev), fraction), unit), kTowardZero);
  return _mm512_cvttpd_epi32(_mm512_add_pd(prev, step));
}

// SumBlock with the eight samples in one register.
__attribute__((target("avx512f"))) void SumBlock512(const TFirRuns& f, const double* rows, uint32_t newest,
                                                     const int32_t* fractions, int32_t phase, int32_t* left,
                                                     int32_t* right) {
  const auto steady = static_cast<double>(f.KernelSum);
  __m512d newestLeft = _mm512_set1_pd(f.BaseLeft * steady), beforeLeft = newestLeft;
  __m512d newestRight = _mm512_set1_pd(f.BaseRight * steady), beforeRight = newestRight;
  for (uint32_t i = f.Oldest; i != f.Reached; ++i) {
    const auto age = static_cast<int32_t>(newest - f.ChangeTick[i]);
    const double* row = rows + static_cast<std::ptrdiff_t>(age + 1) * kBlockSamples;
    const __m512d rowNewest = _mm512_loadu_pd(row), rowBefore = _mm512_loadu_pd(row - kBlockSamples);
    const __m512d dl = _mm512_set1_pd(f.ChangeLeftValue[i]), dr = _mm512_set1_pd(f.ChangeRightValue[i]);
    newestLeft = _mm512_fmadd_pd(dl, rowNewest, newestLeft);
    beforeLeft = _mm512_fmadd_pd(dl, rowBefore, beforeLeft);
    newestRight = _mm512_fmadd_pd(dr, rowNewest, newestRight);
    beforeRight = _mm512_fmadd_pd(dr, rowBefore, beforeRight);
  }
  const __m256i frac = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fractions)),
                                        _mm256_set1_epi32(-phase));
  const __m512d fraction = _mm512_cvtepi32_pd(frac);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(left), InterpolateSums512(newestLeft, beforeLeft, fraction));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(right), InterpolateSums512(newestRight, beforeRight, fraction));
}

#pragma GCC diagnostic pop
#else
// Empty bodies; InterpolateBlocks reaches them only with a vector Width.
void SumBlock(const TFirRuns&, const double*, uint32_t, const int32_t*, int32_t, int32_t*, int32_t*) {}
void SumBlock512(const TFirRuns&, const double*, uint32_t, const int32_t*, int32_t, int32_t*, int32_t*) {}
#endif

}  // namespace

void PrepareFirBlocks(const TFirRuns& f, int32_t step, TFirBlocks& b) {
  const TVectorWidth width = VectorWidth(f);
  if (b.Step == step && b.Taps == f.Taps && b.Width == width && !b.Rows.empty()) return;
  b.Step = step;
  b.Taps = f.Taps;
  // Width drops to scalar before building, so every early return below (no vector width, no taps,
  // a non-positive step, a span over kMostSpan) makes InterpolateBlocks return 0.
  b.Width = kVectorScalar;
  b.Rows.clear();
  if (width == kVectorScalar || f.Taps <= 0 || step <= 0) return;
  MakeLayouts(b, step);
  if (b.Span > kMostSpan) return;
  MakeRows(f, b);
  b.Width = width;
}

void ForgetFirBlocks(TFirBlocks& b) {
  b.Width = kVectorScalar;
  // Step 0 never equals a positive step, so the next PrepareFirBlocks rebuilds.
  b.Step = 0;
  b.Rows.clear();
}

int32_t InterpolateBlocks(TFirRuns& f, const TFirBlocks& b, uint32_t first, uint32_t appended, int64_t& due,
                          int32_t most, int32_t* left, int32_t* right) {
  if (b.Width == kVectorScalar || f.Wide) return 0;
  int32_t made = 0;
  for (; most - made >= kBlockSamples && due > 0; made += kBlockSamples, due += kBlockSamples * int64_t{b.Step}) {
    // c = ceil(due / T) and phase = cT - due, in [0, T). The layout is the count of samples whose
    // remainder is at most the phase, matching the order MakeLayouts gave them.
    const int64_t ticks = (due + kTickTime - 1) / kTickTime;
    const auto phase = static_cast<int32_t>(ticks * kTickTime - due);
    int32_t layout = 0;
    for (int32_t k = 1; k < kBlockSamples; ++k) layout += b.Remainder[k] <= phase ? 1 : 0;
    const uint32_t span = b.Ticks[layout][kBlockSamples - 1];
    // The last sample needs tick first + ticks + span - 1 filtered, so the loop stops when that
    // tick's changes are not appended yet.
    if (static_cast<uint64_t>(ticks) + span > appended) break;
    const uint32_t newest = first + static_cast<uint32_t>(ticks) - 1, last = newest + span;
    ForgetChangesSeenBy(f, newest);
    const uint32_t reached = ChangesUpTo(f, last);
    // Too many changes for exact sums stops the loop with due still at this block; f.Reached is
    // set only for a block that will be summed.
    if (reached - f.Oldest > kMostExactChanges) break;
    f.Reached = reached;
    // Points at row Span of the chosen layout, so SumBlock's (age + 1) offset lands on row Span +
    // age + 1.
    const double* rows = b.Rows.data() + (static_cast<size_t>(layout) * b.RowCount + b.Span) * kBlockSamples;
    if (b.Width == kVectorAvx512) {
      SumBlock512(f, rows, newest, b.Fraction[layout], phase, left + made, right + made);
    } else {
      SumBlock(f, rows, newest, b.Fraction[layout], phase, left + made, right + made);
    }
  }
  return made;
}

}  // namespace ay
