// The chip stepped from event to event instead of tick by tick. While no
// register is written, a chip's mixed output can change only at an audible
// event: a tone flip on a channel whose tone is enabled and can sound, a
// noise step that changes the noise output bit while noise is enabled on a
// channel that can sound, or an envelope step while a channel follows an
// envelope that has not come to rest. The next step of every generator
// follows from its counter and period, so a run of unchanged registers is
// held as the tick of each generator's next step. The heard generators are
// stepped at their events; the others only when the run ends
// (FinishChipEvents), exactly as ChipTick would have stepped them, so that
// the chip afterwards is the chip ticked tick by tick.
//
// Ticks are counted from the start of the run: tick 1 is the first tick
// after StartChipEvents.
#pragma once
#include <cstdint>

#include "chip/ay_chip.h"
#include "chip/levels.h"

namespace ay {

enum TGenerator : int { kGeneratorToneA = 0, kGeneratorNoise = 3, kGeneratorEnvelope = 4, kGeneratorCount = 5 };

constexpr uint64_t kNoEvent = ~uint64_t{0};

struct TChipEvents {
  TSoundChip* Chip = nullptr;
  const TLevels* Levels = nullptr;
  uint64_t Next[kGeneratorCount] = {};    // tick of each generator's next step
  uint64_t Every[kGeneratorCount] = {};   // ticks between two steps
  bool Heard[kGeneratorCount] = {};       // its steps can change the output
  uint64_t NoiseChange = kNoEvent;        // the next noise step that may change the output
  uint32_t NoiseStepsToChange = 0;        // steps of the noise register up to it
  uint64_t NextEvent = kNoEvent;          // the earliest audible event
  uint16_t NoiseCounterAtStart = 0;
  uint64_t NoiseFirst = 0;                // tick of the noise register's first step in the run
  int32_t Left = 0, Right = 0;            // the chip's mixed output (MixStereo) now
};

// Starts a run: registers and levels stay as they are until FinishChipEvents.
void StartChipEvents(TChipEvents& e, TSoundChip& chip, const TLevels& levels);

// Steps the heard generators whose event falls on `tick` (which is
// NextEvent) and mixes the output again.
void ApplyChipEvents(TChipEvents& e, uint64_t tick);

// Ends the run after `ticks` ticks (no later than NextEvent - 1): every
// generator and counter of the chip is as ChipTick leaves it after as many
// ticks.
void FinishChipEvents(TChipEvents& e, uint64_t ticks);

}  // namespace ay
