// Turns a stream of chip ticks into output samples at the output rate. The
// caller supplies a tick source (ticks its chips and adds their channel
// levels into a left and a right value, and tells how many ticks that value
// lasts); this loop filters the tick values and takes samples by linear
// interpolation between the last two ticks or by averaging the ticks since
// the previous sample, with sample times in 16.16 fixed-point ticks. A run
// covers the whole ticks of FrameTicks (32.32: the fraction stays for the
// next run) or stops when the output buffer is full; the next run then
// continues where this one stopped.
//
// Two forms give the same bytes. Synthesize works on the changes of the
// value (fir_runs.h), taking interpolated samples a block at a time
// (fir_blocks.h) and, for averaging, filtered ticks eight at a time
// (fir_ticks.h): its cost follows the changes and the samples, and the
// ticks only where averaging needs each one filtered. SynthesizeTickByTick pushes every tick through the filter
// (fir_window.h); it is the reference the tests and benchmarks hold the
// first against.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chip/fir.h"
#include "chip/fir_blocks.h"
#include "chip/fir_runs.h"
#include "chip/fir_ticks.h"
#include "chip/fir_window.h"
#include "chip/timing.h"

namespace ay {


struct TResampler {
  int32_t SampleStep = 0;        // 16.16 ticks per output sample
  bool FrameInterrupted = false;
  int32_t NextSampleTime = 0;    // 16.16, from the start of the averaging window
  uint32_t TicksDone = 0;        // ticks done in this run
  uint64_t FrameTicks = 0;       // 32.32 ticks to run
  int32_t PrevLeft = 0, PrevRight = 0;
  int32_t LastLeft = 0, LastRight = 0;
  int32_t SumLeft = 0, SumRight = 0;
  int32_t TickTime = 0;          // 16.16 ticks in the averaging window
  int32_t BufferLength = 0;      // samples per buffer (a stereo pair is one)
  int32_t SamplesMade = 0;
  TFirWindow FIR;                // the tick-by-tick form's filter history
  TFirRuns Runs;                 // the run form's filter history
  TFirBlocks Blocks;             // and its layouts of sample blocks
};

// Sizes and clears both forms' filter history for the filter in force.
inline void ResetFilterHistory(const TFilter& filter, TResampler& r) {
  ResetFirWindow(filter, r.FIR);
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

inline int32_t ClipTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Output arithmetic. Prev and Last are the tick values at window times
// TickTime - 1 and TickTime; fraction is in (0, 65536].
inline int32_t Interpolate(int32_t last, int32_t prev, int32_t fraction) {
  return prev + static_cast<int32_t>((static_cast<int64_t>(last) - prev) * fraction / kTickTime);
}
inline int32_t InterpolateClip16(int32_t last, int32_t prev, int32_t fraction) {
  return ClipTo(Interpolate(last, prev, fraction), -32768, 32767);
}
inline int32_t InterpolateClip8(int32_t last, int32_t prev, int32_t fraction) {
  return ClipTo(Interpolate(last, prev, fraction) + 128, 0, 255);
}
inline int32_t AverageClip16(int32_t sum, int32_t count) { return ClipTo(sum / count, -32768, 32767); }
inline int32_t AverageClip8(int32_t sum, int32_t count) { return ClipTo(sum / count + 128, 0, 255); }

enum class TOutputFormat { Stereo16, Stereo8, Mono16, Mono8 };

namespace detail {

template <TOutputFormat F>
constexpr bool kStereo = F == TOutputFormat::Stereo16 || F == TOutputFormat::Stereo8;
template <TOutputFormat F>
constexpr bool kEightBit = F == TOutputFormat::Stereo8 || F == TOutputFormat::Mono8;

template <TOutputFormat F>
inline int32_t Finish(int32_t value) {
  if constexpr (kEightBit<F>) return ClipTo(value + 128, 0, 255);
  return ClipTo(value, -32768, 32767);
}

template <TOutputFormat F>
inline void Store(void* buffer, int32_t index, int32_t left, int32_t right) {
  if constexpr (F == TOutputFormat::Stereo16) {
    auto* out = static_cast<uint8_t*>(buffer) + 4 * static_cast<int64_t>(index);
    const auto l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
    // Little-endian bytes, left then right, written as one word.
    const uint8_t bytes[4] = {static_cast<uint8_t>(l & 0xFF), static_cast<uint8_t>(l >> 8),
                              static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(r >> 8)};
    std::memcpy(out, bytes, sizeof bytes);
  } else if constexpr (F == TOutputFormat::Stereo8) {
    auto* out = static_cast<uint8_t*>(buffer) + 2 * static_cast<int64_t>(index);
    out[0] = static_cast<uint8_t>(left); out[1] = static_cast<uint8_t>(right);
  } else if constexpr (F == TOutputFormat::Mono16) {
    auto* out = static_cast<uint8_t*>(buffer) + 2 * static_cast<int64_t>(index);
    const auto v = static_cast<uint16_t>(left);
    out[0] = static_cast<uint8_t>(v & 0xFF); out[1] = static_cast<uint8_t>(v >> 8);
  } else {
    static_cast<uint8_t*>(buffer)[index] = static_cast<uint8_t>(left);
    (void)right;
  }
}

// Stores n samples from `index` on, unclipped values in left and right.
template <TOutputFormat F>
inline void StorePiece(void* buffer, int32_t index, const int32_t* left, const int32_t* right, int32_t n) {
  int32_t k = 0;
#if defined(__SSE2__)
  if constexpr (F == TOutputFormat::Stereo16) {
    // Saturating to 16 bits is the clipping; x86 is little-endian.
    auto* out = static_cast<uint8_t*>(buffer) + 4 * static_cast<int64_t>(index);
    for (; k + 4 <= n; k += 4) {
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + k));
      const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + k));
      const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(l, l), _mm_packs_epi32(r, r));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * static_cast<int64_t>(k)), pairs);
    }
  }
#endif
  for (; k < n; ++k) Store<F>(buffer, index + k, Finish<F>(left[k]), kStereo<F> ? Finish<F>(right[k]) : 0);
}

// Starts a new averaging window at the current tick.
inline void RestartWindow(TResampler& r) {
  r.NextSampleTime -= r.TickTime;
  r.SumLeft = r.SumRight = 0;
  r.TickTime = 0;
}

// Ticks the source `count` times and feeds the values to the filter and
// the window one tick at a time; the hot state lives in locals for the
// length of the run.
template <TFilterMode Mode, bool Stereo, class Source>
void FeedTicks(TResampler& r, Source& source, uint32_t count) {
  constexpr bool filtered = Mode != kFilterAverage;
  int32_t* const firLeft = filtered ? r.FIR.Left.data() : nullptr;
  int32_t* const firRight = filtered ? r.FIR.Right.data() : nullptr;
  const uint32_t size = r.FIR.Size, wrap = r.FIR.Size - 1;
  uint32_t next = r.FIR.Next;
  int32_t sumLeft = r.SumLeft, sumRight = r.SumRight;
  for (uint32_t i = 0; i < count;) {
    int32_t left = 0, right = 0;
    // The source may cover several ticks of one value at once.
    uint32_t same;
    if constexpr (Stereo) {
      same = source.TickStereo(left, right, count - i);
    } else {
      same = source.TickMono(left, count - i);
    }
    i += same;
    for (uint32_t j = 0; j < same; ++j) {
      int32_t outLeft = left, outRight = right;
      if constexpr (filtered) {
        firLeft[next] = firLeft[next + size] = left;
        firRight[next] = firRight[next + size] = right;
        next = (next + 1) & wrap;
      }
      if constexpr (Mode == kFilterFIRAverage) {
        r.FIR.Next = next;
        outLeft = FirNewest(r.FIR, r.FIR.Left);
        if constexpr (Stereo) outRight = FirNewest(r.FIR, r.FIR.Right);
      }
      if constexpr (Mode != kFilterFIRInterpolate) {
        sumLeft += outLeft;
        if constexpr (Stereo) sumRight += outRight;
      }
    }
  }
  r.FIR.Next = next;
  r.SumLeft = sumLeft;
  r.SumRight = sumRight;
}

// The filtered values of the newest tick and the one before, into Last and
// Prev.
template <bool Stereo>
void TickOutputs(TResampler& r) {
  FirOutputs(r.FIR, r.FIR.Left, r.LastLeft, r.PrevLeft);
  if constexpr (Stereo) FirOutputs(r.FIR, r.FIR.Right, r.LastRight, r.PrevRight);
}

template <TFilterMode Mode, bool Stereo, class Source>
inline void TickRun(TResampler& r, Source& source, uint32_t count) {
  FeedTicks<Mode, Stereo>(r, source, count);
  r.TicksDone += count;
  r.TickTime += static_cast<int32_t>(count) * kTickTime;
}

// The loop for one filter mode and output format. At the start of
// every pass the samples that have fallen due are taken; then the ticks up
// to the next sample (or the end of the run) are synthesised in one go.
// With interpolation the FIR output is needed only for the two ticks before
// a sample, so ticks are pushed unfiltered and the two outputs are computed
// when a sample falls due; averaging needs every filtered tick. The
// Prev/Last pair is kept only where interpolation reads it, the sums only
// where averaging does.
template <TFilterMode Mode, TOutputFormat F, class Source>
void Run(TResampler& r, Source& source, void* buffer) {
  constexpr bool stereo = kStereo<F>;
  const uint32_t ticks = WholeFrameTicks(r);
  do {
    if (r.TickTime >= r.NextSampleTime) {
      if constexpr (Mode == kFilterFIRInterpolate) TickOutputs<stereo>(r);
      do {
        int32_t left, right = 0;
        if constexpr (Mode == kFilterFIRInterpolate) {
          const int32_t fraction = r.NextSampleTime - r.TickTime + kTickTime;
          left = Finish<F>(Interpolate(r.LastLeft, r.PrevLeft, fraction));
          if constexpr (stereo) right = Finish<F>(Interpolate(r.LastRight, r.PrevRight, fraction));
        } else {
          const int32_t count = r.TickTime >> 16;
          left = Finish<F>(r.SumLeft / count);
          if constexpr (stereo) right = Finish<F>(r.SumRight / count);
        }
        Store<F>(buffer, r.SamplesMade, left, right);
        r.NextSampleTime += r.SampleStep;
        if (++r.SamplesMade == r.BufferLength) {
          if (ticks > r.TicksDone) r.FrameInterrupted = true;
          // The window restarts here too when this sample ended the run, so
          // that the output does not depend on where buffers end.
          if (r.TickTime < r.NextSampleTime) RestartWindow(r);
          return;
        }
      } while (r.TickTime >= r.NextSampleTime);
      RestartWindow(r);
    }
    // Passes until the next sample falls due, at least this one.
    const auto untilSample = static_cast<uint32_t>((r.NextSampleTime - r.TickTime + kTickTime - 1) / kTickTime);
    const uint32_t left = ticks > r.TicksDone ? ticks - r.TicksDone : 1;
    TickRun<Mode, stereo>(r, source, untilSample < left ? untilSample : left);
  } while (r.TicksDone < ticks);
  r.FrameTicks &= 0xFFFFFFFFu;
  r.TicksDone = 0;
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
    uint64_t lasts;
    if constexpr (Stereo) {
      lasts = source.PeekStereo(left, right);
    } else {
      lasts = source.PeekMono(left);
    }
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

// The passes of Run, worked out at the start of a call of the run form:
// sample j falls due `due` = NextSampleTime - TickTime + j x SampleStep
// (16.16) after the first tick the call pushes, so after
// c = max(0, ceil(due)) ticks; it is taken when c is below the ticks left
// in the frame (or 0), and while the buffer has room. The call pushes the
// rest of the frame, or the ticks up to the sample that fills the buffer.
// After each group of samples due at the same tick the window restarts,
// unless the buffer filled and the next sample is due at that tick too.
struct TCallPlan {
  int64_t FirstDue = 0;
  int32_t Taken = 0;     // samples taken
  uint32_t Pushed = 0;   // ticks pushed
  bool Full = false;     // the buffer fills
};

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

// Whether the window restarts after sample j (due at `due`).
inline bool RestartsAfter(int64_t due, int64_t step) { return TicksTo(due + step) > TicksTo(due); }

// Leaves the resampler as Run does after the plan: `windowTicks` ticks in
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

// The run form of Run with interpolation: the source's changes go to the
// filter history a stretch ahead of the samples, and the samples read the
// two filtered values they need from it, a block at a time where they can.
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
  // The window restarted at the tick of the last sample followed by a
  // later one, if any.
  int64_t windowTicks = (r.TickTime >> 16) + plan.Pushed;
  for (int32_t j = plan.Taken - 1; j >= 0; --j) {
    const int64_t at = plan.FirstDue + j * step;
    if (RestartsAfter(at, step)) {
      windowTicks = plan.Pushed - TicksTo(at);
      break;
    }
  }
  r.LastLeft = lastLeft;
  r.PrevLeft = prevLeft;
  r.LastRight = lastRight;
  r.PrevRight = prevRight;
  EndCall(r, plan, windowTicks);
}

// The run form of Run with the filter and averaging: the filtered value of
// every tick is taken from the change history, eight ticks at a time where
// it can (fir_ticks.h), and summed into the window as Run sums it
// (wrapping at 32 bits).
template <TOutputFormat F, class Source>
void RunFirAveraging(TResampler& r, Source& source, void* buffer) {
  constexpr bool stereo = kStereo<F>;
  TFirRuns& fir = r.Runs;
  const TCallPlan plan = PlanCall(r);
  const int64_t step = r.SampleStep;
  TChangeFeed<stereo, Source> feed{fir, source, fir.Tick, plan.Pushed};
  auto sumLeft = static_cast<uint32_t>(r.SumLeft), sumRight = static_cast<uint32_t>(r.SumRight);
  int64_t windowTicks = r.TickTime >> 16;
  constexpr uint32_t kPiece = 512;
  int32_t left[kPiece], right[kPiece];
  // The filtered values of ticks [valuesFrom, valuesTo) are in left and
  // right; they are made a piece at a time, whatever the samples.
  uint32_t summed = 0, valuesFrom = 0, valuesTo = 0;
  const auto sumTo = [&](uint32_t upTo) {
    while (summed < upTo) {
      if (summed == valuesTo) {
        const uint32_t n = plan.Pushed - valuesTo < kPiece ? plan.Pushed - valuesTo : kPiece;
        feed.AppendTo(valuesTo + n, feed.First + valuesTo);
        FilteredTicks(fir, stereo, feed.First + valuesTo, n, left, right);
        valuesFrom = valuesTo;
        valuesTo += n;
      }
      const uint32_t end = upTo < valuesTo ? upTo : valuesTo;
      for (uint32_t t = summed; t < end; ++t) {
        sumLeft += static_cast<uint32_t>(left[t - valuesFrom]);
        if constexpr (stereo) sumRight += static_cast<uint32_t>(right[t - valuesFrom]);
      }
      windowTicks += end - summed;
      summed = end;
    }
  };
  int64_t due = plan.FirstDue;
  for (int32_t j = 0; j < plan.Taken; ++j, due += step) {
    sumTo(static_cast<uint32_t>(TicksTo(due)));
    const auto count = static_cast<int32_t>(windowTicks);
    const int32_t l = Finish<F>(static_cast<int32_t>(sumLeft) / count);
    const int32_t rr = stereo ? Finish<F>(static_cast<int32_t>(sumRight) / count) : 0;
    Store<F>(buffer, r.SamplesMade + j, l, rr);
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

// The run form of Run with plain averaging: the same passes, samples and
// window, but each pass takes the ticks up to the next sample as the
// constant stretches the source gives (PeekStereo or PeekMono, then Take)
// and adds each stretch at once. The clock, the counts and the sums live
// in locals for the length of the call.
template <TOutputFormat F, class Source>
void RunAveraging(TResampler& r, Source& source, void* buffer) {
  constexpr bool stereo = kStereo<F>;
  const uint32_t ticks = WholeFrameTicks(r);
  const int32_t step = r.SampleStep, length = r.BufferLength;
  int32_t tickTime = r.TickTime, next = r.NextSampleTime, made = r.SamplesMade;
  int32_t sumLeft = r.SumLeft, sumRight = r.SumRight;
  uint32_t done = r.TicksDone;
  uint64_t runLeft = 0;  // ticks of the current value still to take
  int32_t valueLeft = 0, valueRight = 0;
  const auto save = [&] {
    r.TickTime = tickTime;
    r.NextSampleTime = next;
    r.SamplesMade = made;
    r.SumLeft = sumLeft;
    r.SumRight = sumRight;
    r.TicksDone = done;
  };
  const auto restartWindow = [&] {
    next -= tickTime;
    sumLeft = sumRight = 0;
    tickTime = 0;
  };
  do {
    if (tickTime >= next) {
      do {
        const int32_t count = tickTime >> 16;
        const int32_t left = Finish<F>(sumLeft / count);
        const int32_t right = stereo ? Finish<F>(sumRight / count) : 0;
        Store<F>(buffer, made, left, right);
        next += step;
        if (++made == length) {
          if (ticks > done) r.FrameInterrupted = true;
          if (tickTime < next) restartWindow();
          save();
          return;
        }
      } while (tickTime >= next);
      restartWindow();
    }
    const uint32_t untilSample = static_cast<uint32_t>(next - tickTime + kTickTime - 1) >> 16;
    const uint32_t leftTicks = ticks > done ? ticks - done : 1;
    uint32_t count = untilSample < leftTicks ? untilSample : leftTicks;
    done += count;
    tickTime += static_cast<int32_t>(count) * kTickTime;
    while (count > 0) {
      if (runLeft == 0) {
        if constexpr (stereo) {
          runLeft = source.PeekStereo(valueLeft, valueRight);
        } else {
          runLeft = source.PeekMono(valueLeft);
        }
      }
      const uint32_t part = runLeft < count ? static_cast<uint32_t>(runLeft) : count;
      runLeft -= part;
      count -= part;
      source.Take(part);
      // Wraps as the sum of the ticks one by one would.
      sumLeft = static_cast<int32_t>(static_cast<uint32_t>(sumLeft) + static_cast<uint32_t>(valueLeft) * part);
      if constexpr (stereo) {
        sumRight = static_cast<int32_t>(static_cast<uint32_t>(sumRight) + static_cast<uint32_t>(valueRight) * part);
      }
    }
  } while (done < ticks);
  r.FrameTicks &= 0xFFFFFFFFu;
  done = 0;
  save();
}

template <TOutputFormat F, class Source>
void RunFormatByRuns(TFilterMode mode, TResampler& r, Source& source, void* buffer) {
  switch (mode) {
    case kFilterFIRInterpolate: RunInterpolating<F>(r, source, buffer); break;
    case kFilterFIRAverage: RunFirAveraging<F>(r, source, buffer); break;
    case kFilterAverage: RunAveraging<F>(r, source, buffer); break;
  }
}

template <TOutputFormat F, class Source>
void RunFormat(TFilterMode mode, TResampler& r, Source& source, void* buffer) {
  switch (mode) {
    case kFilterFIRInterpolate: Run<kFilterFIRInterpolate, F>(r, source, buffer); break;
    case kFilterFIRAverage: Run<kFilterFIRAverage, F>(r, source, buffer); break;
    case kFilterAverage: Run<kFilterAverage, F>(r, source, buffer); break;
  }
}

// Calls the selector instantiated for the output format.
template <class Selector>
void ForFormat(TOutputFormat format, const Selector& run) {
  switch (format) {
    case TOutputFormat::Stereo16: run.template operator()<TOutputFormat::Stereo16>(); break;
    case TOutputFormat::Stereo8: run.template operator()<TOutputFormat::Stereo8>(); break;
    case TOutputFormat::Mono16: run.template operator()<TOutputFormat::Mono16>(); break;
    case TOutputFormat::Mono8: run.template operator()<TOutputFormat::Mono8>(); break;
  }
}

}  // namespace detail

// Synthesises the rest of the current run into buffer (room for
// BufferLength samples of the format) from sample SamplesMade on. The source
// tells the value of the next tick and how many ticks it lasts,
// PeekStereo(int32_t& left, int32_t& right) or PeekMono(int32_t& sum)
// (asking again before Take answers the same), and Take(uint32_t ticks)
// moves on by that many ticks of it (TTicksAsRuns makes such a source of a
// tick source).
template <class Source>
void Synthesize(TOutputFormat format, TFilterMode filterMode, TResampler& r, Source& source, void* buffer) {
  detail::ForFormat(format, [&]<TOutputFormat F>() { detail::RunFormatByRuns<F>(filterMode, r, source, buffer); });
}

// The same bytes, every tick pushed through the filter on its own. The
// source has TickStereo(int32_t& left, int32_t& right, uint32_t most) and
// TickMono(int32_t& sum, uint32_t most): each ticks every chip once, adds
// its levels and answers how many ticks (1 to most) that value lasts; it
// has then advanced its chips by that many ticks.
template <class Source>
void SynthesizeTickByTick(TOutputFormat format, TFilterMode filterMode, TResampler& r, Source& source,
                          void* buffer) {
  detail::ForFormat(format, [&]<TOutputFormat F>() { detail::RunFormat<F>(filterMode, r, source, buffer); });
}

// A tick source seen as a source of runs, one tick at a time.
template <class Ticks>
struct TTicksAsRuns {
  Ticks& Source;
  bool Ready = false;
  int32_t Left = 0, Right = 0;

  uint64_t PeekStereo(int32_t& left, int32_t& right) {
    if (!Ready) {
      Left = Right = 0;
      Source.TickStereo(Left, Right, 1);
      Ready = true;
    }
    left = Left;
    right = Right;
    return 1;
  }
  uint64_t PeekMono(int32_t& sum) {
    if (!Ready) {
      Left = 0;
      Source.TickMono(Left, 1);
      Ready = true;
    }
    sum = Left;
    return 1;
  }
  void Take(uint32_t /*ticks*/) { Ready = false; }
};

}  // namespace ay
