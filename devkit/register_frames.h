// Register frames of a module, recorded in memory the way register-frame
// files are made: the module's own delay, position 0, channels reset,
// registers 0..12 at 0 and 13 at 255; one frame per tick until the tick
// that reaches the song's end (not recorded) or the frame limit. Register 13
// reads 255 in every frame whose tick wrote no envelope shape.
#pragma once
#include <cstdint>
#include <vector>

#include "core/frame_loop.h"

constexpr int kFrameRegisters = ay::kRegisterCount;
constexpr int kMaxRecordedFrames = 45000;
constexpr uint8_t kNoShapeWritten = kNoEnvelopeShape;

inline std::vector<TRegisterFrame> RecordRegisterFrames(TModule& module,
                                                        int maxFrames = kMaxRecordedFrames) {
  TFrameLoop loop;
  StartFrameLoop(loop, module);
  std::vector<TRegisterFrame> frames;
  while (static_cast<int>(frames.size()) < maxFrames && NextFrame(loop)) {
    frames.push_back(CurrentFrame(loop));
    ClearEnvelopeShape(loop);
  }
  return frames;
}
