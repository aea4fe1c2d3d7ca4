// GTR images built in code for the importer's tests: header fields and the
// fixed tables at their offsets, sample and ornament bodies and channel
// streams appended one after another.
#pragma once
#include <cstdint>
#include <string>

#include "devkit/image_builder.h"

struct TGTRImage {
  static constexpr uint32_t kBodiesAt = 0x300;
  static constexpr uint32_t kRevisionAt = 4;
  static constexpr uint32_t kTitleAt = 7;
  static constexpr uint32_t kSamplesAt = 37;     // sample n at 37 + 2n
  static constexpr uint32_t kOrnamentsAt = 69;   // ornament n at 69 + 2n
  static constexpr uint32_t kPatternTableAt = 101;
  static constexpr uint32_t kCountAt = 293;
  static constexpr uint32_t kLoopAt = 294;
  static constexpr uint32_t kPositionsAt = 295;

  TImageBuilder B{kBodiesAt};

  // `revision`: the identifier's last byte (0x10 switches two codes).
  explicit TGTRImage(uint8_t revision = 0x10, uint8_t delay = 3) {
    B.Byte(0, delay);
    B.Text(1, "ZZZ");
    B.Byte(kRevisionAt, revision);
  }
  void Loop(uint8_t loop) { B.Byte(kLoopAt, loop); }
  void Title(const std::string& text) { B.Text(kTitleAt, text); }
  // The position count and the position bytes (pattern numbers times 6).
  void Positions(const TBytes& patterns) {
    B.Byte(kCountAt, static_cast<uint8_t>(patterns.size()));
    for (size_t k = 0; k < patterns.size(); ++k) {
      B.Byte(kPositionsAt + static_cast<uint32_t>(k), static_cast<uint8_t>(patterns[k] * 6));
    }
  }
  // Sample `n` (1..16): loop * 4, length * 4, then 4-byte ticks.
  void Sample(int n, const TBytes& body) { B.Pointer(kSamplesAt + 2u * static_cast<uint32_t>(n), body); }
  // Ornament `n`: loop, length, then signed steps.
  void Ornament(int n, const TBytes& body) { B.Pointer(kOrnamentsAt + 2u * static_cast<uint32_t>(n), body); }
  void Pattern(int v, const TBytes& a, const TBytes& b, const TBytes& c) {
    B.Streams(kPatternTableAt + 6u * static_cast<uint32_t>(v), a, b, c);
  }
  const TSpeccyModule& Image() const { return B.Image; }
};

// One GTR sample tick: volume, tone shift, noise shift (-16..15), tone,
// noise and envelope switches.
inline TBytes GTRTick(uint8_t volume, int16_t toneShift, int8_t noiseShift, bool toneOn, bool noiseOn,
                      bool envelopeOn) {
  const auto shift = static_cast<uint16_t>(toneShift);
  const auto b1 = static_cast<uint8_t>((envelopeOn ? 0x80 : 0) | (noiseOn ? 0 : 0x40) | (toneOn ? 0 : 0x20) |
                                       (noiseShift & 0x1F));
  return {volume, b1, static_cast<uint8_t>(shift & 0xFF), static_cast<uint8_t>(shift >> 8)};
}

// A GTR sample body: loop and length in ticks (stored times 4), the ticks.
inline TBytes GTRSample(uint8_t loop, uint8_t length, const TBytes& ticks) {
  return Concat({{static_cast<uint8_t>(loop * 4), static_cast<uint8_t>(length * 4)}, ticks});
}

// A GTR image whose streams never end a cell: every byte 0xF0, an ignored
// code (240 positions of pattern 40, whose streams start at 0xF0F0).
inline TSpeccyModule GTREndlessCellImage() {
  TSpeccyModule image;
  image.Bytes.fill(0xF0);
  return image;
}
