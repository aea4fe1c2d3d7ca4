// The synthesis tick by tick, the reference the tests, benchmarks and fuzz
// targets hold the event form (chip_synthesis.h, resampler_runs.h) against:
// every tick of every chip is made, pushed through the filter window one at
// a time (fir_window.h) and the samples are taken as they fall due, pass by
// pass, from the resampler's own window state. It gives the same bytes and
// leaves the chips and the resampler alike.
//
// Its filter window lives beside the resampler in a TReferenceSynthesis.
// The programs clear their filter history (ResetFilterHistory) whenever the
// filter changes; the reference counts the ticks it pushes in the history's
// tick count, so that it finds the count cleared and clears its window too,
// sized for the filter in force.
#pragma once
#include <cstddef>
#include <cstdint>

#include "chip/ay_chip.h"
#include "chip/chip_synthesis.h"
#include "chip/fir.h"
#include "chip/levels.h"
#include "chip/output_formats.h"
#include "chip/resampler.h"
#include "devkit/fir_window.h"
#include "devkit/quiet_ticks.h"

namespace ay {

struct TReferenceSynthesis {
  const TFilter* Filter = nullptr;  // the filter in force, wherever the program keeps it
  TFirWindow FIR;
  uint32_t Pushed = 0;              // ticks pushed since the history was cleared, wrapping

  TReferenceSynthesis() = default;
  explicit TReferenceSynthesis(const TFilter* filter) : Filter(filter) {}
};

// The reference's tick source for one or two chips: every chip ticks once
// and adds `Offset` and its levels (the mono sum carries Offset once). A
// chip's levels are mixed again only on the ticks where one of its
// generators moved, and on the first tick of a run (its registers may have
// been written since the last one). Ticks in which no audible generator of
// any chip moves repeat the value, so they are skipped in one step.
struct TReferenceTicks {
  static constexpr size_t kMostChips = 2;
  TSoundChip* const* Chips;
  size_t Count;
  const TLevels& Levels;
  int32_t Offset = 0;
  bool Stale = true;
  int32_t Left[kMostChips] = {}, Right[kMostChips] = {};

  template <bool Stereo>
  uint32_t Tick(int32_t& left, int32_t& right, uint32_t most) {
    uint32_t quiet = most - 1;
    const size_t count = Count < kMostChips ? Count : kMostChips;
    for (size_t i = 0; i < count; ++i) {
      TSoundChip& chip = *Chips[i];
      if (ChipTick(chip) || Stale) {
        Left[i] = Right[i] = Stereo ? Offset : 0;
        if constexpr (Stereo) {
          MixStereo(chip, Left[i], Right[i], Levels);
        } else {
          MixMono(chip, Left[i], Levels);
        }
      }
      left += Left[i];
      right += Right[i];
      if (quiet > 0) {
        const uint32_t q = QuietTicks(chip, Levels);
        quiet = q < quiet ? q : quiet;
      }
    }
    if constexpr (!Stereo) left += Offset;
    Stale = false;
    if (quiet > 0) {
      for (size_t i = 0; i < count; ++i) SkipQuietTicks(*Chips[i], quiet);
    }
    return 1 + quiet;
  }
  uint32_t TickStereo(int32_t& left, int32_t& right, uint32_t most) { return Tick<true>(left, right, most); }
  uint32_t TickMono(int32_t& sum, uint32_t most) {
    int32_t unused = 0;
    return Tick<false>(sum, unused, most);
  }
};

namespace reference_detail {

using namespace detail;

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
void FeedTicks(TReferenceSynthesis& s, TResampler& r, Source& source, uint32_t count) {
  constexpr bool filtered = Mode != kFilterAverage;
  int32_t* const firLeft = filtered ? s.FIR.Left.data() : nullptr;
  int32_t* const firRight = filtered ? s.FIR.Right.data() : nullptr;
  const uint32_t size = s.FIR.Size, wrap = s.FIR.Size - 1;
  uint32_t next = s.FIR.Next;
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
        s.FIR.Next = next;
        outLeft = FirNewest(s.FIR, s.FIR.Left);
        if constexpr (Stereo) outRight = FirNewest(s.FIR, s.FIR.Right);
      }
      if constexpr (Mode != kFilterFIRInterpolate) {
        sumLeft += outLeft;
        if constexpr (Stereo) sumRight += outRight;
      }
    }
  }
  s.FIR.Next = next;
  r.SumLeft = sumLeft;
  r.SumRight = sumRight;
}

// The filtered values of the newest tick and the one before, into Last and
// Prev.
template <bool Stereo>
void TickOutputs(const TReferenceSynthesis& s, TResampler& r) {
  FirOutputs(s.FIR, s.FIR.Left, r.LastLeft, r.PrevLeft);
  if constexpr (Stereo) FirOutputs(s.FIR, s.FIR.Right, r.LastRight, r.PrevRight);
}

template <TFilterMode Mode, bool Stereo, class Source>
inline void TickRun(TReferenceSynthesis& s, TResampler& r, Source& source, uint32_t count) {
  FeedTicks<Mode, Stereo>(s, r, source, count);
  s.Pushed += count;
  r.TicksDone += count;
  r.TickTime += static_cast<int32_t>(count) * kTickTime;
}

// The loop for one filter mode and output format. At the start of every
// pass the samples that have fallen due are taken (the window restarting
// after them); then the ticks up to the next sample (or the end of the
// run) are synthesised in one go. With interpolation the FIR output is
// needed only for the two ticks before a sample, so ticks are pushed
// unfiltered and the two outputs are computed when a sample falls due;
// averaging needs every filtered tick. The Prev/Last pair is kept only
// where interpolation reads it, the sums only where averaging does.
template <TFilterMode Mode, TOutputFormat F, class Source>
void Run(TReferenceSynthesis& s, TResampler& r, Source& source, void* buffer) {
  constexpr bool stereo = kStereo<F>;
  const uint32_t ticks = WholeFrameTicks(r);
  do {
    if (r.TickTime >= r.NextSampleTime) {
      if constexpr (Mode == kFilterFIRInterpolate) TickOutputs<stereo>(s, r);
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
    TickRun<Mode, stereo>(s, r, source, untilSample < left ? untilSample : left);
  } while (r.TicksDone < ticks);
  r.FrameTicks &= 0xFFFFFFFFu;
  r.TicksDone = 0;
}

template <TOutputFormat F, class Source>
void RunFormat(TFilterMode mode, TReferenceSynthesis& s, TResampler& r, Source& source, void* buffer) {
  switch (mode) {
    case kFilterFIRInterpolate: Run<kFilterFIRInterpolate, F>(s, r, source, buffer); break;
    case kFilterFIRAverage: Run<kFilterFIRAverage, F>(s, r, source, buffer); break;
    case kFilterAverage: Run<kFilterAverage, F>(s, r, source, buffer); break;
  }
}

}  // namespace reference_detail

// A history cleared since the reference last ran (or before it pushed a
// tick) clears the window, sized for the filter in force.
inline void FollowHistoryReset(TReferenceSynthesis& s, TResampler& r) {
  if (s.Pushed != 0 && r.Runs.Tick == s.Pushed) return;
  ResetFirWindow(*s.Filter, s.FIR);
  s.Pushed = 0;
}

// Synthesises the rest of the current run as Synthesize does, every tick
// pushed through the filter on its own. The source has
// TickStereo(int32_t& left, int32_t& right, uint32_t most) and
// TickMono(int32_t& sum, uint32_t most): each ticks every chip once, adds
// its levels and answers how many ticks (1 to most) that value lasts; it
// has then advanced its chips by that many ticks.
template <class Source>
void SynthesizeTickByTick(TReferenceSynthesis& s, TOutputFormat format, TFilterMode filterMode, TResampler& r,
                          Source& source, void* buffer) {
  FollowHistoryReset(s, r);
  detail::ForFormat(format, [&]<TOutputFormat F>() {
    reference_detail::RunFormat<F>(filterMode, s, r, source, buffer);
  });
  r.Runs.Tick = s.Pushed;
}

// The reference as a program's synthesis form (chip_synthesis.h); `context`
// is the TReferenceSynthesis.
inline void RunReference(void* context, TOutputFormat format, TFilterMode mode, TResampler& r, const TChipMix& mix,
                         void* buffer) {
  TReferenceTicks ticks{mix.Chips, mix.Count, *mix.Levels, mix.Offset};
  SynthesizeTickByTick(*static_cast<TReferenceSynthesis*>(context), format, mode, r, ticks, buffer);
}

inline TSynthesisForm ReferenceForm(TReferenceSynthesis& s) { return {RunReference, &s}; }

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
