// Register-frame mode: one or two files of 14-byte register records (registers
// 0 to 13 in order; 255 in place of register 13 when the envelope shape was
// not written in that frame), each played on its own chip, one record per
// 1/50-second frame. As many frames are rendered as the first file holds
// whole records; a second file that ends earlier leaves chip 1 with its last
// registers. The files are read as they play, a record at a time, so one of
// any length (an endless stream too) takes no more memory than a short one.
#pragma once
#include <cstdint>
#include <istream>
#include <vector>

#include "z80player/ay_player.h"

namespace chipvoice {

constexpr size_t kFrameRecordSize = 14;
constexpr uint8_t kShapeNotWritten = 255;
constexpr size_t kMaxFrameFiles = 2;

void RenderRegisterDumps(TVoiceSynth& voice, const std::vector<std::istream*>& files, const TSampleSink& sink);

}  // namespace chipvoice
