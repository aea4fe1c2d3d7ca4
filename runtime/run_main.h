// The top-level handler every program runs its body in. A failure that
// nothing else caught (a TRunError, memory exhausted, anything thrown) ends
// the program with exit code 217 and one line on standard error; the body's
// own exit code passes through.
#pragma once
#include <functional>

constexpr int kUncaughtFailureExitCode = 217;

int RunMain(const std::function<int()>& body);
