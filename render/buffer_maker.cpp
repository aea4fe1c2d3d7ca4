/*
 * Renders the sound of a set of players, each driving its own emulated chip. FillBuffer steps
 * every player one frame at a time and synthesizes each frame into the caller's buffer until the
 * buffer holds BufferLength samples or every player has finished. A frame left interrupted is
 * resumed before any player steps again. In interactive mode, each synthesized sample advances the
 * visualisation ring's counter, and player states are captured when it reaches NextVisSample.
 */
#include "render/buffer_maker.h"

#include <cmath>

namespace {

// The records the visualisation ring takes of the interactive players.
std::vector<TVisState> VisStatesOf(const std::vector<PPlayer>& players) {
  std::vector<TVisState> states;
  for (const PPlayer p : players) {
    TVisState s;
    s.Position = p->CurrentPosition;
    s.Pattern = p->CurrentPattern;
    s.Line = p->CurrentLine - 1;
    s.Envelope = static_cast<uint16_t>(p->EnvelopeBase);
    for (size_t ch = 0; ch < s.Channels.size(); ++ch) {
      const TChannelState& c = p->Channels[ch];
      s.Channels[ch] = {c.Note, c.Sample, c.EnvelopeOn, c.Ornament, c.Volume};
    }
    states.push_back(s);
  }
  return states;
}

// Counts the samples of one synthesizer run for the ring, as if after each
// sample: the players do not move during a run, so every record it takes
// within the run is the same.
void VisTicks(TBufferMaker& bm, int32_t samples) {
  if (!bm.Interactive) return;
  for (int32_t i = 0; i < samples; ++i) {
    if (bm.VisRing.VisSampleCounter == bm.VisRing.NextVisSample) {
      CaptureVisPoint(bm.VisRing, VisStatesOf(bm.Players));
    }
    ++bm.VisRing.VisSampleCounter;
  }
}

void Synthesize(TBufferMaker& bm, void* buffer) {
  // The difference between SamplesMade before and after the run is the number of samples this run
  // made, which VisTicks counts.
  const int32_t before = bm.Resampler.SamplesMade;
  bm.Resampler.SampleStep = bm.Settings.SampleStep;
  const ay::TChipMix mix{bm.ChipStates.data(), bm.ChipStates.size(), &bm.Levels, 0};
  ay::SynthesizeChips(bm.Form, bm.Synthesizer, bm.Settings.Filter.FilterMode, bm.Resampler, mix, buffer);
  VisTicks(bm, bm.Resampler.SamplesMade - before);
}

}  // namespace

PPlayer AddPlayer(TBufferMaker& bm, PModule module) {
  // Returns nullptr once kMaxPlayers players exist, and adds nothing in that case.
  if (bm.Players.size() >= kMaxPlayers) return nullptr;
  bm.Chips.push_back(std::make_unique<TEmulatedChip>());
  // The chip is owned through unique_ptr, so this State pointer stays valid when Chips grows.
  bm.ChipStates.push_back(&bm.Chips.back()->State);
  bm.OwnedPlayers.push_back(NewPlayer(module, bm.Chips.back().get()));
  bm.Players.push_back(bm.OwnedPlayers.back().get());
  StartPlayer(*bm.Players.back());
  return bm.Players.back();
}

void RenderFrame(TBufferMaker& bm, void* buffer) {
  if (bm.Resampler.FrameInterrupted) {
    bm.Resampler.FrameInterrupted = false;
  } else {
    // TicksPerFrame is shifted into the upper 32 bits, so 100 becomes 100 × 2^32. An interrupted
    // frame keeps its remaining FrameTicks instead.
    bm.Resampler.FrameTicks = static_cast<uint64_t>(static_cast<uint32_t>(bm.Settings.TicksPerFrame)) << 32;
  }
  Synthesize(bm, buffer);
}

void FillBuffer(TBufferMaker& bm, void* buffer) {
  ay::TResampler& r = bm.Resampler;
  r.SamplesMade = 0;
  if (r.FrameInterrupted) {
    RenderFrame(bm, buffer);
    // A frame that is still interrupted has filled the buffer, so no player steps.
    if (r.FrameInterrupted) return;
  }
  if (bm.RenderFirst) {
    bm.RenderFirst = false;
    RenderFrame(bm, buffer);
  }
  while (!bm.AllEnded && r.SamplesMade < r.BufferLength) {
    // AllEnded stays true only if every player is Finished after its step; the step that ends the
    // last player is not rendered.
    bm.AllEnded = true;
    for (const PPlayer p : bm.Players) {
      PlayerStep(*p, bm.Interactive);
      bm.AllEnded = bm.AllEnded && p->Finished;
    }
    if (!bm.AllEnded) RenderFrame(bm, buffer);
  }
}

void ResetChips(TBufferMaker& bm) {
  for (auto& chip : bm.Chips) ay::ResetAYChip(chip->State);
  bm.Resampler.FrameTicks = 0;
  bm.Resampler.TicksDone = 0;
}

void ResetResampler(TBufferMaker& bm) {
  bm.Resampler.SampleStep = bm.Settings.SampleStep;
  ay::ResetResampler(bm.Resampler);
}

void AllocFIRDelayLines(TBufferMaker& bm) { ay::ResetFilterHistory(bm.Settings.Filter, bm.Resampler); }

void ResetBufferMaker(TBufferMaker& bm) {
  ResetChips(bm);
  for (auto it = bm.Players.rbegin(); it != bm.Players.rend(); ++it) {
    ResetPlayerChannels(**it);
    (*it)->Finished = false;
  }
  bm.AllEnded = false;
  bm.RenderFirst = false;
  AllocFIRDelayLines(bm);
  if (bm.Interactive) ResetVisRing(bm.VisRing);
  ResetResampler(bm);
}

void SelectSynthesizer(TBufferMaker& bm) {
  const bool stereo = bm.Settings.Options.ChannelCount == 2;
  const bool eight = bm.Settings.Options.BitsPerSample == 8;
  using ay::TOutputFormat;
  bm.Synthesizer = stereo ? (eight ? TOutputFormat::Stereo8 : TOutputFormat::Stereo16)
                          : (eight ? TOutputFormat::Mono8 : TOutputFormat::Mono16);
}

void CalculateLevelTables(TBufferMaker& bm) {
  const TSoundSettings& settings = bm.Settings;
  ay::TLevelSettings s;
  s.Chip = settings.Options.ChipType;
  s.Stereo = settings.Options.ChannelCount == 2;
  s.EightBit = settings.Options.BitsPerSample == 8;
  // Factor is 2^(PlaybackVolume/64) − 1: a volume of 0 gives 0, 64 gives 1 and 128 gives 3.
  if (bm.Interactive) s.Factor = std::exp(settings.PlaybackVolume * std::log(2.0) / 64) - 1;
  ay::CalculateLevelTables(settings.Pans, s, bm.Levels);
}
