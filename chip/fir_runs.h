// The FIR filter over a tick stream made of constant runs. The filtered
// value of tick t is the sum of kernel[i] x value[t - i]; written with the
// changes of the value (d at tick b: the value from b on minus the value
// before), it is
//
//   value[t] x K[N]  -  sum over changes of d x (K[N] - K[t - b + 1]),
//
// K[m] being the sum of the first m coefficients. A change older than N - 1
// ticks adds nothing, so the filter keeps only the changes of the last N
// ticks and a table of K[N] - K[m]. With integer coefficients and 64-bit
// sums the result is exactly that of ApplyFIR on the same ticks (values
// before the first tick count as 0), at a cost per change and per output
// rather than per tick and tap.
//
// Sums of many changes are also taken four at a time in doubles, which is
// exact while every term and sum stays below 2^53: values and changes
// under 2^18 in size (the level tables give at most 2^16), coefficient
// sums under 2^25 and at most a few hundred terms.
#pragma once
#include <cstdint>
#include <vector>

#include "chip/fir.h"
#include "chip/fir_window.h"

namespace ay {

struct TFirRuns {
  int32_t Taps = 0;                 // N; 0 while no filter runs
  int64_t KernelSum = 0;            // K[N]
  std::vector<int32_t> Rest;        // K[N] - K[m] for m = 0 .. N + 65 (0 from N on)
  std::vector<double> RestValues;   // the same as doubles
  // The changes still in the window, oldest first, at [Oldest, End): tick,
  // change of each side, and the changes as doubles.
  std::vector<uint32_t> ChangeTick;
  std::vector<int32_t> ChangeLeft, ChangeRight;
  std::vector<double> ChangeLeftValue, ChangeRightValue;
  uint32_t Oldest = 0, End = 0;
  bool Wide = false;                // a value or change too large for the doubles
  uint32_t Tick = 0;                // ticks pushed, wrapping: the next tick's number
  int32_t ValueLeft = 0, ValueRight = 0;  // value of the newest tick
  int32_t SteadyLeft = 0, SteadyRight = 0;  // its filtered value once no change reaches
};

// Sizes the history for the filter and clears it (every earlier tick 0).
void ResetFirRuns(const TFilter& filter, TFirRuns& runs);

// Appends a change to the value (left, right) at the next tick.
void AddFirChange(TFirRuns& f, int32_t left, int32_t right);

// Forgets the changes `window` or more ticks before tick t.
inline void DropOldChanges(TFirRuns& f, uint32_t t, uint32_t window) {
  while (f.Oldest != f.End && t - f.ChangeTick[f.Oldest] >= window) ++f.Oldest;
}

// Appends `count` ticks (at least 1) of one value.
inline void PushFirRun(TFirRuns& f, int32_t left, int32_t right, uint32_t count) {
  if (left != f.ValueLeft || right != f.ValueRight) AddFirChange(f, left, right);
  f.Tick += count;
}

// Sums over the changes [from, to) of d x Rest[age + 1] (newest) and of
// d x Rest[age] (before), age being the ticks from the change to `newest`.
struct TChangeSums {
  int64_t NewestLeft = 0, BeforeLeft = 0, NewestRight = 0, BeforeRight = 0;
};
TChangeSums SumChangesSideBySide(const TFirRuns& f, uint32_t newest, uint32_t from, uint32_t to);
// Whether SumChangesSideBySide is worth calling for so many changes.
bool SideBySideFor(const TFirRuns& f, uint32_t changes);

// The filtered values of the newest tick and of the one before it, as
// ApplyFIR returned them for those ticks; the right side only when Stereo.
template <bool Stereo>
inline void FirRunOutputs(TFirRuns& f, int32_t& newestLeft, int32_t& beforeLeft, int32_t& newestRight,
                          int32_t& beforeRight) {
  const uint32_t newest = f.Tick - 1;
  DropOldChanges(f, newest, static_cast<uint32_t>(f.Taps));
  if (f.Oldest == f.End) {
    newestLeft = beforeLeft = f.SteadyLeft;
    if constexpr (Stereo) newestRight = beforeRight = f.SteadyRight;
    return;
  }
  TChangeSums sums;
  uint32_t i = f.Oldest;
  if (SideBySideFor(f, f.End - f.Oldest)) {
    i = f.End - (f.End - f.Oldest) % 4;
    sums = SumChangesSideBySide(f, newest, f.Oldest, i);
  }
  const int32_t* rest = f.Rest.data();
  for (; i != f.End; ++i) {
    const uint32_t age = newest - f.ChangeTick[i];
    const int64_t restNewest = rest[age + 1], restBefore = rest[age];
    sums.NewestLeft += f.ChangeLeft[i] * restNewest;
    sums.BeforeLeft += f.ChangeLeft[i] * restBefore;
    if constexpr (Stereo) {
      sums.NewestRight += f.ChangeRight[i] * restNewest;
      sums.BeforeRight += f.ChangeRight[i] * restBefore;
    }
  }
  const int64_t steadyLeft = f.ValueLeft * f.KernelSum;
  newestLeft = FirScaled(steadyLeft - sums.NewestLeft);
  beforeLeft = FirScaled(steadyLeft - sums.BeforeLeft);
  if constexpr (Stereo) {
    const int64_t steadyRight = f.ValueRight * f.KernelSum;
    newestRight = FirScaled(steadyRight - sums.NewestRight);
    beforeRight = FirScaled(steadyRight - sums.BeforeRight);
  }
}

// Appends `count` ticks of the newest value and adds the filtered value of
// each of them to sumLeft and sumRight (wrapping at 32 bits).
void SumFirRun(TFirRuns& f, bool stereo, uint32_t count, int32_t& sumLeft, int32_t& sumRight);

}  // namespace ay
