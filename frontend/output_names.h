// Names of the files a program writes from its output base name: the base
// with a suffix (".json", "-2.regs", ...), used unchanged otherwise.
#pragma once
#include <string>

// base + suffix. An empty base (a missing argument) would make hidden files
// named by the suffix alone in the current folder: that throws TRunError.
std::string OutputName(const std::string& base, const std::string& suffix);
