/*
 * Checks that TJsonCheck::Valid accepts well-formed JSON with escapes, exponents and outer
 * whitespace, and rejects trailing commas, leading zeros, plus signs, bad escapes, raw tabs inside
 * strings and trailing text.
 */
#include <gtest/gtest.h>

#include "support/json_check.h"

TEST(JsonCheck, AcceptsAndRejects) {
  for (const char* good : {"{}", "[]", "0", "-12", "1.5e-3", R"({"a":[1,-2,{"b":"x\"\u00E9"}],"c":null})",
                           " [true, false]\n", R"("\\\/\b\f\n\r\t")"}) {
    EXPECT_TRUE(TJsonCheck::Valid(good)) << good;
  }
  for (const char* bad : {"", "{", "[1,]", "{\"a\":1,}", "01", "+1", "1.", "\"a", "\"\t\"", "[1] x",
                          "{a:1}", "\"\\x\"", "\"\\u12G4\"", "tru", "[1 2]"}) {
    EXPECT_FALSE(TJsonCheck::Valid(bad)) << bad;
  }
}
