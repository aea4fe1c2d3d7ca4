// chiprender's synthesis from event to event gives the bytes of the
// tick-by-tick synthesis: a few test files and the demo at every rate of
// the output modes, both chips, one and two chips, every allocation and
// output format. Every file, whole songs, runs in the slow suite.
#include <gtest/gtest.h>

#include "render_forms.h"
#include "test_module.h"

namespace {
constexpr double kSeconds = 2;
constexpr size_t kFiles = 1;
}  // namespace

TEST(RenderForms, TestFilesAtEveryRate) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  for (int32_t rate : {48000, 44100, 22050, 8000}) {
    ExpectSameRendersAt(rate, kSeconds, kFiles);
    if (HasFatalFailure()) return;
  }
}

TEST(RenderForms, EveryAllocationAndOutputFormat) {
  const ModulePtr a = testmodule::Build(32, 2, 0), b = testmodule::Build(24, 3, 1);
  for (int32_t allocation = ay::kAllocMono; allocation <= ay::kAllocCBA; ++allocation) {
    TRenderSetup s;
    s.Chip = allocation % 2 ? ay::AY_Chip : ay::YM_Chip;
    s.Allocation = allocation;
    s.BufferLength = 1 + allocation * 300;
    ExpectSameRender({a.get(), b.get()}, s, 10, "built modules");
    if (HasFatalFailure()) return;
  }
  for (int32_t channels : {1, 2}) {
    for (int32_t bits : {8, 16}) {
      for (int32_t rate : {48000, 22050, 250000}) {
        TRenderSetup s;
        s.Rate = rate;
        s.Channels = channels;
        s.Bits = bits;
        s.BufferLength = 1000 + bits;
        ExpectSameRender({a.get(), b.get()}, s, 10, "built modules");
        if (HasFatalFailure()) return;
      }
    }
  }
}
