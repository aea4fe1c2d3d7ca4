// The frame loop shared by the register-frame and PSG writers.
#include "core/frame_loop.h"

#include <algorithm>

// Both are rebuilt before binding, so one loop can be started again for another module; the player
// keeps pointers into this same loop.
void StartFrameLoop(TFrameLoop& loop, TModule& module) {
  loop.Chip = TRegisterChip{};
  loop.Player = TPlayer{};
  loop.Player.Module = &module;
  loop.Player.Chip = &loop.Chip;
  StartPlayer(loop.Player);
  // Runs after StartPlayer, so R13 reads 255 whatever the start left there.
  ClearEnvelopeShape(loop);
}

bool NextFrame(TFrameLoop& loop) { return ModuleTick(loop.Player, false) != kTickSongEnd; }

TRegisterFrame CurrentFrame(const TFrameLoop& loop) {
  TRegisterFrame frame{};
  std::copy_n(loop.Chip.Regs.Index, frame.size(), frame.begin());
  return frame;
}

void ClearEnvelopeShape(TFrameLoop& loop) {
  loop.Chip.Regs.Index[ay::kRegEnvelopeShape] = kNoEnvelopeShape;
}
