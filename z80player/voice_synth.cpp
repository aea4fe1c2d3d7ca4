#include "z80player/voice_synth.h"

#include "chip/event_source.h"

namespace chipvoice {

namespace {

// The tick-by-tick form's source: every chip in use ticks once and adds the
// beeper level and its channels' levels.
struct TVoiceTicks {
  TVoiceSynth& V;

  // One tick at a time: the value of each tick is computed.
  uint32_t TickStereo(int32_t& left, int32_t& right, uint32_t /*most*/) {
    TickChip(V.Chips[0].Chip, left, right);
    if (V.TwoChips) TickChip(V.Chips[1].Chip, left, right);
    return 1;
  }
  uint32_t TickMono(int32_t& sum, uint32_t /*most*/) {
    ay::ChipTick(V.Chips[0].Chip);
    sum += V.BeeperLevel;
    ay::MixMono(V.Chips[0].Chip, sum, V.Levels);
    if (V.TwoChips) {
      ay::ChipTick(V.Chips[1].Chip);
      ay::MixMono(V.Chips[1].Chip, sum, V.Levels);
    }
    return 1;
  }
  // The beeper is part of every chip's contribution.
  void TickChip(ay::TSoundChip& chip, int32_t& left, int32_t& right) {
    ay::ChipTick(chip);
    int32_t l = V.BeeperLevel;
    int32_t r = V.BeeperLevel;
    ay::MixStereo(chip, l, r, V.Levels);
    left += l;
    right += r;
  }
};

}  // namespace

void SynthesizerStereo16(TVoiceSynth& v) {
  ay::TResampler& r = v.Resampler;
  if (r.SamplesMade >= r.BufferLength) {
    r.FrameInterrupted = true;
    return;
  }
  if (v.TickByTick) {
    TVoiceTicks ticks{v};
    ay::SynthesizeTickByTick(ay::TOutputFormat::Stereo16, v.Filter.FilterMode, r, ticks, v.SampleBuffer.get());
    return;
  }
  ay::TSoundChip* chips[kChipCount] = {&v.Chips[0].Chip, &v.Chips[1].Chip};
  ay::TEventSource events(chips, v.TwoChips ? 2 : 1, v.Levels, v.BeeperLevel);
  ay::Synthesize(ay::TOutputFormat::Stereo16, v.Filter.FilterMode, r, events, v.SampleBuffer.get());
  events.Finish();
}

void SynthesizeToTState(TVoiceSynth& v, int32_t tstate) {
  ay::TResampler& r = v.Resampler;
  if (r.FrameInterrupted) {
    r.FrameInterrupted = false;
    SynthesizerStereo16(v);
    return;
  }
  const int64_t elapsed = static_cast<int64_t>(tstate) - v.LastTState;
  const uint64_t acc = static_cast<uint64_t>(elapsed) * v.TicksPerTState + r.FrameTicks;
  if ((acc >> 32) == 0) return;
  r.FrameTicks = acc;
  v.LastTState = tstate;
  SynthesizerStereo16(v);
}

void SynthesizeFrame(TVoiceSynth& v) {
  ay::TResampler& r = v.Resampler;
  if (r.FrameInterrupted) {
    r.FrameInterrupted = false;
  } else {
    const uint64_t whole = static_cast<uint32_t>(v.TicksPerFrame);
    r.FrameTicks = (whole << 32) | (r.FrameTicks & 0xFFFFFFFFu);
  }
  SynthesizerStereo16(v);
}

}  // namespace chipvoice
