#include "z80player/voice_synth.h"

namespace chipvoice {

namespace {

// One resampler run: up to the end of FrameTicks or the end of the buffer.
void RunResampler(TVoiceSynth& v) {
  ay::TSoundChip* chips[kChipCount] = {&v.Chips[0].Chip, &v.Chips[1].Chip};
  const ay::TChipMix mix{chips, v.TwoChips ? size_t{2} : size_t{1}, &v.Levels, v.BeeperLevel};
  ay::SynthesizeChips(v.Form, ay::TOutputFormat::Stereo16, v.Filter.FilterMode, v.Resampler, mix,
                      v.SampleBuffer.get());
}

// Hands the buffer to the run's sink; false when there is no sink or
// nothing to hand on, so that the caller cannot loop without making room.
bool WriteBufferOut(TVoiceSynth& v) {
  if (!v.Sink || v.Resampler.SamplesMade <= 0) return false;
  FlushSampleBuffer(v, v.Sink);
  return true;
}

}  // namespace

void FlushSampleBuffer(TVoiceSynth& voice, const TSampleSink& sink) {
  ay::TResampler& r = voice.Resampler;
  if (r.SamplesMade > 0)
    sink(voice.SampleBuffer.get(), static_cast<size_t>(kBytesPerSample) * static_cast<size_t>(r.SamplesMade));
  r.SamplesMade = 0;
}

void SynthesizerStereo16(TVoiceSynth& v) {
  ay::TResampler& r = v.Resampler;
  if (r.SamplesMade >= r.BufferLength && !WriteBufferOut(v)) {
    r.FrameInterrupted = true;
    return;
  }
  RunResampler(v);
  // Each pass fills an emptied buffer, so the frame's samples bound the loop.
  while (r.FrameInterrupted && WriteBufferOut(v)) {
    r.FrameInterrupted = false;
    RunResampler(v);
  }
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
