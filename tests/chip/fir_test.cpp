/*
 * Checks the filter setup in chip/fir.h for fixed rate and clock pairs, and checks the delay-line
 * routines against each other. SetupFilter picks a FIR kernel whose tap count depends on the rate
 * and the clock. It uses the averager alone when filtering is off or the tick rate is not above
 * the rate, and adds an averager to the FIR for some pairs, such as 22050 at kClock or 48000 at
 * twice kClock. The kernel must be symmetric with a sum within 8 of kFIRScale. ApplyFIR is checked
 * for its ring index and impulse response, and TFirWindow from devkit/fir_window.h is checked
 * against ApplyFIR on random stereo input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "chip/fir.h"
#include "devkit/fir_window.h"

using namespace ay;

namespace {

constexpr int32_t kClock = 1773400;

TFilter FilterFor(int32_t rate, int32_t clock = kClock, bool enabled = true) {
  TFilter f;
  SetupFilter(enabled, rate, clock, f);
  return f;
}

int64_t KernelSum(const TFilter& f) {
  int64_t s = 0;
  for (int32_t k : f.FIRKernel) s += k;
  return s;
}

}  // namespace

TEST(Fir, TapCountsModesAndDescriptions) {
  struct Case { int32_t Rate; int32_t Clock; int32_t Taps; int32_t Mode; const char* Text; };
  const Case cases[] = {
      {48000, kClock, 49, kFilterFIRInterpolate, "FIR (49 pts)"},
      {44100, kClock, 57, kFilterFIRInterpolate, "FIR (57 pts)"},
      {22050, kClock, 57, kFilterFIRAverage, "FIR (57 pts) + Averager"},
      {48000, 3546800, 49, kFilterFIRAverage, "FIR (49 pts) + Averager"},
      // 3.3 / 97537 x 221675 is 7.5 in extended precision: ties go to even.
      {213474, kClock, 8, kFilterFIRInterpolate, "FIR (8 pts)"},
  };
  for (const Case& c : cases) {
    const TFilter f = FilterFor(c.Rate, c.Clock);
    EXPECT_EQ(static_cast<int32_t>(f.FIRKernel.size()), c.Taps) << c.Rate;
    EXPECT_EQ(f.FIRLastIndex, c.Taps - 1) << c.Rate;
    EXPECT_EQ(f.FilterMode, c.Mode) << c.Rate;
    EXPECT_EQ(f.FilterDescription, c.Text) << c.Rate;
  }
}

// 22050 uses the 44100 kernel unchanged, with an averager added, as their matching 57-tap rows
// show.
TEST(Fir, SameKernelAt44100And22050) {
  EXPECT_EQ(FilterFor(44100).FIRKernel, FilterFor(22050).FIRKernel);
}

TEST(Fir, AveragerWhenTheTickRateIsNotAboveTheRate) {
  for (const TFilter& f : {FilterFor(192000, 1000000), FilterFor(48000, kClock, false)}) {
    EXPECT_EQ(f.FilterMode, kFilterAverage);
    EXPECT_TRUE(f.FIRKernel.empty());
    EXPECT_EQ(f.FilterDescription, "Averager");
  }
}

TEST(Fir, KernelIsSymmetricWithUnityGain) {
  for (int32_t rate : {8000, 22050, 44100, 48000, 96000, 213474, 221674}) {
    const TFilter f = FilterFor(rate);
    ASSERT_GE(f.FIRKernel.size(), 7u) << rate;
    const size_t n = f.FIRKernel.size();
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(f.FIRKernel[i], f.FIRKernel[n - 1 - i]) << rate << " " << i;
    // The coefficients are rounded integers, so their sum may differ from kFIRScale by a few
    // units; 8 is the allowance.
    EXPECT_NEAR(static_cast<double>(KernelSum(f)), static_cast<double>(kFIRScale), 8.0) << rate;
  }
}

TEST(Fir, ConstantInputSettles) {
  const TFilter f = FilterFor(48000);
  TFilt_K left, right;
  int32_t index = 0;
  AllocFIRDelayLines(f, left, right, index);
  ASSERT_EQ(left.size(), 49u);
  int32_t out = 0;
  // Forty-nine pushes fill every tap with the same value, so the output is the value times the
  // kernel sum divided by kFIRScale.
  for (int i = 0; i < 49; ++i) out = ApplyFIR(f, 12345, left, index);
  EXPECT_EQ(out, static_cast<int32_t>(12345 * KernelSum(f) / kFIRScale));
  for (int i = 0; i < 49; ++i) out = ApplyFIR(f, -12345, left, index);
  EXPECT_EQ(out, static_cast<int32_t>(-12345 * KernelSum(f) / kFIRScale));  // truncated toward zero
}

TEST(Fir, ApplyAdvancesTheRingOnePlace) {
  const TFilter f = FilterFor(48000);
  TFilt_K left, right;
  int32_t index = 0;
  AllocFIRDelayLines(f, left, right, index);
  ApplyFIR(f, 1, left, index);
  EXPECT_EQ(index, 1);
  // An impulse comes out as the kernel, one coefficient per call.
  left.assign(left.size(), 0);
  index = 0;
  for (size_t i = 0; i < f.FIRKernel.size(); ++i) {
    // An impulse of 256 rather than 1 keeps each product large enough to survive the division.
    // Call i returns 256 x kernel[i] / kFIRScale.
    const int32_t out = ApplyFIR(f, i == 0 ? (1 << 8) : 0, left, index);
    EXPECT_EQ(out, static_cast<int32_t>((int64_t{1} << 8) * f.FIRKernel[i] / kFIRScale)) << i;
  }
}

TEST(Fir, AveragerHasNoDelayLines) {
  const TFilter f = FilterFor(48000, kClock, false);
  // Lines of size 3 and index 2 show that averager mode empties the lines but leaves the index as
  // it was.
  TFilt_K left(3), right(3);
  int32_t index = 2;
  AllocFIRDelayLines(f, left, right, index);
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(right.empty());
  EXPECT_EQ(index, 2);
}

TEST(FirWindow, MatchesApplyFIR) {
  std::mt19937 rng(5);
  for (int32_t rate : {8000, 22050, 48000, 213474}) {
    const TFilter f = FilterFor(rate);
    TFilt_K left, right;
    int32_t index = 0;
    AllocFIRDelayLines(f, left, right, index);
    TFirWindow w;
    ResetFirWindow(f, w);
    std::uniform_int_distribution<int32_t> value(-70000, 70000);
    int32_t previousLeft = 0, previousRight = 0;
    for (int i = 0; i < 1000; ++i) {
      // The right input changes only on every seventh sample, so the window also sees runs of
      // equal values.
      const int32_t l = value(rng), r = i % 7 == 0 ? value(rng) : previousRight;
      // ApplyFIR advances the index it is given, so the index is restored before the right line,
      // and both lines use the same slot.
      const int32_t keep = index;
      const int32_t expectLeft = ApplyFIR(f, l, left, index);
      index = keep;
      const int32_t expectRight = ApplyFIR(f, r, right, index);
      PushFirValue(w, l, r);
      ASSERT_EQ(FirNewest(w, w.Left), expectLeft) << rate << " " << i;
      int32_t newest = 0, before = 0;
      // FirOutputs gives the newest output and the one before it; the one before must equal the
      // previous pass's expected value.
      FirOutputs(w, w.Right, newest, before);
      ASSERT_EQ(newest, expectRight) << rate << " " << i;
      ASSERT_EQ(before, previousRight) << rate << " " << i;
      FirOutputs(w, w.Left, newest, before);
      ASSERT_EQ(before, previousLeft) << rate << " " << i;
      previousLeft = expectLeft;
      previousRight = expectRight;
    }
  }
}
