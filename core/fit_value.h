// Bringing a value into the range a stored form holds, counting the values
// that this changes: the writers answer the count so that a program can say
// how many values did not survive the conversion.
#pragma once
#include <algorithm>
#include <cstdint>

// `value` brought into lo..hi; `changed` counts it when that changed it.
template <typename T>
T FitValue(T value, T lo, T hi, int32_t& changed) {
  const T fitted = std::clamp(value, lo, hi);
  if (fitted != value) ++changed;
  return fitted;
}
