// Fuzzes the transposition check on arbitrary text: every line either gives
// a result line or throws the conversion failure the program reports.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/run_error.h"
#include "tools/transposecheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char>(data[i]));
    }
  }
  try {
    const auto out = RunTransposeCheck(lines);
    if (out.size() < 1024) __builtin_trap();
  } catch (const TRunError&) {
  }
  return 0;
}
