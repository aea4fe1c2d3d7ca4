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
#pragma once
#include <cstdint>
#include <vector>

#include "chip/fir.h"
#include "chip/fir_window.h"

namespace ay {

// A change of the value: at tick Tick, by Left and Right.
struct TFirChange {
  uint32_t Tick;
  int32_t Left, Right;
};

struct TFirRuns {
  int32_t Taps = 0;                 // N; 0 while no filter runs
  int64_t KernelSum = 0;            // K[N]
  std::vector<int32_t> Rest;        // K[N] - K[m] for m = 0 .. 2N + 1 (0 from N on)
  std::vector<double> RestValues;   // the same as doubles
  std::vector<TFirChange> Changes;  // [Oldest, End): the changes still in the window
  uint32_t Oldest = 0, End = 0;
  uint32_t Tick = 0;                // ticks pushed, wrapping: the next tick's number
  int32_t ValueLeft = 0, ValueRight = 0;  // value of the newest tick
};

// Sizes the history for the filter and clears it (every earlier tick 0).
void ResetFirRuns(const TFilter& filter, TFirRuns& runs);

// Appends a change to the value (left, right) at the next tick.
void AddFirChange(TFirRuns& f, int32_t left, int32_t right);

// Forgets the changes `window` or more ticks before tick t.
inline void DropOldChanges(TFirRuns& f, uint32_t t, uint32_t window) {
  while (f.Oldest != f.End && t - f.Changes[f.Oldest].Tick >= window) ++f.Oldest;
}

// Appends `count` ticks (at least 1) of one value.
inline void PushFirRun(TFirRuns& f, int32_t left, int32_t right, uint32_t count) {
  if (left != f.ValueLeft || right != f.ValueRight) AddFirChange(f, left, right);
  f.Tick += count;
}

// The filtered values of the newest tick and of the one before it, as
// ApplyFIR returned them for those ticks; the right side only when Stereo.
template <bool Stereo>
inline void FirRunOutputs(TFirRuns& f, int32_t& newestLeft, int32_t& beforeLeft, int32_t& newestRight,
                          int32_t& beforeRight) {
  const uint32_t newest = f.Tick - 1;
  DropOldChanges(f, newest, static_cast<uint32_t>(f.Taps));
  int64_t nl = 0, nr = 0, bl = 0, br = 0;
  const int32_t* rest = f.Rest.data();
  for (uint32_t i = f.Oldest; i != f.End; ++i) {
    const TFirChange& c = f.Changes[i];
    const uint32_t age = newest - c.Tick;
    const int64_t restNewest = rest[age + 1], restBefore = rest[age];
    nl += c.Left * restNewest;
    bl += c.Left * restBefore;
    if constexpr (Stereo) {
      nr += c.Right * restNewest;
      br += c.Right * restBefore;
    }
  }
  const int64_t steadyLeft = f.ValueLeft * f.KernelSum;
  newestLeft = FirScaled(steadyLeft - nl);
  beforeLeft = FirScaled(steadyLeft - bl);
  if constexpr (Stereo) {
    const int64_t steadyRight = f.ValueRight * f.KernelSum;
    newestRight = FirScaled(steadyRight - nr);
    beforeRight = FirScaled(steadyRight - br);
  }
}

// Appends `count` ticks of the newest value and adds the filtered value of
// each of them to sumLeft and sumRight (wrapping at 32 bits).
void SumFirRun(TFirRuns& f, bool stereo, uint32_t count, int32_t& sumLeft, int32_t& sumRight);

}  // namespace ay
