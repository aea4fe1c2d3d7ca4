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
//
// The changes of a stretch of ticks are appended ahead of the samples
// (AppendFirChange), each with the value it starts, and the filtered values
// are then read at any tick the changes have reached: the two before a
// sample for interpolation (FirOutputsAt here, fir_blocks.h eight samples at
// a time), every tick for averaging (fir_ticks.h).
#pragma once
#include <cstdint>
#include <vector>

#include "chip/fir.h"

namespace ay {

// Values and changes below this size keep the double sums exact, with at
// most this many changes in one sum.
constexpr int64_t kNarrowValue = int64_t{1} << 18;
constexpr uint32_t kMostExactChanges = 256;

// The widest vector instructions the sums may use: the machine's, or fewer
// where a test asks (each gives the same values).
enum TVectorWidth : int { kVectorScalar, kVectorAvx2, kVectorAvx512 };

// What this machine has (AVX2 counts with FMA).
TVectorWidth MachineVectorWidth();

struct TFirRuns {
  TVectorWidth Widest = kVectorAvx512;   // kept by ResetFirRuns
  int32_t Taps = 0;                 // N; 0 while no filter runs
  int64_t KernelSum = 0;            // K[N]
  std::vector<int32_t> Rest;        // K[N] - K[m] for m = 0 .. N + 1 (0 from N on)
  std::vector<double> RestValues;   // the same as doubles
  std::vector<double> StepSums;     // K[clamp(m, 0, N)] for m = -8 .. N + 8 (fir_ticks.h)
  // The changes kept, oldest first, at [Oldest, End): tick, change of
  // each side, and the changes as doubles.
  std::vector<uint32_t> ChangeTick;
  std::vector<int32_t> ChangeLeft, ChangeRight;
  std::vector<double> ChangeLeftValue, ChangeRightValue;
  uint32_t Oldest = 0, End = 0;
  // Appended ahead of the samples: the value from each change on, the value
  // before the oldest change, and the first change after the tick last read.
  std::vector<int32_t> AfterLeft, AfterRight;
  int32_t BaseLeft = 0, BaseRight = 0;
  uint32_t Reached = 0;
  bool Wide = false;                // a value or change too large for the doubles
  uint32_t Tick = 0;                // ticks pushed, wrapping: the next tick's number
  int32_t ValueLeft = 0, ValueRight = 0;  // value of the newest tick
};

// The change history is kept in these arrays, side by side.
template <class Each>
void ForEachChangeArray(TFirRuns& f, const Each& each) {
  each(f.ChangeTick);
  each(f.ChangeLeft);
  each(f.ChangeRight);
  each(f.ChangeLeftValue);
  each(f.ChangeRightValue);
  each(f.AfterLeft);
  each(f.AfterRight);
}

// The width the sums use: the machine's, at most Widest.
inline TVectorWidth VectorWidth(const TFirRuns& f) {
  const TVectorWidth machine = MachineVectorWidth();
  return machine < f.Widest ? machine : f.Widest;
}

// K[clamp(m, 0, N)]: the sum of the first m coefficients.
inline int64_t StepSum(const TFirRuns& f, int64_t m) {
  if (m <= 0) return 0;
  if (m >= f.Taps) return f.KernelSum;
  return f.KernelSum - f.Rest[static_cast<size_t>(m)];
}

// Whether tick `tick` is t or comes before it (tick numbers wrap).
inline bool AtOrBefore(uint32_t tick, uint32_t t) { return t - tick < 0x80000000u; }

// The end of the changes at or before tick t, found from Reached on.
inline uint32_t ChangesUpTo(const TFirRuns& f, uint32_t t) {
  uint32_t i = f.Reached;
  while (i != f.End && AtOrBefore(f.ChangeTick[i], t)) ++i;
  return i;
}

// Sizes the history for the filter and clears it (every earlier tick 0).
void ResetFirRuns(const TFilter& filter, TFirRuns& runs);

// Sums over the changes [from, to) of d x Rest[age + 1] (newest) and of
// d x Rest[age] (before), age being the ticks from the change to `newest`.
struct TChangeSums {
  int64_t NewestLeft = 0, BeforeLeft = 0, NewestRight = 0, BeforeRight = 0;
};
TChangeSums SumChangesSideBySide(const TFirRuns& f, uint32_t newest, uint32_t from, uint32_t to);
// Whether SumChangesSideBySide is worth calling for so many changes.
bool SideBySideFor(const TFirRuns& f, uint32_t changes);

// Makes room for `count` more appended changes.
void ReserveFirChanges(TFirRuns& f, uint32_t count);

// Appends a change to the value (left, right) at tick `tick`, the newest so
// far; no change is forgotten. Room must have been reserved.
inline void AppendFirChange(TFirRuns& f, uint32_t tick, int32_t left, int32_t right) {
  const uint32_t i = f.End++;
  const int64_t dl = int64_t{left} - f.ValueLeft, dr = int64_t{right} - f.ValueRight;
  const auto narrow = [](int64_t v) { return v > -kNarrowValue && v < kNarrowValue; };
  f.Wide |= !(narrow(dl) && narrow(dr) && narrow(left) && narrow(right));
  // The steps wrap at 32 bits, as the sums of the ticks one by one would.
  const auto stepLeft = static_cast<int32_t>(static_cast<uint32_t>(dl));
  const auto stepRight = static_cast<int32_t>(static_cast<uint32_t>(dr));
  f.ChangeTick[i] = tick;
  f.ChangeLeft[i] = stepLeft;
  f.ChangeRight[i] = stepRight;
  f.ChangeLeftValue[i] = static_cast<double>(stepLeft);
  f.ChangeRightValue[i] = static_cast<double>(stepRight);
  f.AfterLeft[i] = left;
  f.AfterRight[i] = right;
  f.ValueLeft = left;
  f.ValueRight = right;
}

// Forgets the appended changes that no tick from t - 1 on can see (N or
// more ticks before t).
inline void ForgetChangesSeenBy(TFirRuns& f, uint32_t t) {
  const auto n = static_cast<uint32_t>(f.Taps);
  uint32_t i = f.Oldest;
  while (i != f.End && t - f.ChangeTick[i] >= n && AtOrBefore(f.ChangeTick[i], t)) ++i;
  if (i == f.Oldest) return;
  f.BaseLeft = f.AfterLeft[i - 1];
  f.BaseRight = f.AfterRight[i - 1];
  f.Oldest = i;
  if (f.Reached < i) f.Reached = i;
}

// The filtered values of tick t and of tick t - 1, as ApplyFIR returned
// them for those ticks; the right side only when Stereo. The changes must
// have been appended up to tick t at least, and t must not go back.
template <bool Stereo>
inline void FirOutputsAt(TFirRuns& f, uint32_t t, int32_t& newestLeft, int32_t& beforeLeft,
                         int32_t& newestRight, int32_t& beforeRight) {
  // Changes at or before t; then those too old to reach t - 1.
  const uint32_t reached = ChangesUpTo(f, t);
  f.Reached = reached;
  ForgetChangesSeenBy(f, t);
  const uint32_t from = f.Oldest;
  const int32_t valueLeft = reached != from ? f.AfterLeft[reached - 1] : f.BaseLeft;
  const int32_t valueRight = reached != from ? f.AfterRight[reached - 1] : f.BaseRight;
  const int64_t steadyLeft = valueLeft * f.KernelSum, steadyRight = valueRight * f.KernelSum;
  if (reached == from) {
    newestLeft = beforeLeft = FirScaled(steadyLeft);
    if constexpr (Stereo) newestRight = beforeRight = FirScaled(steadyRight);
    return;
  }
  TChangeSums sums;
  uint32_t i = from;
  if (SideBySideFor(f, reached - from)) {
    i = reached - (reached - from) % 4;
    sums = SumChangesSideBySide(f, t, from, i);
  }
  const int32_t* rest = f.Rest.data();
  for (; i != reached; ++i) {
    const uint32_t age = t - f.ChangeTick[i];
    const int64_t restNewest = rest[age + 1], restBefore = rest[age];
    sums.NewestLeft += f.ChangeLeft[i] * restNewest;
    sums.BeforeLeft += f.ChangeLeft[i] * restBefore;
    if constexpr (Stereo) {
      sums.NewestRight += f.ChangeRight[i] * restNewest;
      sums.BeforeRight += f.ChangeRight[i] * restBefore;
    }
  }
  newestLeft = FirScaled(steadyLeft - sums.NewestLeft);
  beforeLeft = FirScaled(steadyLeft - sums.BeforeLeft);
  if constexpr (Stereo) {
    newestRight = FirScaled(steadyRight - sums.NewestRight);
    beforeRight = FirScaled(steadyRight - sums.BeforeRight);
  }
}

}  // namespace ay
