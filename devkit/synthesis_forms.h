// The two forms of the synthesis side by side, for the tests and the fuzz
// target that hold the event form against the tick-by-tick form: each
// "world" owns its chips, resampler and output, and runs the whole ticks of
// its FrameTicks, emptying its buffer whenever it fills.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chip/ay_chip.h"
#include "chip/chip_synthesis.h"
#include "chip/fir.h"
#include "chip/levels.h"
#include "chip/output_formats.h"
#include "chip/resampler.h"
#include "chip/timing.h"
#include "devkit/reference_synthesis.h"

namespace synthesis_forms {

using namespace ay;

// One synthesis: its chips, resampler and the bytes it has made.
struct TWorld {
  TSynthesisForm Form;          // from event to event, or the reference's
  TReferenceSynthesis Reference;
  TSoundChip Chips[2];
  TResampler Resampler;
  std::vector<uint8_t> Buffer, Out;
};

inline int BytesPerSample(TOutputFormat f) {
  switch (f) {
    case TOutputFormat::Stereo16: return 4;
    case TOutputFormat::Stereo8: case TOutputFormat::Mono16: return 2;
    case TOutputFormat::Mono8: return 1;
  }
  return 4;
}

struct TSettings {
  TOutputFormat Format = TOutputFormat::Stereo16;
  TFilter Filter;
  TLevels Levels;
  size_t Count = 1;
  int32_t Offset = 0;
};

// Runs the whole ticks of FrameTicks, emptying the buffer whenever it fills.
inline void RunTicks(TWorld& w, const TSettings& s) {
  TResampler& r = w.Resampler;
  const int bytes = BytesPerSample(s.Format);
  do {
    r.FrameInterrupted = false;
    r.SamplesMade = 0;
    TSoundChip* chips[2] = {&w.Chips[0], &w.Chips[1]};
    SynthesizeChips(w.Form, s.Format, s.Filter.FilterMode, r, {chips, s.Count, &s.Levels, s.Offset}, w.Buffer.data());
    w.Out.insert(w.Out.end(), w.Buffer.begin(), w.Buffer.begin() + r.SamplesMade * bytes);
  } while (r.FrameInterrupted);
}

// A register value over its whole range; draw(n) answers a number below n.
template <class Draw>
uint8_t DrawValue(Draw& draw, int reg) {
  switch (reg) {
    case kRegAmplitudeA: case kRegAmplitudeB: case kRegAmplitudeC:
      return static_cast<uint8_t>(draw(3) == 0 ? 16 + draw(16) : draw(16));  // envelope or fixed
    case kRegToneALow: case kRegToneBLow: case kRegToneCLow: case kRegEnvelopeLow:
      return static_cast<uint8_t>(draw(4) == 0 ? draw(3) : draw(256));  // 0, 1, 2 often
    default:
      return static_cast<uint8_t>(draw(256));
  }
}

// Level tables of the chip and allocation, with room for a beeper.
template <class Draw>
TLevels DrawLevels(Draw& draw) {
  TPans pans;
  const TChipTypes chip = draw(2) ? AY_Chip : YM_Chip;
  SetChannelAllocation(static_cast<int32_t>(draw(7)), chip, pans);
  TLevelSettings settings;
  settings.Chip = chip;
  settings.Stereo = true;
  settings.Headroom = 146;
  TLevels levels;
  CalculateLevelTables(pans, settings, levels);
  return levels;
}

struct TTrial {
  bool Same = true;
  std::string Where;  // the step and settings of the first difference
  int64_t Bytes = 0;  // bytes compared
};

// One trial of `steps` steps: register writes to either chip, changes of
// the constant, clock changes that redesign the filter, and runs of a
// random number of ticks (32.32, with fractions), after each of which the
// two forms' bytes are compared; at the end their chips are too. The event
// form's sums use the widest vector instructions the machine has, at most
// `widest`.
template <class Draw>
TTrial RunTrial(Draw& draw, int steps, TVectorWidth widest = kVectorAvx512) {
  const int32_t rates[] = {48000, 44100, 22050, 8000, 96000, 250000};
  const TOutputFormat formats[] = {TOutputFormat::Stereo16, TOutputFormat::Stereo8, TOutputFormat::Mono16,
                                   TOutputFormat::Mono8};
  TSettings s;
  const int32_t rate = rates[draw(6)];
  int32_t clock = draw(3) == 0 ? 1000000 + static_cast<int32_t>(draw(2546801)) : 1773400;
  SetupFilter(true, rate, clock, s.Filter);
  s.Format = formats[draw(4)];
  s.Levels = DrawLevels(draw);
  s.Count = 1 + draw(2);
  s.Offset = draw(3) == 0 ? -static_cast<int32_t>(draw(6000)) : 0;
  const int32_t bufferLength = draw(2) ? 1 + static_cast<int32_t>(draw(50)) : 1 << 14;
  TWorld worlds[2];
  for (int w = 0; w < 2; ++w) {
    TWorld& world = worlds[w];
    world.Reference.Filter = &s.Filter;
    if (w == 0) world.Form = ReferenceForm(world.Reference);
    world.Resampler.Runs.Widest = widest;
    for (TSoundChip& chip : world.Chips) ResetAYChip(chip);
    world.Resampler.SampleStep = SampleStepFor(rate, clock);
    ResetFilterHistory(s.Filter, world.Resampler);
    ResetResampler(world.Resampler);
    world.Resampler.BufferLength = bufferLength;
    world.Buffer.assign(static_cast<size_t>(bufferLength) * 4, 0);
  }
  TTrial trial;
  const auto where = [&](int step) {
    return "step " + std::to_string(step) + ", rate " + std::to_string(rate) + ", clock " + std::to_string(clock);
  };
  for (int step = 0; step < steps && trial.Same; ++step) {
    const uint32_t action = draw(10);
    if (action < 6) {
      const int chip = static_cast<int>(draw(2));
      const int reg = static_cast<int>(draw(kRegisterCount));
      const uint8_t value = DrawValue(draw, reg);
      for (TWorld& w : worlds) SetAYRegister(w.Chips[chip], reg, value);
    } else if (action == 6) {
      s.Offset = draw(2) ? -static_cast<int32_t>(draw(6000)) : 0;
    } else if (action == 7 && draw(8) == 0) {
      // A clock change: new timing and filter, its history cleared.
      clock = draw(2) ? 1000000 : 1773400;
      SetupFilter(true, rate, clock, s.Filter);
      for (TWorld& w : worlds) {
        w.Resampler.SampleStep = SampleStepFor(rate, clock);
        w.Resampler.NextSampleTime = w.Resampler.SampleStep;
        ResetFilterHistory(s.Filter, w.Resampler);
      }
    } else {
      const uint64_t whole = draw(draw(4) == 0 ? 5000 : 60);
      const uint64_t ticks = (whole << 32) | draw(0xFFFFFFFFu);
      for (TWorld& w : worlds) {
        w.Resampler.FrameTicks += ticks;
        RunTicks(w, s);
      }
      if (worlds[0].Out != worlds[1].Out) {
        trial.Same = false;
        trial.Where = where(step);
      }
    }
  }
  for (int c = 0; c < 2 && trial.Same; ++c) {
    const TSoundChip& a = worlds[0].Chips[c];
    const TSoundChip& b = worlds[1].Chips[c];
    bool same = a.EnvelopeRunning == b.EnvelopeRunning && a.EnvelopePosition == b.EnvelopePosition &&
                a.NoiseCounter == b.NoiseCounter && a.EnvelopeCounter == b.EnvelopeCounter &&
                a.NoiseGenerator == b.NoiseGenerator;
    for (int ch = 0; ch < kChannelCount; ++ch) {
      same = same && a.ToneCounter[ch] == b.ToneCounter[ch] && a.ToneOutput[ch] == b.ToneOutput[ch];
    }
    if (!same) {
      trial.Same = false;
      trial.Where = "chip " + std::to_string(c) + " at the end, " + where(steps);
    }
  }
  trial.Bytes = static_cast<int64_t>(worlds[0].Out.size());
  return trial;
}

}  // namespace synthesis_forms
