// The FXM channel program interpreter. An FXM song is no pattern list but
// three programs of byte code, one per channel, that a player on the music's
// host machine runs tick by tick: notes with durations, jumps, calls, counted
// loops, transposition, instrument and noise changes. Every pass the importer
// makes over the programs runs them here, in one of three modes: the length
// tracer sees only control flow and durations, the statistics pass all but
// noise and repeat suppression, the pattern builder everything.
//
// Bounds: one step (the codes a channel runs up to its next note) reads at
// most kStepCodeBudget codes, one pass at most kPassCodeBudget, and a
// channel's stack holds at most kStackWords words. A program that goes past
// one of them, or pops a word that its stack does not hold, stops the pass:
// the song ends at the tick in which that happened. A well-formed program
// never meets them. Addresses are 16-bit and wrap with the image, operands
// included.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image.h"
#include "core/model.h"

namespace fxm {

constexpr uint32_t kStepCodeBudget = 4096;
constexpr uint32_t kPassCodeBudget = 1u << 22;
constexpr size_t kStackWords = 256;

// Byte codes. 0x00 is a rest and 0x01..0x7F notes; both take a duration
// byte and end a step.
constexpr uint8_t kRest = 0x00;
constexpr uint8_t kLastNote = 0x7F;
constexpr uint8_t kJump = 0x80;
constexpr uint8_t kCall = 0x81;
constexpr uint8_t kLoopStart = 0x82;
constexpr uint8_t kLoopEnd = 0x83;
constexpr uint8_t kSetNoise = 0x84;
constexpr uint8_t kSetMixer = 0x85;
constexpr uint8_t kSetOrnament = 0x86;
constexpr uint8_t kSetSample = 0x87;
constexpr uint8_t kSetTransposition = 0x88;
constexpr uint8_t kReturn = 0x89;
constexpr uint8_t kRepeatSuppressionOn = 0x8A;
constexpr uint8_t kRepeatSuppressionOff = 0x8B;
constexpr uint8_t kSkipWord = 0x8C;
constexpr uint8_t kAddNoise = 0x8D;
constexpr uint8_t kAddTransposition = 0x8E;
constexpr uint8_t kPushTransposition = 0x8F;
constexpr uint8_t kPopTransposition = 0x90;

// Mixer bits: set = off.
constexpr uint8_t kMixerToneOff = 0x01;
constexpr uint8_t kMixerNoiseOff = 0x08;
constexpr uint8_t kMixerBits = kMixerToneOff | kMixerNoiseOff;
constexpr uint8_t kInitialMixer = kMixerNoiseOff;   // tone on, noise off

enum class TMode { Trace, Statistics, Build };

struct TChannel {
  uint16_t Address = 0;                // next code
  std::vector<uint16_t> Stack;         // the channel's word stack
  uint8_t Transposition = 0;
  uint16_t SampleAddress = 0;
  uint16_t OrnamentAddress = 0;
  uint8_t Mixer = kInitialMixer;
  uint8_t Counter = 1;                 // ticks left of the sounding note
  // What the last step did: a jump, a loop end going back, and where to.
  bool Jumped = false;
  bool Looped = false;
  uint16_t Target = 0;
  // Repeat suppression (pattern builder): mode and latch.
  bool RepeatSuppression = false;
  bool Latch = false;
};

struct TNote {
  uint8_t Code = kRest;   // 0 rest, 1..0x7F note
  uint8_t Duration = 0;   // ticks; 0 lasts 256
};

// One pass over the three programs.
struct TPass {
  const TSpeccyModule* Image = nullptr;
  TMode Mode = TMode::Build;
  uint8_t ContainerByte = 0;   // masks the noise of code 0x8D
  uint8_t Noise = 0;           // one for the whole song (pattern builder)
  uint32_t CodesLeft = kPassCodeBudget;
  bool Stopped = false;        // a bound was met: the pass is over
  std::array<TChannel, kChannels> Channels{};
  // Called before a loop start code acts, with the channel still at it.
  void (*OnLoopStart)(void* context) = nullptr;
  void* Context = nullptr;
};

// A fresh pass: the channels start at the three words at `loadAddress`.
TPass StartPass(const TSpeccyModule& image, uint16_t loadAddress, TMode mode, uint8_t containerByte = 0);

// Runs channel `c` up to and including its next note code, which `note`
// gets (the address then lies past its duration byte). False when the pass
// stopped instead.
bool RunToNote(TPass& pass, int c, TNote& note);

enum class TStep { Sounding, NewNote, Stopped };

// One tick of channel `c`: its counter goes down (8-bit), and when it runs
// out the jumped and looped flags are cleared, the channel runs to its next
// note (`note`) and the counter starts again from its duration.
TStep StepChannel(TPass& pass, int c, TNote& note);

}  // namespace fxm
