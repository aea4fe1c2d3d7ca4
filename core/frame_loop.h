// Plays a module from its start on the register-only chip, one frame (one
// player tick) at a time, and shows the chip's fourteen registers as the
// bytes of a frame. The register-frame file writer and the PSG register-log
// writer share this loop; each decides how to store the frames.
#pragma once
#include <array>
#include <cstdint>

#include "core/model.h"
#include "core/player.h"
#include "core/soundchip.h"

constexpr uint8_t kNoEnvelopeShape = 255;   // R13 when no shape was written

using TRegisterFrame = std::array<uint8_t, ay::kRegisterCount>;

// The player points at the chip beside it, so a loop stays where it was made.
struct TFrameLoop {
  TRegisterChip Chip;
  TPlayer Player;

  TFrameLoop() = default;
  TFrameLoop(const TFrameLoop&) = delete;
  TFrameLoop& operator=(const TFrameLoop&) = delete;
};

// Binds a zero-filled player to the module at its own delay and position 0,
// resets the channels, and starts with R0..R12 at 0 and R13 at 255.
void StartFrameLoop(TFrameLoop& loop, TModule& module);
// One player tick; false when it reports the song's end (or no positions):
// that tick is not a frame.
bool NextFrame(TFrameLoop& loop);
// Registers 0..13 as they stand after the last tick.
TRegisterFrame CurrentFrame(const TFrameLoop& loop);
// Marks the envelope shape as not written, ready for the next tick.
void ClearEnvelopeShape(TFrameLoop& loop);
