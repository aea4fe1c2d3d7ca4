// The buffer maker: one or more players, each driving its own emulated chip,
// turned into output samples. Once per frame every player computes its
// chip's registers; then the frame's ticks are synthesised (every chip is
// ticked and all chips' levels are summed into one left and one right
// value), filtered and resampled by the tick-to-sample loop; the chips are
// stepped from one audible event to the next and the filter works on the
// changes of the output. A caller asks
// for one buffer at a time; a frame that the end of a buffer cuts short is
// continued by the next call. A buffer maker owns its settings, players,
// chips and resampling state, so that any number can render side by side.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "chip/chip_synthesis.h"
#include "chip/levels.h"
#include "chip/output_formats.h"
#include "chip/resampler.h"
#include "core/player.h"
#include "render/emulated_chip.h"
#include "render/sound_settings.h"
#include "render/vis_ring.h"

// A buffer maker drives one or two chips.
constexpr size_t kMaxPlayers = 2;

struct TBufferMaker {
  TSoundSettings Settings;    // applied through the setters of sound_settings.h
  bool Interactive = false;   // steps by the interactive play mode, feeds the ring
  std::vector<PPlayer> Players;                       // one per chip, in chip order
  std::vector<PlayerPtr> OwnedPlayers;
  std::vector<std::unique_ptr<TEmulatedChip>> Chips;  // Chips[i] is Players[i]'s chip
  std::vector<ay::TSoundChip*> ChipStates;            // their emulator states, for the tick loop
  bool AllEnded = false;      // every player had finished at the last frame step
  bool RenderFirst = false;   // render a frame before the next player step
  ay::TOutputFormat Synthesizer = ay::TOutputFormat::Stereo16;
  ay::TSynthesisForm Form;    // from event to event unless a test puts another in its place
  ay::TLevels Levels;
  ay::TResampler Resampler;   // timing, window, FIR history, buffer counts
  TVisRing VisRing;           // fed only when Interactive
};

// Adds a player for `module` with an emulated chip of its own, started at
// the module's own delay and position 0; null when the buffer maker already
// has two.
PPlayer AddPlayer(TBufferMaker& bm, PModule module);

// Fills `buffer` (room for Resampler.BufferLength samples of the installed
// format) from its start; Resampler.SamplesMade tells how many were made.
void FillBuffer(TBufferMaker& bm, void* buffer);
// Starts a frame, or continues the one a full buffer cut short.
void RenderFrame(TBufferMaker& bm, void* buffer);

// Ready to render from the start: chips, players, filter history, window.
void ResetBufferMaker(TBufferMaker& bm);
void ResetChips(TBufferMaker& bm);
void ResetResampler(TBufferMaker& bm);
// Output format from the channel count (2: stereo) and bits (8: 8-bit).
void SelectSynthesizer(TBufferMaker& bm);
void CalculateLevelTables(TBufferMaker& bm);
void AllocFIRDelayLines(TBufferMaker& bm);
