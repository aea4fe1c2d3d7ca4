// The two forms of the synthesis driven side by side at random: register
// writes at random times inside and between frames (tone, noise and
// envelope periods from 0 to their maximum, every shape, fixed and envelope
// amplitudes, every mixer setting), one or two chips, a constant added to
// each chip (the beeper), clock changes that redesign the filter, every
// output format and filter mode, buffers of any length. The event form must
// give the bytes of the tick-by-tick form, and leave the chips as ticking
// does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "chip/ay_chip.h"
#include "chip/event_source.h"
#include "chip/fir.h"
#include "chip/levels.h"
#include "chip/resampler.h"
#include "chip/timing.h"
#include "devkit/synthesis_forms.h"

using namespace ay;
using namespace synthesis_forms;

// With every width of vector instructions the machine has, down to none (the
// interpolated samples then taken one by one).
TEST(SynthesisForms, RandomWritesAtRandomTimesGiveTheSameBytes) {
  for (const TVectorWidth kernel : {kVectorAvx512, kVectorAvx2, kVectorScalar}) {
    std::mt19937 rng(2024 + kernel);
    const auto draw = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    int64_t compared = 0;
    for (int trial = 0; trial < 60; ++trial) {
      const TTrial t = RunTrial(draw, 300, kernel);
      ASSERT_TRUE(t.Same) << "kernel " << kernel << ", trial " << trial << ": " << t.Where;
      compared += t.Bytes;
    }
    EXPECT_GT(compared, 100000);
  }
}
