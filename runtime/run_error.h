// The one kind of failure the programs raise themselves: a file that cannot
// be opened, read or written, text that is not a number, an input that
// points outside itself. RunMain reports its text as the program's one line
// on standard error (exit code 217).
#pragma once
#include <stdexcept>

struct TRunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
