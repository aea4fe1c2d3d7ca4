// The chiprender program: renders a module file (one or two chips) to raw
// signed 16-bit little-endian stereo PCM for a number of seconds, or until
// every chip's song has played once, and reports what it wrote.
#pragma once
#include <string>
#include <vector>

constexpr const char* kChiprenderUsage =
    "chiprender <module> <out.raw> <seconds> [YM|AY] [sample rate] [allocation]";
constexpr int kExitUsage = 1;

// Runs the program on its arguments (without the program name); prints its
// report line (on standard error when the output is the standard output) and
// answers the exit code. File and number failures throw.
int Chiprender(const std::vector<std::string>& args);
