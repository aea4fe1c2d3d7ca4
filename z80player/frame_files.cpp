#include "z80player/frame_files.h"

#include <algorithm>

#include "chip/ay_registers.h"

namespace chipvoice {
namespace {

void WriteRecord(ay::TSoundChip& chip, const uint8_t* record) {
  for (int32_t r = 0; r < ay::kRegEnvelopeShape; ++r) ay::SetAYRegister(chip, r, record[r]);
  const uint8_t shape = record[ay::kRegEnvelopeShape];
  if (shape != kShapeNotWritten) ay::SetAYRegister(chip, ay::kRegEnvelopeShape, shape);
}

}  // namespace

void RenderRegisterDumps(TVoiceSynth& voice, const std::vector<std::vector<uint8_t>>& files,
                         const TSampleSink& sink) {
  voice.TwoChips = files.size() == 2;
  const size_t frames = files.empty() ? 0 : files[0].size() / kFrameRecordSize;
  const size_t chips = std::min(files.size(), kMaxFrameFiles);
  for (size_t f = 0; f < frames; ++f) {
    const size_t at = f * kFrameRecordSize;
    for (size_t c = 0; c < chips; ++c) {
      if (at + kFrameRecordSize <= files[c].size()) WriteRecord(voice.Chips[c].Chip, &files[c][at]);
    }
    SynthesizeFrame(voice);
    FlushSampleBuffer(voice, sink);
  }
}

}  // namespace chipvoice
