// PSM module images built in code for the tests: the four header pointers,
// the name block and the position list from offset 8, sample, ornament and
// pattern tables at fixed places, records and channel streams appended.
// Every sample pointer starts at a one-tick sample without a loop (volume
// 15, tone on, noise off) and every ornament pointer at a one-step 0
// ornament that loops.
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "devkit/image_builder.h"

// One sample tick as its three bytes b0..b2.
using TPSMTick = std::array<uint8_t, 3>;
inline constexpr TPSMTick kPSMPlainTick = {0x8F, 0x00, 0x00};

inline TBytes PSMSampleRecord(uint8_t head, uint8_t loopByte, const std::vector<TPSMTick>& ticks) {
  TBytes record = {head, loopByte};
  for (const TPSMTick& t : ticks) record.insert(record.end(), t.begin(), t.end());
  return record;
}

inline TBytes PSMOrnamentRecord(uint8_t loopByte, const std::vector<int>& steps) {
  TBytes record = {static_cast<uint8_t>(steps.size() - 1), loopByte};
  for (int s : steps) record.push_back(static_cast<uint8_t>(s));
  return record;
}

class TPSMImageBuilder {
 public:
  static constexpr uint32_t kSampleTable = 0x1000;
  static constexpr uint32_t kOrnamentTable = 0x1040;
  static constexpr uint32_t kPatternTable = 0x1100;   // 7 bytes per pattern

  TPSMImageBuilder() : b_(0x2000) {
    b_.Word(2, kSampleTable);
    b_.Word(4, kOrnamentTable);
    b_.Word(6, kPatternTable);
    const uint16_t sample = b_.Append(PSMSampleRecord(0x00, 0x00, {kPSMPlainTick}));
    for (int i = 0; i < 15; ++i) b_.Word(kSampleTable + 2 * i, sample);
    const uint16_t ornament = b_.Append(PSMOrnamentRecord(0x80, {0}));
    for (int i = 0; i < 32; ++i) b_.Word(kOrnamentTable + 2 * i, ornament);
    Layout();
  }

  // The name block (the position list follows it).
  void Name(const TBytes& name) {
    name_ = name;
    Layout();
  }
  // The position list: (pattern, transposition) pairs, the end mark and the loop byte.
  void Positions(const std::vector<std::pair<int, int>>& list, uint8_t loop = 0xFF) {
    positions_.clear();
    for (const auto& [pattern, transposition] : list) {
      positions_.push_back(static_cast<uint8_t>(pattern));
      positions_.push_back(static_cast<uint8_t>(transposition));
    }
    positions_.push_back(0xFF);
    positions_.push_back(loop);
    Layout();
  }
  void Sample(int number, const TBytes& record) { b_.Word(kSampleTable + 2 * number, b_.Append(record)); }
  void Ornament(int number, const TBytes& record) { b_.Word(kOrnamentTable + 2 * number, b_.Append(record)); }
  // Appends the streams A, B, C in this order. A and B are followed by
  // cells without a note, C by the end mark, so a test lists only the cells
  // it means.
  void Pattern(int number, uint8_t speed, const TBytes& a, const TBytes& b, const TBytes& c) {
    const uint32_t entry = kPatternTable + 7 * static_cast<uint32_t>(number);
    const TBytes rests(256, 0x90);
    b_.Byte(entry, speed);
    b_.Word(entry + 1, b_.Append(Concat({a, rests})));
    b_.Word(entry + 3, b_.Append(Concat({b, rests})));
    b_.Word(entry + 5, b_.Append(Concat({c, {0xFF}})));
  }
  // The address the next appended bytes get.
  uint16_t Here() const { return static_cast<uint16_t>(b_.Free); }
  uint16_t Append(const TBytes& bytes) { return b_.Append(bytes); }
  void Byte(uint32_t at, uint8_t value) { b_.Byte(at, value); }
  void Word(uint32_t at, uint16_t value) { b_.Word(at, value); }

  const TSpeccyModule& Image() const { return b_.Image; }
  TBytes FileBytes() const { return b_.FileBytes(); }

 private:
  void Layout() {
    const auto list = static_cast<uint16_t>(8 + name_.size());
    b_.Word(0, list);
    b_.Bytes(8, name_);
    b_.Bytes(list, positions_);
  }

  TImageBuilder b_;
  TBytes name_ = {'p', 's', 'm', '1', 0};
  TBytes positions_ = {0xFF, 0xFF};
};
