// The pattern player: plays one module on one sound chip, one 1/50-second
// tick at a time. Row decoding steps through lines, patterns and positions
// and turns the cells into channel state; the channel tick applies samples,
// ornaments, slides and on/off gating and writes the chip registers.
//
// The chip is reached only through the TSoundChip seam: tone, noise and
// envelope period go straight into its register image, the mixer, the three
// amplitudes and the envelope shape through its setters.
//
// Every table index is guarded: samples outside 1..31 and absent slots are
// silent, ornaments outside 0..15 add nothing, a position naming no pattern
// plays as an empty 64-row pattern. Left out: the editor's interactive play
// modes are reachable but never selected by these programs.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/model.h"
#include "core/soundchip.h"

struct TChannelState {
  uint8_t Note = 0;
  uint8_t Ornament = 0;
  uint8_t Sample = 0;
  uint8_t EnvelopeOn = 0;       // 0 off, else the shape that switched it on
  uint8_t Volume = 0;
  uint8_t SamplePosition = 0;
  uint8_t OrnamentPosition = 0;
  bool SoundOn = false;
  uint8_t PortamentoTarget = 0;
  int8_t SlideDelay = 0;
  int8_t SlideCounter = 0;      // 0 = no slide
  int16_t SlideStep = 0;
  int16_t PortamentoDistance = 0;
  int32_t Portamento = 0;       // 1 = the slide stops at the target note
  int16_t CurrentSlide = 0;
  int8_t OnTicks = 0;
  int8_t OffTicks = 0;
  int8_t OnOffCounter = 0;      // 0 = no gating
  uint16_t OutputTone = 0;
  uint16_t ToneAccumulator = 0;
  uint8_t Amplitude = 0;        // 0..15, plus 16 for envelope
  int8_t VolumeSlide = 0;       // -15..15
  int8_t EnvelopeAccumulator = 0;
  int8_t NoiseAccumulator = 0;
  bool operator==(const TChannelState&) const = default;
};


// A zero-filled player plays nothing until it is bound to a module and a
// chip, and started (StartPlayer).
struct TPlayer {
  PModule Module = nullptr;
  bool Finished = false;
  TSoundChip* Chip = nullptr;
  int32_t CurrentPosition = 0;
  int32_t CurrentPattern = 0;   // -1 = the test pattern
  int32_t CurrentLine = 0;      // next line to decode
  int16_t EnvelopeBase = 0;
  int8_t Delay = 0;             // ticks per line (0 lasts 256)
  int8_t DelayCounter = 0;
  int16_t EnvelopeSlide = 0;
  int8_t EnvelopeSlideCounter = 0;  // 0 = no slide
  int8_t EnvelopeSlideDelay = 0;
  int16_t EnvelopeSlideStep = 0;
  int8_t NoiseBase = 0;
  uint8_t NoiseAdd = 0;
  int32_t TickCount = 0;
  std::array<TChannelState, kChannels> Channels{};
};
using PPlayer = TPlayer*;
using PlayerPtr = std::unique_ptr<TPlayer>;

constexpr int kVolumeLevels = 16;
using TVolumeTable = std::array<std::array<uint8_t, kVolumeLevels>, kVolumeLevels>;
// [v][a] = v * a / 15 rounded to nearest (channel volume v, sample volume a).
extern const TVolumeTable ChannelVolumeTable;

// What a tick did.
enum TTickResult : int32_t {
  kTickMixed = 0,       // a tick without a new line
  kTickNewLine = 1,     // a new line was decoded
  kTickPatternEnd = 2,  // the pattern ended: PatternTick mixed nothing, ModuleTick
                        // entered the next position and played its first line
  kTickSongEnd = 3,     // ModuleTick: play went on at the loop, or no positions
};

enum TPlayModes : int32_t { PMPlayModule = 0, PMPlayPattern = 1, PMPlayLine = 2 };

// Interactive play settings of the editor; these programs never change them.
extern TPlayModes PlayMode;        // PMPlayModule
extern bool AlwaysLoop;            // false
constexpr int32_t TestLineChannel = 1;

// A zero-filled player bound to `module` and `chip`; StartPlayer before the
// first frame.
PlayerPtr NewPlayer(PModule module, TSoundChip* chip);
// The start of a fresh play: the module's own delay, the position (0: the
// song's start), the channels reset. Then one ModuleTick or PlayerStep per
// frame.
void StartPlayer(TPlayer& p, int32_t position = 0);
void FreePlayer(PlayerPtr& player);
// Clears the channel states, the envelope and its slide, and the counters.
void ResetPlayerChannels(TPlayer& p);
// The sample that the channel reset chooses: a channel whose first note
// names no sample plays it.
constexpr uint8_t kResetSample = 1;
// Zeroes what a new note or a release starts afresh: positions, slides,
// accumulators and the on/off counter.
void RestartChannel(TChannelState& c);
// Ticks per line; 0 takes the module's initial delay.
void SetPlayerDelay(TPlayer& p, uint8_t delay);
void SetPlayerLine(TPlayer& p, int32_t line);
void SetPlayerPattern(TPlayer& p, int32_t pattern);
// Only when the module has positions.
void SetPlayerPosition(TPlayer& p, int32_t position);

// Advances the three channels by one tick and writes the registers.
void MixChannelsToRegisters(TPlayer& p, bool applyMutes);
// One tick of the current pattern: kTickMixed, kTickNewLine or kTickPatternEnd.
TTickResult PatternTick(TPlayer& p, bool applyMutes);
// One tick of the song: kTickMixed, kTickNewLine, kTickPatternEnd (the next
// position was entered) or kTickSongEnd; on the last two the next pattern's
// first line has already been played in this tick.
TTickResult ModuleTick(TPlayer& p, bool applyMutes);
// One frame. A song plays once: the tick that reaches its end, and every one
// after it, is silent, and Finished is set.
void PlayerStep(TPlayer& p, bool interactive);
