#include "chip/fir_ticks.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ay {

namespace {

constexpr uint32_t kSideBySide = 8;              // ticks taken together
constexpr int32_t kPad = kSideBySide;            // table entries before K[0]

// Moves the window of kept changes to tick t: older ones fold into the
// base, and Reached passes those at or before `last`.
void KeepChangesFor(TFirRuns& f, uint32_t t, uint32_t last) {
  ForgetChangesSeenBy(f, t);
  f.Reached = ChangesUpTo(f, last);
}

// One tick, exactly.
void FilteredTick(TFirRuns& f, bool stereo, uint32_t t, int32_t& left, int32_t& right) {
  KeepChangesFor(f, t, t);
  int64_t sumLeft = f.BaseLeft * f.KernelSum, sumRight = f.BaseRight * f.KernelSum;
  for (uint32_t i = f.Oldest; i != f.Reached; ++i) {
    const int64_t k = StepSum(f, static_cast<int64_t>(static_cast<int32_t>(t - f.ChangeTick[i])) + 1);
    sumLeft += f.ChangeLeft[i] * k;
    sumRight += f.ChangeRight[i] * k;
  }
  left = FirScaled(sumLeft);
  right = stereo ? FirScaled(sumRight) : 0;
}

#if defined(__x86_64__)
// Eight ticks from t on: the step sums of tick t + k for a change at b are
// StepSums[kPad + t - b + 1 + k].
__attribute__((target("avx2,fma"))) void EightTicksAvx2(const TFirRuns& f, uint32_t t, int32_t* left,
                                                         int32_t* right) {
  const double* sums = f.StepSums.data() + kPad + 1;
  __m256d l[2], r[2];
  l[0] = l[1] = _mm256_set1_pd(f.BaseLeft * static_cast<double>(f.KernelSum));
  r[0] = r[1] = _mm256_set1_pd(f.BaseRight * static_cast<double>(f.KernelSum));
  for (uint32_t i = f.Oldest; i != f.Reached; ++i) {
    const double* row = sums + static_cast<int32_t>(t - f.ChangeTick[i]);
    const __m256d dl = _mm256_set1_pd(f.ChangeLeftValue[i]), dr = _mm256_set1_pd(f.ChangeRightValue[i]);
    for (int h = 0; h < 2; ++h) {
      const __m256d k = _mm256_loadu_pd(row + 4 * h);
      l[h] = _mm256_fmadd_pd(dl, k, l[h]);
      r[h] = _mm256_fmadd_pd(dr, k, r[h]);
    }
  }
  const __m256d scale = _mm256_set1_pd(kFIRScaleInverse);
  for (int h = 0; h < 2; ++h) {
    // The conversion truncates toward zero, as FirScaled does.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(left + 4 * h), _mm256_cvttpd_epi32(_mm256_mul_pd(l[h], scale)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(right + 4 * h), _mm256_cvttpd_epi32(_mm256_mul_pd(r[h], scale)));
  }
}

// GCC's own AVX-512 intrinsics start some results from an undefined value
// and warn about it where they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"

__attribute__((target("avx512f"))) void EightTicksAvx512(const TFirRuns& f, uint32_t t, int32_t* left,
                                                          int32_t* right) {
  const double* sums = f.StepSums.data() + kPad + 1;
  __m512d l = _mm512_set1_pd(f.BaseLeft * static_cast<double>(f.KernelSum));
  __m512d r = _mm512_set1_pd(f.BaseRight * static_cast<double>(f.KernelSum));
  for (uint32_t i = f.Oldest; i != f.Reached; ++i) {
    const __m512d k = _mm512_loadu_pd(sums + static_cast<int32_t>(t - f.ChangeTick[i]));
    l = _mm512_fmadd_pd(_mm512_set1_pd(f.ChangeLeftValue[i]), k, l);
    r = _mm512_fmadd_pd(_mm512_set1_pd(f.ChangeRightValue[i]), k, r);
  }
  const __m512d scale = _mm512_set1_pd(kFIRScaleInverse);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(left), _mm512_cvttpd_epi32(_mm512_mul_pd(l, scale)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(right), _mm512_cvttpd_epi32(_mm512_mul_pd(r, scale)));
}

#pragma GCC diagnostic pop
#endif

}  // namespace

void PrepareFirTicks(TFirRuns& f) {
  f.StepSums.clear();
  if (f.Taps <= 0) return;
  // Entries for m = -kPad .. N + kPad.
  for (int64_t m = -kPad; m <= f.Taps + kPad; ++m) f.StepSums.push_back(static_cast<double>(StepSum(f, m)));
}

void FilteredTicks(TFirRuns& f, bool stereo, uint32_t first, uint32_t count, int32_t* left, int32_t* right) {
  int32_t spare[kSideBySide];
  if (!stereo) right = nullptr;
  const TVectorWidth width = f.Wide ? kVectorScalar : VectorWidth(f);
  uint32_t done = 0;
#if defined(__x86_64__)
  if (width != kVectorScalar) {
    for (; count - done >= kSideBySide; done += kSideBySide) {
      const uint32_t t = first + done;
      KeepChangesFor(f, t, t + kSideBySide - 1);
      if (f.Reached - f.Oldest > kMostExactChanges) break;
      int32_t* r = right != nullptr ? right + done : spare;
      if (width == kVectorAvx512) {
        EightTicksAvx512(f, t, left + done, r);
      } else {
        EightTicksAvx2(f, t, left + done, r);
      }
    }
  }
#endif
  for (; done < count; ++done) {
    int32_t r = 0;
    FilteredTick(f, stereo, first + done, left[done], r);
    if (right != nullptr) right[done] = r;
  }
}

}  // namespace ay
