// Creating, resetting and positioning a player.
#include "core/player.h"

#include "core/positions.h"
#include "core/wrap.h"

// With these values PlayerStep's interactive path plays the whole module, and a song end can
// finish play.
TPlayModes PlayMode = PMPlayModule;
bool AlwaysLoop = false;

namespace {

constexpr uint8_t kResetVolume = 15;

// A full channel reset: RestartChannel, then note 0, sample kResetSample, envelope off, ornament 0
// and full volume. SoundOn false keeps the channel silent until a note.
void ResetChannel(TChannelState& c) {
  RestartChannel(c);
  c.Note = 0;
  c.Sample = kResetSample;
  c.EnvelopeOn = 0;
  c.Ornament = 0;
  c.Volume = kResetVolume;
  c.SoundOn = false;
  c.OutputTone = 0;
}

}  // namespace

void RestartChannel(TChannelState& c) {
  c.EnvelopeAccumulator = 0;
  c.SlideCounter = 0;
  c.SamplePosition = 0;
  c.OrnamentPosition = 0;
  c.NoiseAccumulator = 0;
  c.VolumeSlide = 0;
  c.OnOffCounter = 0;
  c.CurrentSlide = 0;
  c.ToneAccumulator = 0;
}

PlayerPtr NewPlayer(PModule module, TSoundChip* chip) {
  auto player = std::make_unique<TPlayer>();
  player->Module = module;
  player->Chip = chip;
  return player;
}

void FreePlayer(PlayerPtr& player) { player.reset(); }

void StartPlayer(TPlayer& p, int32_t position) {
  SetPlayerDelay(p, 0);
  SetPlayerPosition(p, position);
  ResetPlayerChannels(p);
}

void ResetPlayerChannels(TPlayer& p) {
  p.NoiseAdd = 0;
  p.EnvelopeBase = 0;
  p.EnvelopeSlide = 0;
  p.EnvelopeSlideCounter = 0;
  p.EnvelopeSlideDelay = 0;
  p.EnvelopeSlideStep = 0;
  for (TChannelState& c : p.Channels) ResetChannel(c);
  // The next PatternTick's decrement reaches 0 and decodes a line.
  p.DelayCounter = 1;
  p.TickCount = 0;
  p.CurrentLine = 0;
}

void SetPlayerDelay(TPlayer& p, uint8_t delay) {
  // A delay of 0 takes the module's initial delay.
  p.Delay = WrapS8(delay != 0 ? delay : p.Module->InitialDelay);
}

void SetPlayerLine(TPlayer& p, int32_t line) { p.CurrentLine = line; }

void SetPlayerPattern(TPlayer& p, int32_t pattern) {
  p.CurrentPattern = pattern;
  p.CurrentLine = 0;
}

void SetPlayerPosition(TPlayer& p, int32_t position) {
  // Without positions, the position, pattern and line stay as they were.
  if (PositionCount(*p.Module) == 0) return;
  p.CurrentPosition = position;
  SetPlayerPattern(p, PositionPatternNumber(*p.Module, position));
}
