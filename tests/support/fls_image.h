// Builds FLS module files in code for the importers' tests, stored the way
// the format stores them: as a memory dump whose words are addresses
// (offset + Base). Layout: the header, three stream addresses per pattern
// from pattern 1, the ornament table (15 addresses), the sample table (16
// entries), the position list, the ornaments (32 steps each), the samples'
// ticks (32 of 3 bytes each), a 0 byte, then the streams, pattern 1's
// channels A and B first and back to back, as the file reader's search for
// the base expects.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "devkit/image_builder.h"
#include "support/stc_image.h"

struct TFlsSample {
  uint8_t Loop = 0;     // loop start + 1, 0: no loop
  uint8_t Length = 0;   // loop length
  std::vector<TStcTick> Ticks;
};

struct TFlsModule {
  uint8_t Delay = 3;
  std::vector<uint8_t> Positions;                 // pattern numbers, 1..
  std::vector<std::array<TBytes, 3>> Patterns;    // patterns 1, 2, ...
  std::array<std::vector<int8_t>, 15> Ornaments;  // ornaments 1..15
  std::array<TFlsSample, 16> Samples;             // samples 1..16
  uint16_t Base = 0x6000;
};

struct TFlsLayout {
  uint32_t Positions = 0;
  uint32_t Ornaments = 0;   // ornament 1's steps
  uint32_t Samples = 0;     // sample 1's ticks
  uint32_t Streams = 0;
  int32_t Length = 0;
};

inline TBytes BuildFls(const TFlsModule& m, TFlsLayout* layoutOut = nullptr) {
  TImageBuilder b(0);
  TFlsLayout layout;
  const auto address = [&m](uint32_t offset) { return static_cast<uint16_t>(offset + m.Base); };
  const uint32_t ornamentTable = 6 + 6 * static_cast<uint32_t>(m.Patterns.size());
  const uint32_t sampleTable = ornamentTable + 30;
  layout.Positions = sampleTable + 64;
  layout.Ornaments = layout.Positions + static_cast<uint32_t>(m.Positions.size()) + 2;
  layout.Samples = layout.Ornaments + 15 * 32;
  layout.Streams = layout.Samples + 16 * 96 + 1;
  b.Word(0, address(layout.Positions));
  b.Word(2, address(ornamentTable));
  b.Word(4, address(sampleTable));
  b.Byte(layout.Positions, m.Delay);
  b.Bytes(layout.Positions + 1, m.Positions);
  for (uint32_t i = 0; i < 15; ++i) {
    const uint32_t steps = layout.Ornaments + 32 * i;
    b.Word(ornamentTable + 2 * i, address(steps));
    for (size_t j = 0; j < m.Ornaments[i].size(); ++j) b.Byte(steps + static_cast<uint32_t>(j), static_cast<uint8_t>(m.Ornaments[i][j]));
  }
  for (uint32_t i = 0; i < 16; ++i) {
    const TFlsSample& s = m.Samples[i];
    const uint32_t ticks = layout.Samples + 96 * i;
    b.Bytes(sampleTable + 4 * i, {s.Loop, s.Length});
    b.Word(sampleTable + 4 * i + 2, address(ticks));
    for (size_t j = 0; j < s.Ticks.size(); ++j) {
      b.Bytes(ticks + 3 * static_cast<uint32_t>(j), {s.Ticks[j].B0, s.Ticks[j].B1, s.Ticks[j].B2});
    }
  }
  b.Byte(layout.Streams - 1, 0);
  uint32_t at = layout.Streams;
  for (size_t p = 0; p < m.Patterns.size(); ++p) {
    for (uint32_t c = 0; c < 3; ++c) {
      b.Word(6 * static_cast<uint32_t>(p + 1) + 2 * c, address(at));
      b.Bytes(at, m.Patterns[p][c]);
      at += static_cast<uint32_t>(m.Patterns[p][c].size());
    }
  }
  layout.Length = b.Length();
  if (layoutOut != nullptr) *layoutOut = layout;
  return b.FileBytes();
}
