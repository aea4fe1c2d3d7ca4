// Every test PT3 file and the demo, up to a minute of each song, at
// each rate: the synthesis from event to event against tick by tick.
#include <gtest/gtest.h>

#include "render_forms.h"

namespace {
constexpr double kSeconds = 60;
constexpr size_t kEveryFile = 1000;
}  // namespace

class RenderFormsSlow : public testing::TestWithParam<int32_t> {};

TEST_P(RenderFormsSlow, EveryTestFile) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  ExpectSameRendersAt(GetParam(), kSeconds, kEveryFile);
}

INSTANTIATE_TEST_SUITE_P(Rates, RenderFormsSlow, testing::Values(48000, 44100, 22050, 8000));
