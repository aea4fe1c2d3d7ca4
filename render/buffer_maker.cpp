#include "render/buffer_maker.h"

#include <cmath>

#include "chip/event_source.h"

namespace {

// The tick-by-tick form's source: every chip ticks once and adds its levels.
// A chip's levels are mixed again only on the ticks where one of its
// generators moved, and on the first tick of a run (the player may have
// written its registers since the last one); otherwise they are the
// previous tick's. Ticks in which no audible generator of any chip moves
// repeat the value, so they are skipped in one step.
struct TChipsSource {
  ay::TSoundChip* const* Chips;
  size_t Count;
  const ay::TLevels& Levels;
  bool Stale = true;
  int32_t Left[kMaxPlayers] = {}, Right[kMaxPlayers] = {};

  template <bool Stereo>
  uint32_t Tick(int32_t& left, int32_t& right, uint32_t most) {
    uint32_t quiet = most - 1;
    for (size_t i = 0; i < Count; ++i) {
      ay::TSoundChip& chip = *Chips[i];
      if (ay::ChipTick(chip) || Stale) {
        Left[i] = Right[i] = 0;
        if constexpr (Stereo) {
          ay::MixStereo(chip, Left[i], Right[i], Levels);
        } else {
          ay::MixMono(chip, Left[i], Levels);
        }
      }
      left += Left[i];
      right += Right[i];
      if (quiet > 0) {
        const uint32_t q = ay::QuietTicks(chip, Levels);
        quiet = q < quiet ? q : quiet;
      }
    }
    Stale = false;
    if (quiet > 0) {
      for (size_t i = 0; i < Count; ++i) ay::SkipQuietTicks(*Chips[i], quiet);
    }
    return 1 + quiet;
  }
  uint32_t TickStereo(int32_t& left, int32_t& right, uint32_t most) { return Tick<true>(left, right, most); }
  uint32_t TickMono(int32_t& sum, uint32_t most) {
    int32_t unused = 0;
    return Tick<false>(sum, unused, most);
  }
};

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
  const int32_t before = bm.Resampler.SamplesMade;
  bm.Resampler.SampleStep = bm.Settings.SampleStep;
  const ay::TFilterMode mode = bm.Settings.Filter.FilterMode;
  if (bm.TickByTick) {
    TChipsSource source{bm.ChipStates.data(), bm.ChipStates.size(), bm.Levels};
    ay::SynthesizeTickByTick(bm.Synthesizer, mode, bm.Resampler, source, buffer);
  } else {
    ay::TEventSource source(bm.ChipStates.data(), bm.ChipStates.size(), bm.Levels);
    ay::Synthesize(bm.Synthesizer, mode, bm.Resampler, source, buffer);
    source.Finish();
  }
  VisTicks(bm, bm.Resampler.SamplesMade - before);
}

}  // namespace

PPlayer AddPlayer(TBufferMaker& bm, PModule module) {
  if (bm.Players.size() >= kMaxPlayers) return nullptr;
  bm.Chips.push_back(std::make_unique<TEmulatedChip>());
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
    bm.Resampler.FrameTicks = static_cast<uint64_t>(static_cast<uint32_t>(bm.Settings.TicksPerFrame)) << 32;
  }
  Synthesize(bm, buffer);
}

void FillBuffer(TBufferMaker& bm, void* buffer) {
  ay::TResampler& r = bm.Resampler;
  r.SamplesMade = 0;
  if (r.FrameInterrupted) {
    RenderFrame(bm, buffer);
    if (r.FrameInterrupted) return;
  }
  if (bm.RenderFirst) {
    bm.RenderFirst = false;
    RenderFrame(bm, buffer);
  }
  while (!bm.AllEnded && r.SamplesMade < r.BufferLength) {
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
  if (bm.Interactive) s.Factor = std::exp(settings.PlaybackVolume * std::log(2.0) / 64) - 1;
  ay::CalculateLevelTables(settings.Pans, s, bm.Levels);
}
