// The FXM pattern builder: the three programs run once more, tick by tick,
// and each tick's news (a note, a rest, an instrument change, a change of
// noise) goes into a buffer of ticks; the ticks are then folded into rows,
// each lasting until the next news, with a speed command wherever the row
// length changes. Runs of empty ticks of the delay's length or more are cut
// on a grid of the delay. Rows fill patterns of 64 rows, played in order by
// the position list, at most 85 of them (the rest of the song is dropped).
// The row at the loop tick starts a pattern, which becomes the loop
// position: a pattern that the loop tick falls into is cut short there.
//
// Repeat suppression (codes 0x8A/0x8B) writes a repeated note of a channel
// only once. A program that stops (a bound of the interpreter) ends the
// song at the tick in which it stopped.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"
#include "importers/fxm_statistics.h"

namespace fxm {

constexpr int32_t kFXMPatternRows = 64;

struct TBuildParameters {
  int32_t Delay = 1;                          // 1..255: the row grid
  int32_t PatternLength = kFXMPatternRows;
  int32_t PlayLength = 0;                     // ticks to build
  int32_t LoopTick = 0;                       // 0: the song loops to its start
  int32_t NoteShift = -1;                     // added to every pitch
  uint8_t ContainerByte = 0;
};

// Fills the module's patterns and position list.
void BuildFXMPatterns(const TSpeccyModule& image, uint16_t loadAddress, const TCombinationTable& combinations,
                      const TBuildParameters& params, TModule& module);

}  // namespace fxm
