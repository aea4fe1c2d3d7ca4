// The one number rule of every program: decimal digits with an optional
// leading '-', nothing else.
#include "runtime/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/run_error.h"

// Leading zeros and a negative zero are accepted, and both ends of the 32-bit range parse exactly.
TEST(ParseInteger, AcceptsDecimalWithOptionalMinus) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0}, {"7", 7}, {"-2", -2}, {"0012", 12}, {"-0", 0},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"65535", 65535},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseInteger(text), value) << text;
}

// Any of these throws: spaces, a CR, a plus sign, a second or trailing minus, a base prefix,
// trailing letters, or a value past either end of int32_t.
TEST(ParseInteger, RejectsAnythingElse) {
  for (const char* text : {"", "-", " 1", "1 ", "1\r", "+1", "1a", "0x10", "$10", "--1", "1-",
                           "2147483648", "-2147483649", "99999999999999999999"}) {
    EXPECT_THROW(ParseInteger(text), TRunError) << '"' << text << '"';
  }
}

// A fraction after a point is read, and "inf" gives infinity. A comma, a unit suffix, a plus sign
// or surrounding space still throws.
TEST(ParseDecimal, ReadsAFractionAfterAPoint) {
  EXPECT_EQ(ParseDecimal("20"), 20.0L);
  EXPECT_EQ(ParseDecimal("5.5"), 5.5L);
  EXPECT_EQ(ParseDecimal("-0.25"), -0.25L);
  EXPECT_TRUE(std::isinf(ParseDecimal("inf")));
  for (const char* text : {"", "+1", " 1", "1 ", "1,5", "1.5s", "x"}) {
    EXPECT_THROW(ParseDecimal(text), TRunError) << '"' << text << '"';
  }
}
