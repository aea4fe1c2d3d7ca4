// The filtered value of every tick of a stretch, from the filter's change
// history (fir_runs.h), as averaging needs them. The value of tick t is
//
//   base x K[N]  +  sum over the changes kept of d x K[clamp(t - b + 1, 0, N)]
//
// (base: the value before the oldest change kept; K[m]: the sum of the
// first m coefficients), scaled as FirScaled scales it. Eight ticks are
// taken side by side: for each change, eight consecutive step sums, read
// from one padded table. The sums are exact in doubles where TFirRuns::Wide
// is clear (see fir_runs.h); otherwise, and without AVX2, they are taken in
// 64-bit integers, one tick at a time.
#pragma once
#include <cstdint>

#include "chip/fir_runs.h"

namespace ay {

// Sizes the step-sum table for the filter of `f` (ResetFirRuns calls it).
void PrepareFirTicks(TFirRuns& f);

// Writes the filtered values of ticks first .. first + count - 1 to left
// and right (right only when stereo). The changes must have been appended
// up to the last of them, and `first` must not go back from call to call.
void FilteredTicks(TFirRuns& f, bool stereo, uint32_t first, uint32_t count, int32_t* left, int32_t* right);

}  // namespace ay
