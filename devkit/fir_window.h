// The FIR filter in the form the tick-by-tick synthesis uses
// (reference_synthesis.h): the tick values of each side go into a mirrored
// ring (every value is stored twice, Size apart), so that the newest N
// values always lie side by side and filtering is one dot product with the
// reversed kernel. Pushing a value and filtering are separate steps, so a
// caller filters only the ticks whose output it reads. Integer arithmetic
// makes the result exactly that of ApplyFIR.
#pragma once
#include <cstdint>
#include <vector>

#include "chip/fir.h"

namespace ay {

// Multiply-adds done side by side; the kernel is padded to a multiple.
constexpr int32_t kFirLanes = 8;

struct TFirWindow {
  int32_t Taps = 0;                // N rounded up to kFirLanes; 0 while no filter runs
  uint32_t Size = 0;               // ring size, a power of two above N
  uint32_t Next = 0;               // ring slot of the next value
  std::vector<int32_t> Reversed;   // zeros, then kernel[N - 1] ... kernel[0]
  std::vector<int32_t> Left, Right;  // 2 x Size values each
};

// Sizes the ring for the filter and fills it with zeros (no ring when the
// filter mode is the plain averager).
void ResetFirWindow(const TFilter& filter, TFirWindow& window);

inline void PushFirValue(TFirWindow& w, int32_t left, int32_t right) {
  w.Left[w.Next] = left;
  w.Left[w.Next + w.Size] = left;
  w.Right[w.Next] = right;
  w.Right[w.Next + w.Size] = right;
  w.Next = (w.Next + 1) & (w.Size - 1);
}

// Sums of a window of N values times the kernel, in 64 bits: `newest` for
// the window that starts at `oldest`, `before` for the one a value earlier.
struct TFirSums {
  int64_t Newest = 0;
  int64_t Before = 0;
};
TFirSums FirDot(const int32_t* oldest, const int32_t* reversed, int32_t taps);

// The filtered values of the newest tick and of the one before it, as
// ApplyFIR returned them for those ticks.
inline void FirOutputs(const TFirWindow& w, const std::vector<int32_t>& side, int32_t& newest,
                       int32_t& before) {
  const uint32_t oldest = w.Next + w.Size - static_cast<uint32_t>(w.Taps);
  const TFirSums sums = FirDot(side.data() + oldest, w.Reversed.data(), w.Taps);
  newest = FirScaled(sums.Newest);
  before = FirScaled(sums.Before);
}

// The filtered value of the newest tick only.
int32_t FirNewest(const TFirWindow& w, const std::vector<int32_t>& side);

}  // namespace ay
