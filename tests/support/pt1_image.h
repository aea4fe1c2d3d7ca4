// PT1 images built in code for the importer's tests: header fields at their
// offsets, the pattern table at a fixed place, sample and ornament bodies
// and channel streams appended one after another.
#pragma once
#include <cstdint>
#include <string>

#include "devkit/image_builder.h"

struct TPT1Image {
  static constexpr uint32_t kPatternTableAt = 0x200;   // 6 bytes per pattern number 0..127
  static constexpr uint32_t kBodiesAt = 0x600;
  static constexpr uint32_t kCountAt = 1;
  static constexpr uint32_t kLoopAt = 2;
  static constexpr uint32_t kSamplesAt = 3;      // sample i at 3 + 2(i - 1)
  static constexpr uint32_t kOrnamentsAt = 35;   // ornament i at 35 + 2i
  static constexpr uint32_t kPatternTableWordAt = 67;
  static constexpr uint32_t kTitleAt = 69;
  static constexpr uint32_t kPositionsAt = 99;

  TImageBuilder B{kBodiesAt};

  explicit TPT1Image(uint8_t delay = 3) {
    B.Byte(0, delay);
    B.Word(kPatternTableWordAt, kPatternTableAt);
  }
  void Loop(uint8_t loop) { B.Byte(kLoopAt, loop); }
  void Title(const std::string& text) { B.Text(kTitleAt, text); }
  // The position count and the position bytes.
  void Positions(const TBytes& patterns) {
    B.Byte(kCountAt, static_cast<uint8_t>(patterns.size()));
    B.Bytes(kPositionsAt, patterns);
  }
  // Sample `i` (1..16): length, loop, then 3-byte ticks.
  void Sample(int i, const TBytes& body) { B.Pointer(kSamplesAt + 2u * static_cast<uint32_t>(i - 1), body); }
  // Ornament `i`: signed steps.
  void Ornament(int i, const TBytes& steps) { B.Pointer(kOrnamentsAt + 2u * static_cast<uint32_t>(i), steps); }
  void Pattern(int p, const TBytes& a, const TBytes& b, const TBytes& c) {
    B.Streams(kPatternTableAt + 6u * static_cast<uint32_t>(p), a, b, c);
  }
  const TSpeccyModule& Image() const { return B.Image; }
};

// One PT1 sample tick: volume, tone shift (-4095..4095), noise shift
// (-16..15), tone and noise switches.
inline TBytes PT1Tick(uint8_t volume, int16_t toneShift, int8_t noiseShift, bool toneOn, bool noiseOn) {
  const auto magnitude = static_cast<uint16_t>(toneShift < 0 ? -toneShift : toneShift);
  const auto b1 = static_cast<uint8_t>((noiseOn ? 0 : 0x80) | (toneOn ? 0 : 0x40) | (toneShift > 0 ? 0x20 : 0) |
                                       (noiseShift & 0x1F));
  return {static_cast<uint8_t>(((magnitude >> 8) << 4) | (volume & 0x0F)), b1, static_cast<uint8_t>(magnitude & 0xFF)};
}

// A PT1 image that never ends a row: every byte a sample code (0x6A), but
// for the header bytes that must hold values, which stand as operands of
// an envelope code (0x82 takes two bytes): the position count 1 and
// position 0 (pattern 0, whose table entry and streams are sample codes).
inline TSpeccyModule PT1EndlessRowImage() {
  TSpeccyModule image;
  image.Bytes.fill(0x6A);
  image.SetByte(0, 0x82);
  image.SetByte(TPT1Image::kCountAt, 1);
  image.SetByte(TPT1Image::kPositionsAt - 2, 0x82);
  image.SetByte(TPT1Image::kPositionsAt, 0);
  return image;
}
