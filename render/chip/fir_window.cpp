/*
 * Prepares the mirrored FIR ring for a filter and computes its dot product. ResetFirWindow must
 * run before any push, because PushFirValue masks with Size - 1 and indexes Left and Right.
 */
#include "render/chip/fir_window.h"

namespace ay {

void ResetFirWindow(const TFilter& filter, TFirWindow& window) {
  window.Next = 0;
  if (filter.FilterMode < 0 || filter.FIRKernel.empty()) {
    window.Taps = 0;
    window.Size = 0;
    window.Reversed.clear();
    window.Left.clear();
    window.Right.clear();
    return;
  }
  window.Taps = static_cast<int32_t>(filter.FIRKernel.size());
  window.Size = 1;
  while (window.Size <= static_cast<uint32_t>(window.Taps)) window.Size <<= 1;
  window.Reversed.assign(filter.FIRKernel.rbegin(), filter.FIRKernel.rend());
  window.Left.assign(2 * window.Size, 0);
  window.Right.assign(2 * window.Size, 0);
}

// Integer sums are exact in any order, so the loop may be vectorised freely.
__attribute__((target_clones("avx2", "default")))
int64_t FirDot(const int32_t* oldest, const int32_t* reversed, int32_t taps) {
  int64_t acc = 0;
  for (int32_t j = 0; j < taps; ++j) acc += static_cast<int64_t>(oldest[j]) * reversed[j];
  return acc;
}

}  // namespace ay
