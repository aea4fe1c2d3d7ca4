// FTC pattern decoding: one module pattern from an FTC pattern and the
// transposition of the position that names it. The channel streams are read
// cell by cell (codes up to a note, a release or an empty-rows code); the
// samples and ornaments that cells name are numbered in order of first use
// over the whole file, and a cell's ornament field holds the provisional
// ornament number + 1 (1 for an ornament that got no number, 0 for none),
// which the reader renumbers once every pattern is decoded.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"
#include "importers/first_use.h"

constexpr int kFTCSamples = 32;
constexpr int kFTCOrnaments = 33;
constexpr int32_t kFTCProvisionalOrnaments = 16;

struct TFTCNumbering {
  TFirstUseNumbers<kFTCSamples> Samples{kSampleSlots};
  TFirstUseNumbers<kFTCOrnaments> Ornaments{kFTCProvisionalOrnaments};
};

// What a pattern's decoding needs of the file.
struct TFTCSong {
  const TSpeccyModule& Image;
  uint16_t PatternTable = 0;   // 6 bytes per pattern: the A, B, C stream pointers
  int32_t Version = 0;         // 0..9
};

// Decodes FTC pattern `number` moved by `transposition` into `pattern` and
// sets its length. False when a channel stream never ends a cell.
bool DecodeFTCPattern(const TFTCSong& song, int32_t number, int32_t transposition,
                      TFTCNumbering& numbering, TPattern& pattern);
