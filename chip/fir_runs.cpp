#include "chip/fir_runs.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ay {

namespace {

// Sums of up to this many ticks are taken side by side in doubles.
constexpr uint32_t kSideBySide = 64;
constexpr double kFIRScaleInverse = 1.0 / static_cast<double>(kFIRScale);
// Below these sizes every double sum of the filter is exact (see the header).
constexpr int64_t kNarrowValue = int64_t{1} << 18;
constexpr int64_t kNarrowRest = int64_t{1} << 25;
constexpr uint32_t kLanes = 4;

bool Narrow(int64_t v) { return v > -kNarrowValue && v < kNarrowValue; }

}  // namespace

TVectorWidth MachineVectorWidth() {
#if defined(__x86_64__)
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
  f.SteadyLeft = f.SteadyRight = 0;
  f.Wide = false;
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
  // Ages up to N - 1 plus a run of up to kSideBySide ticks read it.
  f.Rest.assign(static_cast<size_t>(n) + kSideBySide + 2, 0);
  int64_t prefix = 0;
  for (int32_t m = 0; m < n; ++m) {
    f.Rest[m] = static_cast<int32_t>(sum - prefix);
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

void AddFirChange(TFirRuns& f, int32_t left, int32_t right) {
  DropOldChanges(f, f.Tick, static_cast<uint32_t>(f.Taps));
  if (f.End == f.ChangeTick.size()) MoveChangesToFront(f);
  const int64_t dl = int64_t{left} - f.ValueLeft, dr = int64_t{right} - f.ValueRight;
  f.Wide |= !(Narrow(dl) && Narrow(dr) && Narrow(left) && Narrow(right));
  f.ChangeTick[f.End] = f.Tick;
  f.ChangeLeft[f.End] = static_cast<int32_t>(static_cast<uint32_t>(left) - static_cast<uint32_t>(f.ValueLeft));
  f.ChangeRight[f.End] = static_cast<int32_t>(static_cast<uint32_t>(right) - static_cast<uint32_t>(f.ValueRight));
  f.ChangeLeftValue[f.End] = static_cast<double>(f.ChangeLeft[f.End]);
  f.ChangeRightValue[f.End] = static_cast<double>(f.ChangeRight[f.End]);
  ++f.End;
  f.ValueLeft = left;
  f.ValueRight = right;
  f.SteadyLeft = FirScaled(left * f.KernelSum);
  f.SteadyRight = FirScaled(right * f.KernelSum);
}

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
  for (uint32_t i = from; i != to; i += kLanes) {
    const __m128i ticks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.ChangeTick.data() + i));
    const __m128i age = _mm_sub_epi32(now, ticks);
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
TChangeSums SumChangesSideBySide(const TFirRuns&, uint32_t, uint32_t, uint32_t) { return {}; }
#endif

namespace {

// The filtered values of `count` ticks from tick `first` on, every change
// still counting for the first of them, one tick at a time in 64 bits.
template <bool Stereo>
void SumTicksExactly(const TFirRuns& f, uint32_t first, uint32_t count, uint32_t& sumLeft, uint32_t& sumRight) {
  const int64_t steadyLeft = f.ValueLeft * f.KernelSum, steadyRight = f.ValueRight * f.KernelSum;
  for (uint32_t t = first; t != first + count; ++t) {
    int64_t left = steadyLeft, right = steadyRight;
    for (uint32_t i = f.Oldest; i != f.End; ++i) {
      const int64_t rest = f.Rest[t - f.ChangeTick[i] + 1];
      left -= f.ChangeLeft[i] * rest;
      if constexpr (Stereo) right -= f.ChangeRight[i] * rest;
    }
    sumLeft += static_cast<uint32_t>(FirScaled(left));
    if constexpr (Stereo) sumRight += static_cast<uint32_t>(FirScaled(right));
  }
}

// The same side by side in doubles (exact unless Wide).
template <bool Stereo>
void SumTicksSideBySide(const TFirRuns& f, uint32_t first, uint32_t count, uint32_t& sumLeft,
                        uint32_t& sumRight) {
  double left[kSideBySide], right[kSideBySide];
  const auto steadyLeft = static_cast<double>(f.ValueLeft * f.KernelSum);
  const auto steadyRight = static_cast<double>(f.ValueRight * f.KernelSum);
  for (uint32_t t = 0; t < count; ++t) {
    left[t] = steadyLeft;
    right[t] = steadyRight;
  }
  for (uint32_t i = f.Oldest; i != f.End; ++i) {
    const double* rest = f.RestValues.data() + (first - f.ChangeTick[i] + 1);
    const double dl = f.ChangeLeftValue[i], dr = f.ChangeRightValue[i];
    for (uint32_t t = 0; t < count; ++t) {
      left[t] -= dl * rest[t];
      if constexpr (Stereo) right[t] -= dr * rest[t];
    }
  }
  // Scaling by a power of two is exact; the conversion truncates toward
  // zero, as the integer division does.
  int32_t l = 0, r = 0;
  for (uint32_t t = 0; t < count; ++t) {
    l += static_cast<int32_t>(left[t] * kFIRScaleInverse);
    if constexpr (Stereo) r += static_cast<int32_t>(right[t] * kFIRScaleInverse);
  }
  sumLeft += static_cast<uint32_t>(l);
  sumRight += static_cast<uint32_t>(r);
}

template <bool Stereo>
void SumRun(TFirRuns& f, uint32_t count, int32_t& sumLeft, int32_t& sumRight) {
  const auto n = static_cast<uint32_t>(f.Taps);
  auto accLeft = static_cast<uint32_t>(sumLeft), accRight = static_cast<uint32_t>(sumRight);
  DropOldChanges(f, f.Tick, n - 1);
  // Ticks that a change still reaches (it is younger than N - 1 ticks),
  // then the ticks that see this value only.
  uint32_t reached = 0;
  if (f.Oldest != f.End) {
    const uint32_t youngest = f.Tick - f.ChangeTick[f.End - 1];
    reached = n - 1 - youngest;
    if (reached > count) reached = count;
  }
  for (uint32_t done = 0; done < reached;) {
    const uint32_t part = reached - done < kSideBySide ? reached - done : kSideBySide;
    const uint32_t first = f.Tick + done;
    DropOldChanges(f, first, n - 1);
    if (f.Wide) {
      SumTicksExactly<Stereo>(f, first, part, accLeft, accRight);
    } else {
      SumTicksSideBySide<Stereo>(f, first, part, accLeft, accRight);
    }
    done += part;
  }
  const uint32_t steady = count - reached;
  accLeft += steady * static_cast<uint32_t>(f.SteadyLeft);
  if constexpr (Stereo) accRight += steady * static_cast<uint32_t>(f.SteadyRight);
  sumLeft = static_cast<int32_t>(accLeft);
  sumRight = static_cast<int32_t>(accRight);
  f.Tick += count;
}

}  // namespace

void SumFirRun(TFirRuns& f, bool stereo, uint32_t count, int32_t& sumLeft, int32_t& sumRight) {
  if (stereo) {
    SumRun<true>(f, count, sumLeft, sumRight);
  } else {
    SumRun<false>(f, count, sumLeft, sumRight);
  }
}

}  // namespace ay
