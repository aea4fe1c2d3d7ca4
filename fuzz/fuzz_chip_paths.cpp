// Fuzz target: the bytes choose the settings (rate, clock, output format,
// one or two chips, level tables, beeper constant, buffer length) and a
// sequence of register writes, clock changes and runs of ticks; the event
// form of the synthesis and the tick-by-tick form run side by side and must
// give the same bytes and leave the chips alike, with the sums at whichever
// vector width the bytes choose (at most the machine's).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "devkit/synthesis_forms.h"

namespace {

constexpr int kSteps = 200;

// Numbers drawn from the input, four bytes at a time; 0 once it is used up.
struct TByteDraw {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  uint32_t operator()(uint32_t n) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && At < Size; ++i) v = (v << 8) | Data[At++];
    return n == 0 ? 0 : v % n;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TByteDraw draw{data, size};
  const auto kernel = static_cast<ay::TVectorWidth>(draw(3));
  const synthesis_forms::TTrial trial = synthesis_forms::RunTrial(draw, kSteps, kernel);
  if (!trial.Same) {
    std::fprintf(stderr, "the two forms differ: %s\n", trial.Where.c_str());
    std::abort();
  }
  return 0;
}
