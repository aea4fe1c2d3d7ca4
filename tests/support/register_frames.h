// Register frames of a module, recorded in memory the way register-frame
// files are made: the module's own delay, position 0, channels reset,
// registers 0..12 at 0 and 13 at 255; one frame per tick until the tick
// that reaches the song's end (not recorded) or the frame limit. Register 13
// reads 255 in every frame whose tick wrote no envelope shape.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "support/player_rig.h"

constexpr int kFrameRegisters = 14;
constexpr int kMaxRecordedFrames = 45000;
constexpr uint8_t kNoShapeWritten = 255;

using TRegisterFrame = std::array<uint8_t, kFrameRegisters>;

inline std::vector<TRegisterFrame> RecordRegisterFrames(TModule& module,
                                                        int maxFrames = kMaxRecordedFrames) {
  TPlayerRig rig(module);
  uint8_t* regs = rig.Chip.Regs.Index;
  regs[ay::kRegEnvelopeShape] = kNoShapeWritten;
  std::vector<TRegisterFrame> frames;
  while (static_cast<int>(frames.size()) < maxFrames) {
    if (rig.Tick() == kTickSongEnd) break;
    TRegisterFrame frame;
    std::copy(regs, regs + kFrameRegisters, frame.begin());
    frames.push_back(frame);
    regs[ay::kRegEnvelopeShape] = kNoShapeWritten;
  }
  return frames;
}
