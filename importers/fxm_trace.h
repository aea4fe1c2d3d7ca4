// The length and loop of an FXM song, which the file does not store: the
// three programs play for ever. TraceFXMChannel plays them tick by tick,
// producing nothing, until every channel has just come back through a jump
// or a counted loop (at least one through a jump) and that combination of
// the addresses they went back to was already reached together, at a tick
// start or at a loop start code, earlier in the song. The ticks before that
// moment are one pass through the song (the play length); the tick at which
// the addresses were first reached together is the loop tick.
//
// The earlier moments are those before the first time all channels came back
// at once; their address triples are recorded once, with the first tick of
// each, so every later question is one look-up and the trace stays linear.
#pragma once
#include <cstdint>

#include "core/image.h"

namespace fxm {

constexpr int32_t kTraceTickLimit = 180000;
constexpr int32_t kNotFoundPlayLength = 15000;

struct TSongLength {
  // Ticks of one pass; -kNotFoundPlayLength when no pass end came within
  // kTraceTickLimit ticks. A program that stops the trace (a bound of the
  // interpreter) ends the song at the tick in which it stopped.
  int32_t PlayLength = 0;
  int32_t LoopTick = 0;
};

TSongLength TraceFXMChannel(const TSpeccyModule& image, uint16_t loadAddress);

}  // namespace fxm
