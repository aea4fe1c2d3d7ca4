#include "chip/fir_runs.h"

#include "chip/fir_window.h"

namespace ay {

void ResetFirRuns(const TFilter& filter, TFirRuns& f) {
  f.Oldest = f.Changes = 0;
  f.Tick = 0;
  f.ValueLeft = f.ValueRight = 0;
  if (filter.FilterMode == kFilterAverage || filter.FIRKernel.empty()) {
    f.Taps = 0;
    f.KernelSum = 0;
    f.Mask = 0;
    f.Rest.clear();
    f.ChangeTick.clear();
    f.ChangeLeft.clear();
    f.ChangeRight.clear();
    return;
  }
  const auto n = static_cast<int32_t>(filter.FIRKernel.size());
  f.Taps = n;
  int64_t sum = 0;
  for (int32_t k : filter.FIRKernel) sum += k;
  f.KernelSum = sum;
  f.Rest.assign(static_cast<size_t>(n) + 1, 0);
  int64_t prefix = 0;
  for (int32_t m = 0; m <= n; ++m) {
    f.Rest[m] = static_cast<int32_t>(sum - prefix);
    if (m < n) prefix += filter.FIRKernel[m];
  }
  // Changes of the last N ticks plus the one being added.
  uint32_t size = 1;
  while (size < static_cast<uint32_t>(n) + 2) size <<= 1;
  f.Mask = size - 1;
  f.ChangeTick.assign(size, 0);
  f.ChangeLeft.assign(size, 0);
  f.ChangeRight.assign(size, 0);
}

namespace {

// Forgets the changes `window` or more ticks before tick t.
void DropOldChanges(TFirRuns& f, uint32_t t, uint32_t window) {
  while (f.Changes > 0 && t - f.ChangeTick[f.Oldest] >= window) {
    f.Oldest = (f.Oldest + 1) & f.Mask;
    --f.Changes;
  }
}

// Sum over the changes of d x Rest[t - b + shift].
template <bool Stereo>
void SumChanges(const TFirRuns& f, uint32_t t, uint32_t shift, int64_t& left, int64_t& right) {
  for (uint32_t i = 0, at = f.Oldest; i < f.Changes; ++i, at = (at + 1) & f.Mask) {
    const int64_t rest = f.Rest[t - f.ChangeTick[at] + shift];
    left += f.ChangeLeft[at] * rest;
    if constexpr (Stereo) right += f.ChangeRight[at] * rest;
  }
}

template <bool Stereo>
void SumRun(TFirRuns& f, uint32_t count, int32_t& sumLeft, int32_t& sumRight) {
  const auto n = static_cast<uint32_t>(f.Taps);
  const int64_t steadyLeft = f.ValueLeft * f.KernelSum, steadyRight = f.ValueRight * f.KernelSum;
  auto accLeft = static_cast<uint32_t>(sumLeft), accRight = static_cast<uint32_t>(sumRight);
  uint32_t t = f.Tick;
  const uint32_t end = f.Tick + count;
  // Ticks that a change still reaches: one by one.
  for (; t != end; ++t) {
    DropOldChanges(f, t, n - 1);
    if (f.Changes == 0) break;
    int64_t left = 0, right = 0;
    SumChanges<Stereo>(f, t, 1, left, right);
    accLeft += static_cast<uint32_t>(FirScaled(steadyLeft - left));
    if constexpr (Stereo) accRight += static_cast<uint32_t>(FirScaled(steadyRight - right));
  }
  // The rest see this value only.
  const uint32_t steady = end - t;
  accLeft += steady * static_cast<uint32_t>(FirScaled(steadyLeft));
  if constexpr (Stereo) accRight += steady * static_cast<uint32_t>(FirScaled(steadyRight));
  sumLeft = static_cast<int32_t>(accLeft);
  sumRight = static_cast<int32_t>(accRight);
  f.Tick = end;
}

}  // namespace

namespace detail {

void AddFirChange(TFirRuns& f, int32_t left, int32_t right) {
  DropOldChanges(f, f.Tick, static_cast<uint32_t>(f.Taps));
  const uint32_t at = (f.Oldest + f.Changes) & f.Mask;
  f.ChangeTick[at] = f.Tick;
  f.ChangeLeft[at] = static_cast<int32_t>(static_cast<uint32_t>(left) - static_cast<uint32_t>(f.ValueLeft));
  f.ChangeRight[at] = static_cast<int32_t>(static_cast<uint32_t>(right) - static_cast<uint32_t>(f.ValueRight));
  ++f.Changes;
  f.ValueLeft = left;
  f.ValueRight = right;
}

}  // namespace detail

void FirRunOutputs(TFirRuns& f, bool stereo, int32_t& newestLeft, int32_t& beforeLeft,
                   int32_t& newestRight, int32_t& beforeRight) {
  const uint32_t newest = f.Tick - 1;
  DropOldChanges(f, newest, static_cast<uint32_t>(f.Taps));
  int64_t nl = 0, nr = 0, bl = 0, br = 0;
  if (stereo) {
    SumChanges<true>(f, newest, 1, nl, nr);
    SumChanges<true>(f, newest, 0, bl, br);
  } else {
    SumChanges<false>(f, newest, 1, nl, nr);
    SumChanges<false>(f, newest, 0, bl, br);
  }
  const int64_t steadyLeft = f.ValueLeft * f.KernelSum, steadyRight = f.ValueRight * f.KernelSum;
  newestLeft = FirScaled(steadyLeft - nl);
  beforeLeft = FirScaled(steadyLeft - bl);
  newestRight = FirScaled(steadyRight - nr);
  beforeRight = FirScaled(steadyRight - br);
}

void PushFirRunSummed(TFirRuns& f, bool stereo, int32_t left, int32_t right, uint32_t count,
                      int32_t& sumLeft, int32_t& sumRight) {
  if (left != f.ValueLeft || right != f.ValueRight) detail::AddFirChange(f, left, right);
  if (stereo) {
    SumRun<true>(f, count, sumLeft, sumRight);
  } else {
    SumRun<false>(f, count, sumLeft, sumRight);
  }
}

}  // namespace ay
