#include "z80player/voice_synth.h"

namespace chipvoice {

void SynthesizerStereo16(TVoiceSynth& v) {
  ay::TResampler& r = v.Resampler;
  if (r.SamplesMade >= r.BufferLength) {
    r.FrameInterrupted = true;
    return;
  }
  ay::TSoundChip* chips[kChipCount] = {&v.Chips[0].Chip, &v.Chips[1].Chip};
  const ay::TChipMix mix{chips, v.TwoChips ? size_t{2} : size_t{1}, &v.Levels, v.BeeperLevel};
  ay::SynthesizeChips(v.Form, ay::TOutputFormat::Stereo16, v.Filter.FilterMode, r, mix, v.SampleBuffer.get());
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
