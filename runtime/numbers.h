// Numbers given as text (command-line arguments, fields of test lines).
// Every program converts through these, so that a bad number is always
// reported the same way: a TRunError naming the text (exit code 217).
#pragma once
#include <cstdint>
#include <string_view>

// A decimal integer: an optional leading '-' and at least one digit, nothing
// else (no blanks, no '+', no other base), in the signed 32-bit range.
int32_t ParseInteger(std::string_view text);

// A decimal number with an optional fraction ('.' as the point), read
// whole by the standard conversion: an optional leading '-', no blanks, no
// '+'; an exponent and the words inf and nan are read too, and the caller
// decides which values it takes.
long double ParseDecimal(std::string_view text);
