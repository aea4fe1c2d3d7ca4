// The state of the tick-to-sample loop and its one rule for when a sample
// falls due and where the averaging window restarts. A run covers the
// whole ticks of FrameTicks (32.32: the fraction stays for the next run)
// or stops when the output buffer is full; the next run then continues
// where this one stopped. Sample times are in 16.16 fixed-point ticks from
// the start of the averaging window. The loop itself, over the changes of
// the output, is in resampler_runs.h; the output formats and the sample
// arithmetic in output_formats.h.
#pragma once
#include <cstdint>

#include "chip/fir.h"
#include "chip/fir_blocks.h"
#include "chip/fir_runs.h"
#include "chip/fir_ticks.h"
#include "chip/timing.h"

namespace ay {

struct TResampler {
  int32_t SampleStep = 0;        // 16.16 ticks per output sample
  bool FrameInterrupted = false;
  int32_t NextSampleTime = 0;    // 16.16, from the start of the averaging window
  uint32_t TicksDone = 0;        // ticks done in this run
  uint64_t FrameTicks = 0;       // 32.32 ticks to run
  // The filtered values of the two ticks around the last interpolated
  // sample: the newest (Last) and the one before (Prev).
  int32_t PrevLeft = 0, PrevRight = 0;
  int32_t LastLeft = 0, LastRight = 0;
  int32_t SumLeft = 0, SumRight = 0;    // the averaging window's sums
  int32_t TickTime = 0;          // 16.16 ticks in the averaging window
  int32_t BufferLength = 0;      // samples per buffer (a stereo pair is one)
  int32_t SamplesMade = 0;
  TFirRuns Runs;                 // the filter history
  TFirBlocks Blocks;             // and its layouts of sample blocks
};

// Sizes and clears the filter history for the filter in force.
inline void ResetFilterHistory(const TFilter& filter, TResampler& r) {
  ResetFirRuns(filter, r.Runs);
  PrepareFirTicks(r.Runs);
  ForgetFirBlocks(r.Blocks);
}

// Clears the window state: the first sample falls due SampleStep ticks on.
inline void ResetResampler(TResampler& r) {
  r.PrevLeft = r.PrevRight = r.LastLeft = r.LastRight = 0;
  r.SumLeft = r.SumRight = 0;
  r.TickTime = 0;
  r.NextSampleTime = r.SampleStep;
  r.FrameInterrupted = false;
}

inline uint32_t WholeFrameTicks(const TResampler& r) { return static_cast<uint32_t>(r.FrameTicks >> 32); }

// A run, worked out at its start: sample j falls due `due` =
// NextSampleTime - TickTime + j x SampleStep (16.16) after the first tick
// the run pushes, so after c = max(0, ceil(due)) ticks; it is taken when c
// is below the ticks left in the frame (or 0; a run of no whole ticks
// pushes one), and while the buffer has room. The run pushes the rest of
// the frame, or the ticks up to the sample that fills the buffer. After
// each group of samples due at the same tick the window restarts, unless
// the buffer filled and the next sample is due at that tick too.
struct TCallPlan {
  int64_t FirstDue = 0;
  int32_t Taken = 0;     // samples taken
  uint32_t Pushed = 0;   // ticks pushed
  bool Full = false;     // the buffer fills
};

// Ticks from the run's first tick to a sample due at `due`.
inline int64_t TicksTo(int64_t due) { return due <= 0 ? 0 : (due + kTickTime - 1) >> 16; }

inline TCallPlan PlanCall(const TResampler& r) {
  TCallPlan plan;
  const int64_t step = r.SampleStep;
  const int32_t room = r.BufferLength - r.SamplesMade;
  const uint32_t ticks = WholeFrameTicks(r);
  const uint32_t rest = ticks > r.TicksDone ? ticks - r.TicksDone : 1;
  plan.FirstDue = int64_t{r.NextSampleTime} - r.TickTime;
  // Samples taken: those due no later than the frame's last tick but one.
  const int64_t lastTaken = int64_t{rest - 1} * kTickTime;
  if (plan.FirstDue <= lastTaken) {
    const int64_t more = step > 0 ? (lastTaken - plan.FirstDue) / step + 1 : room;
    plan.Taken = more < room ? static_cast<int32_t>(more) : room;
  }
  plan.Full = plan.Taken == room;
  plan.Pushed = static_cast<uint32_t>(plan.Full ? TicksTo(plan.FirstDue + (plan.Taken - 1) * step) : rest);
  return plan;
}

// Whether the window restarts after the sample due at `due`.
inline bool RestartsAfter(int64_t due, int64_t step) { return TicksTo(due + step) > TicksTo(due); }

// Ticks in the window at the end of the run: from the tick of the last
// sample followed by a later one, if any.
inline int64_t WindowTicksAtEnd(const TResampler& r, const TCallPlan& plan) {
  const int64_t step = r.SampleStep;
  for (int32_t j = plan.Taken - 1; j >= 0; --j) {
    const int64_t at = plan.FirstDue + j * step;
    if (RestartsAfter(at, step)) return plan.Pushed - TicksTo(at);
  }
  return (r.TickTime >> 16) + plan.Pushed;
}

// Leaves the resampler as the plan ends the run: `windowTicks` ticks in
// the window at the end.
inline void EndCall(TResampler& r, const TCallPlan& plan, int64_t windowTicks) {
  const int64_t nextDue = plan.FirstDue + int64_t{plan.Taken} * r.SampleStep;
  const int64_t tickTime = windowTicks * kTickTime;
  r.TickTime = static_cast<int32_t>(tickTime);
  r.NextSampleTime = static_cast<int32_t>(tickTime + nextDue - int64_t{plan.Pushed} * kTickTime);
  r.SamplesMade += plan.Taken;
  if (plan.Full) {
    r.TicksDone += plan.Pushed;
    if (WholeFrameTicks(r) > r.TicksDone) r.FrameInterrupted = true;
  } else {
    r.FrameTicks &= 0xFFFFFFFFu;
    r.TicksDone = 0;
  }
}

}  // namespace ay
