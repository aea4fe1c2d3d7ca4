// The tick-to-sample loop over a source of constant runs. The source's
// values are filtered and sampled by linear interpolation between the last
// two ticks, or averaged over the ticks since the previous sample, filtered
// or not; each run follows the plan of resampler.h. Its cost follows the
// changes of the value and the samples: with interpolation the samples read
// the filter's change history (fir_runs.h) a block at a time
// (fir_blocks.h); filtered averaging takes every tick's filtered value
// eight at a time (fir_ticks.h); plain averaging adds each run at once.
#pragma once
#include <cstdint>

#include "chip/fir.h"
#include "chip/fir_blocks.h"
#include "chip/fir_runs.h"
#include "chip/fir_ticks.h"
#include "chip/output_formats.h"
#include "chip/resampler.h"
#include "chip/timing.h"

namespace ay {

namespace detail {

// The value of the source's next tick and how many ticks it lasts (right
// stays 0 for the mono sum).
template <bool Stereo, class Source>
uint64_t PeekRun(Source& source, int32_t& left, int32_t& right) {
  if constexpr (Stereo) {
    return source.PeekStereo(left, right);
  } else {
    return source.PeekMono(left);
  }
}

// Ticks of changes appended at once ahead of the samples: bounds the
// history to the filter's length plus this many changes.
constexpr uint32_t kChangesAhead = 4096;

// Appends to the filter history the changes of the source's next `count`
// ticks, from tick f.Tick on, and moves the source on by as many.
template <bool Stereo, class Source>
void AppendSourceChanges(TFirRuns& f, Source& source, uint32_t count) {
  ReserveFirChanges(f, count);
  for (uint32_t t = 0; t < count;) {
    int32_t left = 0, right = 0;
    const uint64_t lasts = PeekRun<Stereo>(source, left, right);
    if (left != f.ValueLeft || right != f.ValueRight) AppendFirChange(f, f.Tick + t, left, right);
    const uint32_t part = lasts < count - t ? static_cast<uint32_t>(lasts) : count - t;
    source.Take(part);
    t += part;
  }
  f.Tick += count;
}

// The source's changes appended a stretch at a time, never beyond the
// ticks the call pushes; ticks are counted from the call's first.
template <bool Stereo, class Source>
struct TChangeFeed {
  TFirRuns& Fir;
  Source& From;
  uint32_t First;      // the first tick the call pushes
  uint32_t Pushed;     // and how many it pushes
  uint32_t Appended = 0;

  // Appends until `upTo` ticks are, first forgetting the changes that tick
  // `newest` no longer sees.
  void AppendTo(uint32_t upTo, uint32_t newest) {
    while (Appended < upTo) {
      ForgetChangesSeenBy(Fir, newest);
      const uint32_t part = Pushed - Appended < kChangesAhead ? Pushed - Appended : kChangesAhead;
      AppendSourceChanges<Stereo>(Fir, From, part);
      Appended += part;
    }
  }
};

// Filter and interpolation: the source's changes go to the filter history
// a stretch ahead of the samples, and the samples read the two filtered
// values they need from it, a block at a time where they can.
template <TOutputFormat F, class Source>
void RunInterpolating(TResampler& r, Source& source, void* buffer) {
  constexpr bool stereo = kStereo<F>;
  TFirRuns& fir = r.Runs;
  const TCallPlan plan = PlanCall(r);
  const int64_t step = r.SampleStep;
  TChangeFeed<stereo, Source> feed{fir, source, fir.Tick, plan.Pushed};
  PrepareFirBlocks(fir, r.SampleStep, r.Blocks);
  int64_t due = plan.FirstDue;
  int32_t lastLeft = r.LastLeft, prevLeft = r.PrevLeft, lastRight = r.LastRight, prevRight = r.PrevRight;
  constexpr int32_t kPiece = 256;
  int32_t left[kPiece], right[kPiece];
  for (int32_t j = 0; j < plan.Taken;) {
    const int64_t ticksNow = TicksTo(due);
    const uint32_t newest = feed.First + static_cast<uint32_t>(ticksNow) - 1;
    // Keep the changes a stretch ahead of the samples.
    if (feed.Appended < plan.Pushed && feed.Appended - ticksNow < kChangesAhead / 2) {
      feed.AppendTo(feed.Appended + 1, newest);
    }
    const int32_t most = plan.Taken - j < kPiece ? plan.Taken - j : kPiece;
    int32_t n = InterpolateBlocks(fir, r.Blocks, feed.First, feed.Appended, due, most, left, right);
    if (n == 0) {
      feed.AppendTo(static_cast<uint32_t>(ticksNow), newest);
      FirOutputsAt<stereo>(fir, newest, lastLeft, prevLeft, lastRight, prevRight);
      const auto fraction = static_cast<int32_t>(due - ticksNow * kTickTime + kTickTime);
      left[0] = Interpolate(lastLeft, prevLeft, fraction);
      right[0] = Interpolate(lastRight, prevRight, fraction);
      due += step;
      n = 1;
    }
    StorePiece<F>(buffer, r.SamplesMade + j, left, right, n);
    j += n;
  }
  feed.AppendTo(plan.Pushed, feed.First + plan.Pushed - 1);
  r.LastLeft = lastLeft;
  r.PrevLeft = prevLeft;
  r.LastRight = lastRight;
  r.PrevRight = prevRight;
  EndCall(r, plan, WindowTicksAtEnd(r, plan));
}

// Averaging, filtered or not: the sums of the window take the values of
// the ticks up to each sample from `values` (Add(from, to, sumLeft,
// sumRight) adds those of ticks [from, to) of the run), wrapping at 32 bits
// as the sum of the ticks one by one would. Inlined into each mode's run
// whatever the size of the unit, so that the sums and the values' state
// stay in registers (measurably faster than a call).
template <TOutputFormat F, class Values>
[[gnu::always_inline]] inline void AverageWindows(TResampler& r, const TCallPlan& plan, Values& values, void* buffer) {
  constexpr bool stereo = kStereo<F>;
  const int64_t step = r.SampleStep;
  auto sumLeft = static_cast<uint32_t>(r.SumLeft), sumRight = static_cast<uint32_t>(r.SumRight);
  int64_t windowTicks = r.TickTime >> 16;
  uint32_t summed = 0;
  const auto sumTo = [&](uint32_t upTo) {
    if (upTo <= summed) return;
    values.Add(summed, upTo, sumLeft, sumRight);
    windowTicks += upTo - summed;
    summed = upTo;
  };
  int64_t due = plan.FirstDue;
  for (int32_t j = 0; j < plan.Taken; ++j, due += step) {
    sumTo(static_cast<uint32_t>(TicksTo(due)));
    const auto count = static_cast<int32_t>(windowTicks);
    const int32_t left = Finish<F>(static_cast<int32_t>(sumLeft) / count);
    const int32_t right = stereo ? Finish<F>(static_cast<int32_t>(sumRight) / count) : 0;
    Store<F>(buffer, r.SamplesMade + j, left, right);
    if (RestartsAfter(due, step)) {
      sumLeft = sumRight = 0;
      windowTicks = 0;
    }
  }
  sumTo(plan.Pushed);
  r.SumLeft = static_cast<int32_t>(sumLeft);
  r.SumRight = static_cast<int32_t>(sumRight);
  EndCall(r, plan, windowTicks);
}

// The filtered value of every tick, from the change history, made a piece
// at a time whatever the samples.
template <bool Stereo, class Source>
struct TFilteredValues {
  static constexpr uint32_t kPiece = 512;
  TFirRuns& Fir;
  TChangeFeed<Stereo, Source> Feed;
  uint32_t From = 0, To = 0;   // the values of ticks [From, To) are in Left and Right
  int32_t Left[kPiece], Right[kPiece];

  TFilteredValues(TFirRuns& fir, Source& source, uint32_t pushed) : Fir(fir), Feed{fir, source, fir.Tick, pushed} {}

  void Add(uint32_t from, uint32_t to, uint32_t& sumLeft, uint32_t& sumRight) {
    uint32_t left = sumLeft, right = sumRight;
    while (from < to) {
      if (from == To) {
        const uint32_t n = Feed.Pushed - To < kPiece ? Feed.Pushed - To : kPiece;
        Feed.AppendTo(To + n, Feed.First + To);
        FilteredTicks(Fir, Stereo, Feed.First + To, n, Left, Right);
        From = To;
        To += n;
      }
      const uint32_t end = to < To ? to : To;
      for (uint32_t t = from; t < end; ++t) {
        left += static_cast<uint32_t>(Left[t - From]);
        if constexpr (Stereo) right += static_cast<uint32_t>(Right[t - From]);
      }
      from = end;
    }
    sumLeft = left;
    sumRight = right;
  }
};

// The source's values unfiltered: each constant stretch is added at once.
template <bool Stereo, class Source>
struct TSourceValues {
  Source& From;
  uint64_t RunLeft = 0;  // ticks of the current value still to take
  int32_t ValueLeft = 0, ValueRight = 0;

  void Add(uint32_t from, uint32_t to, uint32_t& sumLeft, uint32_t& sumRight) {
    for (uint32_t count = to - from; count > 0;) {
      if (RunLeft == 0) RunLeft = PeekRun<Stereo>(From, ValueLeft, ValueRight);
      const uint32_t part = RunLeft < count ? static_cast<uint32_t>(RunLeft) : count;
      RunLeft -= part;
      count -= part;
      From.Take(part);
      sumLeft += static_cast<uint32_t>(ValueLeft) * part;
      if constexpr (Stereo) sumRight += static_cast<uint32_t>(ValueRight) * part;
    }
  }
};

template <TOutputFormat F, class Source>
void RunFirAveraging(TResampler& r, Source& source, void* buffer) {
  constexpr bool stereo = kStereo<F>;
  const TCallPlan plan = PlanCall(r);
  TFilteredValues<stereo, Source> values(r.Runs, source, plan.Pushed);
  AverageWindows<F>(r, plan, values, buffer);
}

template <TOutputFormat F, class Source>
void RunAveraging(TResampler& r, Source& source, void* buffer) {
  const TCallPlan plan = PlanCall(r);
  TSourceValues<kStereo<F>, Source> values{source};
  AverageWindows<F>(r, plan, values, buffer);
}

template <TOutputFormat F, class Source>
void RunFormat(TFilterMode mode, TResampler& r, Source& source, void* buffer) {
  switch (mode) {
    case kFilterFIRInterpolate: RunInterpolating<F>(r, source, buffer); break;
    case kFilterFIRAverage: RunFirAveraging<F>(r, source, buffer); break;
    case kFilterAverage: RunAveraging<F>(r, source, buffer); break;
  }
}

}  // namespace detail

// Synthesises the rest of the current run into buffer (room for
// BufferLength samples of the format) from sample SamplesMade on. The source
// tells the value of the next tick and how many ticks it lasts,
// PeekStereo(int32_t& left, int32_t& right) or PeekMono(int32_t& sum)
// (asking again before Take answers the same), and Take(uint32_t ticks)
// moves on by that many ticks of it.
template <class Source>
void Synthesize(TOutputFormat format, TFilterMode filterMode, TResampler& r, Source& source, void* buffer) {
  detail::ForFormat(format, [&]<TOutputFormat F>() { detail::RunFormat<F>(filterMode, r, source, buffer); });
}

}  // namespace ay
