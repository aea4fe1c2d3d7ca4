// The FIR filter in the form the synthesis loop uses: the tick values of
// each side go into a mirrored ring (every value is stored twice, Size
// apart), so that the newest N values always lie side by side and filtering
// is one dot product with the reversed kernel. Pushing a value and filtering
// are separate steps, so a caller filters only the ticks whose output it
// reads. Integer arithmetic makes the result exactly that of ApplyFIR.
#pragma once
#include <cstdint>
#include <vector>

#include "render/chip/fir.h"

namespace ay {

struct TFirWindow {
  int32_t Taps = 0;                // N; 0 while no filter runs
  uint32_t Size = 0;               // ring size, a power of two above N
  uint32_t Next = 0;               // ring slot of the next value
  std::vector<int32_t> Reversed;   // Reversed[j] = kernel[N - 1 - j]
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

// Sum of the window's N newest values (back = 0) or the N values before the
// newest (back = 1) times the kernel, in 64 bits.
int64_t FirDot(const int32_t* oldest, const int32_t* reversed, int32_t taps);

// The filtered value `back` ticks before the newest, as ApplyFIR returned it.
inline int32_t FirOutput(const TFirWindow& w, const std::vector<int32_t>& side, uint32_t back) {
  const uint32_t end = w.Next + w.Size - back;  // one past the newest value used
  const int64_t acc = FirDot(side.data() + end - static_cast<uint32_t>(w.Taps), w.Reversed.data(), w.Taps);
  return static_cast<int32_t>(acc / kFIRScale);
}

}  // namespace ay
