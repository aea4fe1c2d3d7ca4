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

namespace ay {

struct TFirRuns {
  int32_t Taps = 0;                 // N; 0 while no filter runs
  int64_t KernelSum = 0;            // K[N]
  std::vector<int32_t> Rest;        // K[N] - K[m] for m = 0 .. N
  uint32_t Mask = 0;                // ring size - 1
  std::vector<uint32_t> ChangeTick; // ring of the changes still in the window, oldest first
  std::vector<int32_t> ChangeLeft, ChangeRight;
  uint32_t Oldest = 0, Changes = 0;
  uint32_t Tick = 0;                // ticks pushed, wrapping: the next tick's number
  int32_t ValueLeft = 0, ValueRight = 0;  // value of the newest tick
};

// Sizes the history for the filter and clears it (every earlier tick 0).
void ResetFirRuns(const TFilter& filter, TFirRuns& runs);

// Appends `count` ticks (at least 1) of one value.
inline void PushFirRun(TFirRuns& f, int32_t left, int32_t right, uint32_t count);

// The filtered values of the newest tick and of the one before it, as
// ApplyFIR returned them for those ticks; only the left side when !stereo.
void FirRunOutputs(TFirRuns& f, bool stereo, int32_t& newestLeft, int32_t& beforeLeft,
                   int32_t& newestRight, int32_t& beforeRight);

// Appends `count` ticks of one value and adds the filtered value of each
// of them to sumLeft and sumRight (wrapping at 32 bits).
void PushFirRunSummed(TFirRuns& f, bool stereo, int32_t left, int32_t right, uint32_t count,
                      int32_t& sumLeft, int32_t& sumRight);

namespace detail {
void AddFirChange(TFirRuns& f, int32_t left, int32_t right);
}

inline void PushFirRun(TFirRuns& f, int32_t left, int32_t right, uint32_t count) {
  if (left != f.ValueLeft || right != f.ValueRight) detail::AddFirChange(f, left, right);
  f.Tick += count;
}

}  // namespace ay
