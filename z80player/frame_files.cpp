/*
 * Plays register-frame files: each loop pass reads one 14-byte record per file, writes it to that
 * file's chip, synthesizes one frame, and flushes the samples. Playback stops as soon as file 0
 * has no whole record left. A later file that ends keeps its chip at its last registers.
 */
#include "z80player/frame_files.h"

#include <algorithm>
#include <array>

#include "chip/ay_registers.h"
#include "runtime/run_error.h"

namespace chipvoice {
namespace {

using TRecord = std::array<uint8_t, kFrameRecordSize>;

void WriteRecord(ay::TSoundChip& chip, const TRecord& record) {
  // Registers 0 to 12 are written every frame. The shape register is written only when it holds a
  // value, so a frame that did not touch the shape does not rewrite it.
  for (int32_t r = 0; r < ay::kRegEnvelopeShape; ++r) ay::SetAYRegister(chip, r, record[static_cast<size_t>(r)]);
  const uint8_t shape = record[ay::kRegEnvelopeShape];
  if (shape != kShapeNotWritten) ay::SetAYRegister(chip, ay::kRegEnvelopeShape, shape);
}

// The next whole record of `in`; false at its end (a part record counts as
// the end). A read that fails throws.
bool ReadRecord(std::istream& in, TRecord& record) {
  // bad() means a hard read failure. A short read at end of file sets only eof/fail, and gcount
  // then falls short of 14.
  in.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size()));
  if (in.bad()) throw TRunError("cannot read a register-frame file");
  return in.gcount() == static_cast<std::streamsize>(record.size());
}

}  // namespace

void RenderRegisterDumps(TVoiceSynth& voice, const std::vector<std::istream*>& files, const TSampleSink& sink) {
  const TSinkInstalled installed(voice, sink);
  // Set from the file count before the clamp. The caller refuses more than two files.
  voice.TwoChips = files.size() == 2;
  const size_t chips = std::min(files.size(), kMaxFrameFiles);
  std::vector<bool> ended(chips, false);
  TRecord record{};
  // With no files the loop never runs, and nothing is synthesized or flushed.
  while (chips > 0) {
    for (size_t c = 0; c < chips; ++c) {
      if (!ended[c] && !ReadRecord(*files[c], record)) ended[c] = true;
      // Checked after each file's read, so when file 0 ends no part of that frame reaches a chip
      // or the output.
      if (ended[0]) return;
      if (!ended[c]) WriteRecord(voice.Chips[c].Chip, record);
    }
    SynthesizeFrame(voice);
    FlushSampleBuffer(voice, sink);
  }
}

}  // namespace chipvoice
