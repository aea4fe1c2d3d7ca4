// Interpolated samples taken eight at a time from the filter's change
// history (fir_runs.h). Samples fall due every SampleStep (16.16 ticks); a
// block's first sample lies `phase` (0 to 65535) before the tick it is
// taken after, and that phase alone fixes how many ticks lie between the
// block's samples and each one's fraction: with k x SampleStep = q x 65536
// + r, the k-th sample is taken q ticks after the first, or q + 1 when the
// phase is below r. So there are at most eight layouts, each prepared once
// for the step and the filter: the filter's step sums K[m] (the sum of the
// first m coefficients) as each sample of the block sees a change at a
// given age, in rows of eight doubles, and the fractions.
//
// The sums are taken in doubles, eight samples side by side (in one AVX-512
// register or two AVX2 ones); they are exact where TFirRuns::Wide is clear
// (see fir_runs.h), so the values are those of the tick-by-tick filter and
// of Interpolate. Machines without AVX2 and wide values take the samples
// one by one (FirOutputsAt).
#pragma once
#include <cstdint>
#include <vector>

#include "chip/fir_runs.h"
#include "chip/timing.h"

namespace ay {

constexpr int32_t kBlockSamples = 8;

struct TFirBlocks {
  TVectorWidth Width = kVectorScalar;     // the sums' width (scalar: the blocks are not used)
  int32_t Step = 0;                       // the SampleStep they were made for
  int32_t Taps = 0;                       // and the filter's length
  uint32_t Span = 0;                      // most ticks from a block's first sample to its last
  size_t RowCount = 0;                    // rows per layout: Span + 1 + N
  int32_t Remainder[kBlockSamples] = {};  // r of each sample (0 for the first)
  // Per layout (the count of samples k > 0 whose r is at most the phase):
  // ticks from the first sample, fraction plus the phase, and the rows.
  uint32_t Ticks[kBlockSamples][kBlockSamples] = {};
  int32_t Fraction[kBlockSamples][kBlockSamples] = {};
  std::vector<double> Rows;               // [layout][row][sample]
};

// Prepares the layouts for the step and the filter of `f` (nothing to do
// when they are those of last time).
void PrepareFirBlocks(const TFirRuns& f, int32_t step, TFirBlocks& b);

// Drops the layouts (the filter has changed); the next call prepares them.
void ForgetFirBlocks(TFirBlocks& b);

// Makes up to `most` samples (whole blocks) into left and right, unclipped,
// moving `due` on by the samples made. `due` (16.16, above 0) is the first
// sample's time from the start of tick `first`: it is taken once
// c = ceil(due) ticks from there have been pushed, as Interpolate between
// the filtered values of ticks first + c - 2 and first + c - 1. Stops where
// a block would need a tick at or after first + `appended` (whose changes
// are not appended yet), and answers the samples made.
int32_t InterpolateBlocks(TFirRuns& f, const TFirBlocks& b, uint32_t first, uint32_t appended, int64_t& due,
                          int32_t most, int32_t* left, int32_t* right);

}  // namespace ay
