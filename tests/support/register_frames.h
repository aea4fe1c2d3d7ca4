// Register frames of a module, recorded in memory the way register-frame
// files are made: the module's own delay, position 0, channels reset,
// registers 0..12 at 0 and 13 at 255; one frame per tick until the tick
// that reaches the song's end (not recorded) or the frame limit. Register 13
// reads 255 in every frame whose tick wrote no envelope shape.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/player.h"
#include "core/soundchip.h"

constexpr int kFrameRegisters = 14;
constexpr int kMaxRecordedFrames = 45000;
constexpr uint8_t kNoShapeWritten = 255;

using TRegisterFrame = std::array<uint8_t, kFrameRegisters>;

inline std::vector<TRegisterFrame> RecordRegisterFrames(TModule& module,
                                                        int maxFrames = kMaxRecordedFrames) {
  TRegisterChip chip;
  TPlayer player;
  player.Module = &module;
  player.Chip = &chip;
  SetPlayerDelay(player, 0);
  SetPlayerPosition(player, 0);
  ResetPlayerChannels(player);
  chip.Regs.Index[ay::kRegEnvelopeShape] = kNoShapeWritten;
  std::vector<TRegisterFrame> frames;
  while (static_cast<int>(frames.size()) < maxFrames) {
    if (ModuleTick(player, false) == kTickSongEnd) break;
    TRegisterFrame frame;
    for (int r = 0; r < kFrameRegisters; ++r) frame[r] = chip.Regs.Index[r];
    frames.push_back(frame);
    chip.Regs.Index[ay::kRegEnvelopeShape] = kNoShapeWritten;
  }
  return frames;
}
