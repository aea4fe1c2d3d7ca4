/*
 * Turns text into numbers, and a bad number into a TRunError quoting the text. ParseInteger scans
 * the digits itself, so it can insist on a strict form and on the 32-bit range. ParseDecimal
 * leaves the reading to std::from_chars and only requires that the whole text is used.
 */
#include "runtime/numbers.h"

#include <charconv>
#include <limits>
#include <string>

#include "runtime/run_error.h"

namespace {

[[noreturn]] void RaiseNotAnInteger(std::string_view text) {
  throw TRunError("\"" + std::string(text) + "\" is not a valid integer value");
}

}  // namespace

int32_t ParseInteger(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty()) RaiseNotAnInteger(text);
  // Accumulate the magnitude in 64 bits; stop as soon as it leaves 32 bits.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (char ch : digits) {
    // The bound is checked before each digit is added, so the magnitude stays far inside 64 bits:
    // for 99999999999, the eleventh digit is refused because 9999999999 already exceeds kLimit.
    if (ch < '0' || ch > '9' || value > kLimit) RaiseNotAnInteger(text);
    value = value * 10 + (ch - '0');
  }
  // -2147483648 has magnitude kLimit and fits once negated, while 2147483648 passes the loop but
  // is refused by the range check below.
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    RaiseNotAnInteger(text);
  }
  return static_cast<int32_t>(value);
}

long double ParseDecimal(std::string_view text) {
  long double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) {
    throw TRunError("\"" + std::string(text) + "\" is not a valid floating point value");
  }
  return value;
}
