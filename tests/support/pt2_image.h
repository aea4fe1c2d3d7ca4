// PT2 images built in code for the importer's tests: header fields at their
// offsets, the pattern table at a fixed place, sample and ornament bodies
// and channel streams appended one after another.
#pragma once
#include <cstdint>
#include <string>

#include "devkit/image_builder.h"

struct TPT2Image {
  static constexpr uint32_t kPatternTableAt = 0x200;   // 6 bytes per pattern number 0..127
  static constexpr uint32_t kBodiesAt = 0x600;
  static constexpr uint32_t kLoopAt = 2;
  static constexpr uint32_t kSamplesAt = 3;
  static constexpr uint32_t kOrnamentsAt = 67;
  static constexpr uint32_t kPatternTableWordAt = 99;
  static constexpr uint32_t kTitleAt = 101;
  static constexpr uint32_t kPositionsAt = 131;
  static constexpr uint8_t kPositionEnd = 0xFF;

  TImageBuilder B{kBodiesAt};

  explicit TPT2Image(uint8_t delay = 3) {
    B.Byte(0, delay);
    B.Word(kPatternTableWordAt, kPatternTableAt);
    B.Byte(kPositionsAt, kPositionEnd);
  }
  void Loop(uint8_t loop) { B.Byte(kLoopAt, loop); }
  void Title(const std::string& text) { B.Text(kTitleAt, text); }
  // Position bytes, then the end mark unless all 256 are used.
  void Positions(const TBytes& patterns) {
    B.Bytes(kPositionsAt, patterns);
    if (patterns.size() < 256) B.Byte(kPositionsAt + static_cast<uint32_t>(patterns.size()), kPositionEnd);
  }
  // Sample `i`: length, loop, then 3-byte ticks.
  void Sample(int i, const TBytes& body) { B.Pointer(kSamplesAt + 2u * static_cast<uint32_t>(i), body); }
  // Ornament `i`: length, loop, then signed steps.
  void Ornament(int i, const TBytes& body) { B.Pointer(kOrnamentsAt + 2u * static_cast<uint32_t>(i), body); }
  void Pattern(int p, const TBytes& a, const TBytes& b, const TBytes& c) {
    B.Streams(kPatternTableAt + 6u * static_cast<uint32_t>(p), a, b, c);
  }
  const TSpeccyModule& Image() const { return B.Image; }
};

// One PT2 sample tick: volume, tone shift (-4095..4095), noise shift
// (-16..15), tone and noise switches.
inline TBytes PT2Tick(uint8_t volume, int16_t toneShift, int8_t noiseShift, bool toneOn, bool noiseOn) {
  const auto magnitude = static_cast<uint16_t>(toneShift < 0 ? -toneShift : toneShift);
  const auto b0 = static_cast<uint8_t>(((noiseShift & 0x1F) << 3) | (toneShift > 0 ? 0x04 : 0) |
                                       (toneOn ? 0 : 0x02) | (noiseOn ? 0 : 0x01));
  return {b0, static_cast<uint8_t>((volume << 4) | (magnitude >> 8)), static_cast<uint8_t>(magnitude & 0xFF)};
}
