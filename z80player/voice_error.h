// Failures of the chipvoice program: a bad argument, a file that cannot be
// read or written, an ".ay" container that points outside itself. Each one
// ends the program with a one-line message on standard error and exit code
// 217, the code the run-time library gives an uncaught failure.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace chipvoice {

constexpr int kFailureExitCode = 217;

struct TVoiceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& message);

// Runs body(); any exception it lets out is reported on standard error as
// "<program>: <message>" and turned into exit code 217. Otherwise returns
// body's result.
int RunGuarded(const char* program, const std::function<int()>& body);

// A whole decimal number with an optional sign that fits a signed 32-bit
// value; anything else (empty text, trailing characters, overflow) fails
// with the argument's name in the message.
int32_t ParseInt32(const std::string& text, const char* what);

}  // namespace chipvoice
