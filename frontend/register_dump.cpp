// Register-frame file writer: the shared frame loop, every frame stored whole.
#include "frontend/register_dump.h"

#include "core/frame_loop.h"

uint32_t WriteRegisterFrames(TModule& module, std::ostream& out) {
  TFrameLoop loop;
  StartFrameLoop(loop, module);
  uint32_t frames = 0;
  while (NextFrame(loop) && frames < kMaxRegisterFrames) {
    const TRegisterFrame frame = CurrentFrame(loop);
    out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    ClearEnvelopeShape(loop);
    ++frames;
  }
  return frames;
}
