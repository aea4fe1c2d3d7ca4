#include "chip/fir_runs.h"

#include <cstdlib>

namespace ay {

namespace {

// Sums of up to this many ticks are taken side by side in doubles.
constexpr uint32_t kSideBySide = 64;
// Every integer below 2^53 is a double, and so is every sum of them that
// stays below it: then the double arithmetic is exact.
constexpr double kExactBelow = 9007199254740992.0;
constexpr double kFIRScaleInverse = 1.0 / static_cast<double>(kFIRScale);

}  // namespace

void ResetFirRuns(const TFilter& filter, TFirRuns& f) {
  f.Oldest = f.End = 0;
  f.Tick = 0;
  f.ValueLeft = f.ValueRight = 0;
  if (filter.FilterMode == kFilterAverage || filter.FIRKernel.empty()) {
    f.Taps = 0;
    f.KernelSum = 0;
    f.Rest.clear();
    f.RestValues.clear();
    f.Changes.clear();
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
    prefix += filter.FIRKernel[m];
  }
  f.RestValues.assign(f.Rest.begin(), f.Rest.end());
  // The changes of the last N ticks fit twice over; the live ones move to
  // the front when the end is reached.
  f.Changes.assign(2 * (static_cast<size_t>(n) + 2), TFirChange{});
}

void AddFirChange(TFirRuns& f, int32_t left, int32_t right) {
  DropOldChanges(f, f.Tick, static_cast<uint32_t>(f.Taps));
  if (f.End == f.Changes.size()) {
    uint32_t to = 0;
    for (uint32_t i = f.Oldest; i != f.End; ++i) f.Changes[to++] = f.Changes[i];
    f.Oldest = 0;
    f.End = to;
  }
  f.Changes[f.End++] = {f.Tick, static_cast<int32_t>(static_cast<uint32_t>(left) - static_cast<uint32_t>(f.ValueLeft)),
                        static_cast<int32_t>(static_cast<uint32_t>(right) - static_cast<uint32_t>(f.ValueRight))};
  f.ValueLeft = left;
  f.ValueRight = right;
}

namespace {

// The filtered values of `count` ticks from tick `first` on, every change
// still counting for the first of them, one tick at a time in 64 bits.
template <bool Stereo>
void SumTicksExactly(const TFirRuns& f, uint32_t first, uint32_t count, uint32_t& sumLeft, uint32_t& sumRight) {
  const int64_t steadyLeft = f.ValueLeft * f.KernelSum, steadyRight = f.ValueRight * f.KernelSum;
  for (uint32_t t = first; t != first + count; ++t) {
    int64_t left = steadyLeft, right = steadyRight;
    for (uint32_t i = f.Oldest; i != f.End; ++i) {
      const TFirChange& c = f.Changes[i];
      const int64_t rest = f.Rest[t - c.Tick + 1];
      left -= c.Left * rest;
      if constexpr (Stereo) right -= c.Right * rest;
    }
    sumLeft += static_cast<uint32_t>(FirScaled(left));
    if constexpr (Stereo) sumRight += static_cast<uint32_t>(FirScaled(right));
  }
}

// The same side by side in doubles, when every sum stays below 2^53.
template <bool Stereo>
bool SumTicksSideBySide(const TFirRuns& f, uint32_t first, uint32_t count, uint32_t& sumLeft,
                        uint32_t& sumRight) {
  double bound = std::abs(static_cast<double>(f.ValueLeft)) + std::abs(static_cast<double>(f.ValueRight));
  for (uint32_t i = f.Oldest; i != f.End; ++i) {
    bound += std::abs(static_cast<double>(f.Changes[i].Left)) + std::abs(static_cast<double>(f.Changes[i].Right));
  }
  if (bound * 2.0 * static_cast<double>(f.KernelSum < 0 ? -f.KernelSum : f.KernelSum) >= kExactBelow) return false;
  double left[kSideBySide], right[kSideBySide];
  const auto steadyLeft = static_cast<double>(f.ValueLeft * f.KernelSum);
  const auto steadyRight = static_cast<double>(f.ValueRight * f.KernelSum);
  for (uint32_t t = 0; t < count; ++t) {
    left[t] = steadyLeft;
    right[t] = steadyRight;
  }
  for (uint32_t i = f.Oldest; i != f.End; ++i) {
    const TFirChange& c = f.Changes[i];
    const double* rest = f.RestValues.data() + (first - c.Tick + 1);
    const auto dl = static_cast<double>(c.Left), dr = static_cast<double>(c.Right);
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
  return true;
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
    const uint32_t youngest = f.Tick - f.Changes[f.End - 1].Tick;
    reached = n - 1 - youngest;
    if (reached > count) reached = count;
  }
  for (uint32_t done = 0; done < reached;) {
    const uint32_t part = reached - done < kSideBySide ? reached - done : kSideBySide;
    const uint32_t first = f.Tick + done;
    DropOldChanges(f, first, n - 1);
    if (!SumTicksSideBySide<Stereo>(f, first, part, accLeft, accRight)) {
      SumTicksExactly<Stereo>(f, first, part, accLeft, accRight);
    }
    done += part;
  }
  const uint32_t steady = count - reached;
  accLeft += steady * static_cast<uint32_t>(FirScaled(f.ValueLeft * f.KernelSum));
  if constexpr (Stereo) accRight += steady * static_cast<uint32_t>(FirScaled(f.ValueRight * f.KernelSum));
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
