// The pattern half of the STF-to-STP conversion: the densely stored
// patterns spread into fixed slots, and every played pattern encoded into
// three STP channel streams, identical streams kept once.
#pragma once
#include <array>
#include <cstdint>

#include "core/image.h"
#include "importers/byte_sink.h"
#include "importers/stf_format.h"
#include "importers/stp_format.h"

struct TSTFStreams {
  TUniqueBlocks Blocks;
  // Offset of each played pattern's channel streams in Blocks, by pattern 1..31.
  std::array<std::array<uint32_t, 3>, stf::kPatterns + 1> Offsets{};
  std::array<bool, stf::kPatterns + 1> Played{};
  int32_t HighestPlayed = 0;
  std::array<bool, stp::kOrnaments> OrnamentUsed{};     // 0..15; 0 always
  std::array<bool, stp::kSamples + 1> SampleUsed{};     // 1..15
};

// Copies `source` into `work` with the patterns stored densely from 3065 in
// `source` moved to the slot of their pattern number (blocks are read from
// `source`, so none is overwritten before it is moved). False when a
// position entry names no pattern 1..31 or the data holds fewer blocks than
// the entries name.
bool ExpandSTFPatterns(const TSpeccyModule& source, int32_t length, TSpeccyModule& work);

// Marks the patterns that the first `positions` entries name as played and
// encodes each into streams. False when a played pattern's rows lie outside
// 1..64 or a cell holds a note that does not exist.
bool EncodeSTFStreams(const TSpeccyModule& stf, int32_t positions, TSTFStreams& out);
