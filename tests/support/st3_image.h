// Builds ST3 module files in code for the importers' tests. Layout: the
// header, the optional compilation block, the samples (130 bytes each),
// a spare area of whole sample sizes holding the ornament bodies, the
// sample and ornament address tables, the channel streams and the pattern
// table, then the position list, and a few spare bytes. Sample and ornament
// addresses are file offsets plus `Base`.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devkit/image_builder.h"

struct TSt3Tick {
  int16_t Tone = 0;
  uint8_t U = 0;   // bits 0-3 volume, bit 4 tone off, bit 7 noise off
  uint8_t V = 0;   // bits 0-4 noise
};

struct TSt3Sample {
  uint8_t Start = 0;
  uint8_t End = 0;
  std::vector<TSt3Tick> Ticks;
};

struct TSt3Module {
  uint8_t Delay = 3;
  bool Block = false;
  std::string Name;                                   // the block's 27 bytes
  std::vector<TSt3Sample> Samples{TSt3Sample{}};
  std::vector<std::pair<int8_t, uint8_t>> Positions;  // transposition, pattern number
  std::vector<std::vector<int8_t>> Ornaments{std::vector<int8_t>{}};
  std::vector<std::array<TBytes, 3>> Patterns;        // index = pattern number
  std::vector<int> SampleTable;                       // bodies the table names; empty: each once
  std::vector<int> OrnamentTable;
  TBytes BeforeTable;                                 // bytes between the streams and the table
  uint16_t Base = 0x4000;
};

struct TSt3Layout {
  uint32_t FirstSample = 0;
  uint32_t SampleTable = 0;
  uint32_t OrnamentTable = 0;
  uint32_t Streams = 0;
  uint32_t PatternTable = 0;
  uint32_t Positions = 0;
  int32_t Length = 0;
};

constexpr uint32_t kSt3SampleSize = 130;
constexpr int kSt3Spare = 4;

inline TBytes BuildSt3(const TSt3Module& m, TSt3Layout* layoutOut = nullptr) {
  TImageBuilder b(0);
  TSt3Layout layout;
  b.Byte(0, m.Delay);
  layout.FirstSample = 9;
  if (m.Block) {
    std::string name = m.Name;
    name.resize(27, ' ');
    b.Text(9, "KSA SOFTWARE COMPILATION OF " + name);
    layout.FirstSample = 64;
  }
  uint32_t at = layout.FirstSample;
  std::vector<uint32_t> samples;
  for (const TSt3Sample& s : m.Samples) {
    samples.push_back(at);
    b.Byte(at, s.Start);
    b.Byte(at + 1, s.End);
    for (size_t j = 0; j < s.Ticks.size(); ++j) {
      const uint32_t tick = at + 2 + 4 * static_cast<uint32_t>(j);
      b.Word(tick, static_cast<uint16_t>(s.Ticks[j].Tone));
      b.Byte(tick + 2, s.Ticks[j].U);
      b.Byte(tick + 3, s.Ticks[j].V);
    }
    at += kSt3SampleSize;
  }
  std::vector<uint32_t> ornaments;
  for (const auto& steps : m.Ornaments) {
    ornaments.push_back(at);
    for (size_t j = 0; j < steps.size(); ++j) b.Byte(at + static_cast<uint32_t>(j), static_cast<uint8_t>(steps[j]));
    at += 32;
  }
  auto table = [&](const std::vector<uint32_t>& bodies, const std::vector<int>& names) {
    std::vector<int> order = names;
    if (order.empty()) {
      for (size_t i = 0; i < bodies.size(); ++i) order.push_back(static_cast<int>(i));
    }
    b.Byte(at++, static_cast<uint8_t>(order.size()));
    for (int i : order) b.Word((at += 2) - 2, static_cast<uint16_t>(bodies[static_cast<size_t>(i)] + m.Base));
  };
  layout.SampleTable = at;
  table(samples, m.SampleTable);
  layout.OrnamentTable = at;
  table(ornaments, m.OrnamentTable);
  layout.Streams = at;
  std::vector<std::array<uint16_t, 3>> streams;
  for (const auto& pattern : m.Patterns) {
    std::array<uint16_t, 3> offsets{};
    for (size_t c = 0; c < 3; ++c) {
      offsets[c] = static_cast<uint16_t>(at);
      b.Bytes(at, pattern[c]);
      at += static_cast<uint32_t>(pattern[c].size());
    }
    streams.push_back(offsets);
  }
  b.Bytes(at, m.BeforeTable);
  at += static_cast<uint32_t>(m.BeforeTable.size());
  layout.PatternTable = at;
  for (const auto& offsets : streams) {
    for (uint16_t offset : offsets) b.Word((at += 2) - 2, offset);
  }
  const uint32_t spare = at - layout.FirstSample;
  layout.Positions = layout.FirstSample + (spare + kSt3SampleSize - 1) / kSt3SampleSize * kSt3SampleSize;
  at = layout.Positions;
  b.Byte(at++, static_cast<uint8_t>(m.Positions.size()));
  for (const auto& [transposition, pattern] : m.Positions) {
    b.Byte(at++, static_cast<uint8_t>(transposition));
    b.Byte(at++, static_cast<uint8_t>(pattern * 6));
  }
  b.Bytes(at, TBytes(kSt3Spare, 0));
  b.Word(1, static_cast<uint16_t>(layout.Positions));
  b.Word(3, static_cast<uint16_t>(layout.SampleTable));
  b.Word(5, static_cast<uint16_t>(layout.OrnamentTable));
  b.Word(7, static_cast<uint16_t>(layout.PatternTable));
  layout.Length = b.Length();
  if (layoutOut != nullptr) *layoutOut = layout;
  return b.FileBytes();
}

inline void CopyToImage(const TBytes& bytes, TSpeccyModule& image) {
  image.Bytes.fill(0);
  for (size_t i = 0; i < bytes.size() && i < kImageSize; ++i) image.Bytes[i] = bytes[i];
}
