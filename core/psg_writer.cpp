// PSG register-log writer: plays the module through the frame loop and
// writes what changed in each frame. The loop ends when the player reports
// the song's end; every pattern and position list is finite, so it does.
#include "core/psg_writer.h"

#include <array>

#include "core/frame_loop.h"
#include "runtime/files.h"

namespace {

constexpr std::array<uint8_t, 16> kPSGHeader = {'P', 'S', 'G', 0x1A};
constexpr uint8_t kFrameMark = 0xFF;
constexpr uint8_t kFourFramesMark = 0xFE;   // followed by n: 4 × n frames
constexpr uint32_t kMaxFourFrames = 255;

struct TPSGState {
  explicit TPSGState(std::ostream& out) : Out(out) {}

  std::ostream& Out;
  TFrameLoop Loop;
  TRegisterFrame Previous{};
  uint32_t Pending = 0;   // frame marks not yet written
};

void Put(std::ostream& out, uint8_t a) { out.put(static_cast<char>(a)); }

void FlushPSGFrames(TPSGState& s) {
  WriteFrameMarks(s.Out, s.Pending);
  s.Pending = 0;
}

void WritePSGFrame(TPSGState& s) {
  ++s.Pending;
  const TRegisterFrame frame = CurrentFrame(s.Loop);
  for (uint8_t r = 0; r < frame.size(); ++r) {
    if (frame[r] == s.Previous[r]) continue;
    FlushPSGFrames(s);
    s.Previous[r] = frame[r];
    Put(s.Out, r);
    Put(s.Out, frame[r]);
  }
  // The shape counts as changed in every frame that writes it, repeat or not.
  ClearEnvelopeShape(s.Loop);
  s.Previous[ay::kRegEnvelopeShape] = kNoEnvelopeShape;
}

void PlayToPSG(TPSGState& s) {
  while (NextFrame(s.Loop)) WritePSGFrame(s);
  FlushPSGFrames(s);
}

}  // namespace

void WriteFrameMarks(std::ostream& out, uint32_t count) {
  uint32_t fours = count / 4;
  while (fours > kMaxFourFrames) {
    Put(out, kFourFramesMark);
    Put(out, kMaxFourFrames);
    fours -= kMaxFourFrames;
  }
  if (fours > 0) {
    Put(out, kFourFramesMark);
    Put(out, static_cast<uint8_t>(fours));
  }
  for (uint32_t i = 0; i < count % 4; ++i) Put(out, kFrameMark);
}

void WritePSG(std::ostream& out, TModule& module) {
  TPSGState s(out);
  StartFrameLoop(s.Loop, module);
  s.Previous = CurrentFrame(s.Loop);
  out.write(reinterpret_cast<const char*>(kPSGHeader.data()), kPSGHeader.size());
  PlayToPSG(s);
}

void SavePSG(const std::string& fileName, TModule& module) {
  std::ofstream out = OpenForWriting(fileName);
  WritePSG(out, module);
  FinishWriting(out, fileName);
}
