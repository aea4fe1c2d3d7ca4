// Builds STC module images in code for the importers' tests: the header,
// 16 sample records (record i numbered i, silent, without repeat), the
// position list, 16 ornament records (record i numbered i), the pattern
// table and the channel streams, at fixed places with room to spare.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "importers/stc_format.h"
#include "devkit/image_builder.h"

struct TStcTick {
  uint8_t B0 = 0;
  uint8_t B1 = 0;
  uint8_t B2 = 0;
};

// Channels B and C of a pattern that only channel A should fill: one empty
// row, then a skip of 94 rows at a time.
inline const TBytes kStcQuiet = {0xFF, 0x81, 0x81, 0x81};

struct TStcImage {
  static constexpr uint32_t kPositionsAt = 0x700;    // 1 + 2 * 256 bytes
  static constexpr uint32_t kOrnamentsAt = 0x910;    // 16 * 33 bytes
  static constexpr uint32_t kTableAt = 0xC00;        // after room for a 55-byte block
  static constexpr uint32_t kStreamsAt = 0x1400;

  TImageBuilder B{kStreamsAt};
  uint32_t TableEnd = kTableAt;

  explicit TStcImage(uint8_t delay = 3) {
    B.Byte(stc::kDelay, delay);
    B.Word(stc::kPositionList, kPositionsAt);
    B.Word(stc::kOrnamentRecords, kOrnamentsAt);
    B.Word(stc::kPatternTable, kTableAt);
    B.Text(stc::kIdentifier, std::string(stc::kCompilerId));
    for (uint8_t i = 0; i < stc::kRecordCount; ++i) {
      B.Byte(SampleRecord(i), i);
      B.Byte(kOrnamentsAt + i * stc::kOrnamentRecordSize, i);
    }
    B.Byte(kTableAt, stc::kPatternEnd);
  }

  static uint32_t SampleRecord(int index) { return stc::kSampleRecords + stc::kSampleRecordSize * static_cast<uint32_t>(index); }

  // Sample record `index` (0..15): number byte, ticks (the rest silent), repeat.
  void Sample(int index, uint8_t number, const std::vector<TStcTick>& ticks, uint8_t repeat = 0, uint8_t length = 0) {
    const uint32_t at = SampleRecord(index);
    B.Byte(at, number);
    for (size_t j = 0; j < ticks.size(); ++j) {
      const uint32_t tick = at + stc::kSampleRecordTicks + stc::kSampleTickSize * static_cast<uint32_t>(j);
      B.Bytes(tick, {ticks[j].B0, ticks[j].B1, ticks[j].B2});
    }
    B.Byte(at + stc::kSampleRepeat, repeat);
    B.Byte(at + stc::kSampleRepeatLength, length);
  }
  // Ornament record `index` (0..15): number byte and its 32 steps.
  void Ornament(int index, uint8_t number, const std::vector<int8_t>& steps) {
    const uint32_t at = kOrnamentsAt + stc::kOrnamentRecordSize * static_cast<uint32_t>(index);
    B.Byte(at, number);
    for (size_t j = 0; j < steps.size(); ++j) B.Byte(at + 1 + static_cast<uint32_t>(j), static_cast<uint8_t>(steps[j]));
  }
  // Position list entries: pattern number, transposition.
  void Positions(const std::vector<std::pair<uint8_t, int8_t>>& entries) {
    B.Byte(kPositionsAt, static_cast<uint8_t>(entries.size() - 1));
    for (size_t k = 0; k < entries.size(); ++k) {
      B.Byte(kPositionsAt + 1 + 2 * static_cast<uint32_t>(k), entries[k].first);
      B.Byte(kPositionsAt + 2 + 2 * static_cast<uint32_t>(k), static_cast<uint8_t>(entries[k].second));
    }
  }
  // A pattern table entry, its streams appended; the table's 0xFF follows.
  void Pattern(uint8_t number, const TBytes& a, const TBytes& b = kStcQuiet, const TBytes& c = kStcQuiet) {
    B.Byte(TableEnd, number);
    B.Word(TableEnd + 1, B.Append(a));
    B.Word(TableEnd + 3, B.Append(b));
    B.Word(TableEnd + 5, B.Append(c));
    TableEnd += stc::kPatternEntrySize;
    B.Byte(TableEnd, stc::kPatternEnd);
  }
  // The size field as the file's length, as compilers write it.
  void SizeFieldMatches() { B.Word(stc::kSizeField, static_cast<uint16_t>(B.Length())); }

  TSpeccyModule& Image() { return B.Image; }
  int32_t Length() const { return B.Length(); }
  TBytes FileBytes() const { return B.FileBytes(); }
};
