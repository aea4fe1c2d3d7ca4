// FTC module images built in code for the tests: the header fields at their
// offsets, a pattern table, samples, ornaments and channel streams appended.
// Every sample pointer starts at a plain sample (one tick at volume 15, tone
// on) and every ornament pointer at a one-step ornament of value 0.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "devkit/image_builder.h"

// One sample tick as its five bytes b0..b4.
using TFTCTick = std::array<uint8_t, 5>;
inline constexpr TFTCTick kFTCPlainTick = {0x40, 0x00, 0x00, 0x0F, 0x00};   // noise off, volume 15

// An ornament step: relative (a signed change) or a value.
struct TFTCStep {
  bool Relative = false;
  uint8_t Value = 0;
};
inline TFTCStep Rel(int change) { return {true, static_cast<uint8_t>(change)}; }
inline TFTCStep Abs(int value) { return {false, static_cast<uint8_t>(value)}; }

inline TBytes FTCSampleRecord(uint8_t loop, uint8_t lastIndex, const std::vector<TFTCTick>& ticks) {
  TBytes record = {0, loop, lastIndex};
  for (const TFTCTick& t : ticks) record.insert(record.end(), t.begin(), t.end());
  return record;
}

inline TBytes FTCOrnamentRecord(uint8_t loop, const std::vector<TFTCStep>& steps) {
  TBytes record = {0, loop, static_cast<uint8_t>(steps.size() - 1)};
  for (const TFTCStep& s : steps) {
    record.push_back(s.Relative ? 0x40 : 0x00);
    record.push_back(s.Value);
  }
  return record;
}

class TFTCImageBuilder {
 public:
  static constexpr uint32_t kPatternTable = 0x2000;   // 6 bytes per pattern

  TFTCImageBuilder() : b_(0x3000) {
    Name(std::string(42, ' '));
    Version(0);
    b_.Byte(69, 3);   // delay
    b_.Word(75, kPatternTable);
    const uint16_t sample = b_.Append(FTCSampleRecord(0, 0, {kFTCPlainTick}));
    for (int i = 0; i < 32; ++i) b_.Word(82 + 2 * i, sample);
    const uint16_t ornament = b_.Append(FTCOrnamentRecord(0, {Abs(0)}));
    for (int i = 0; i < 33; ++i) b_.Word(146 + 2 * i, ornament);
    Positions({});
  }

  void Name(const std::string& name42) { b_.Text(8, name42); }
  // Version digit 0..9 ("0" and the digit at 67).
  void Version(int digit) {
    b_.Byte(67, '0');
    b_.Byte(68, static_cast<uint8_t>('0' + digit));
  }
  void Byte(uint32_t at, uint8_t value) { b_.Byte(at, value); }
  void Sample(int number, const TBytes& record) { b_.Word(82 + 2 * number, b_.Append(record)); }
  void Ornament(int number, const TBytes& record) { b_.Word(146 + 2 * number, b_.Append(record)); }
  // Each stream is followed by rests that reach past row 256, so a test
  // lists only the cells it means (channel A ends the pattern with 0xFF).
  void Pattern(int number, const TBytes& a, const TBytes& b, const TBytes& c) {
    const uint32_t entry = kPatternTable + 6 * static_cast<uint32_t>(number);
    const TBytes rests(8, 0x5F);
    b_.Word(entry, b_.Append(Concat({a, rests})));
    b_.Word(entry + 2, b_.Append(Concat({b, rests})));
    b_.Word(entry + 4, b_.Append(Concat({c, rests})));
  }
  // The position list: (pattern, transposition) pairs and the end mark.
  void Positions(const std::vector<std::pair<int, int>>& list) {
    uint32_t at = 212;
    for (const auto& [pattern, transposition] : list) {
      b_.Byte(at++, static_cast<uint8_t>(pattern));
      b_.Byte(at++, static_cast<uint8_t>(transposition));
    }
    b_.Byte(at, 0xFF);
  }

  const TSpeccyModule& Image() const { return b_.Image; }
  TBytes FileBytes() const { return b_.FileBytes(); }

 private:
  TImageBuilder b_;
};
