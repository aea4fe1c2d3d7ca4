// The 64 KB module file image handed to every reader, and the one way to
// read it. Offsets are 16-bit and wrap at 65,536, so no reader can index
// outside the image whatever the file holds. Multi-byte values are
// little-endian; BigWord serves the rare fields stored high byte first.
#pragma once
#include <array>
#include <cstdint>

constexpr uint32_t kImageSize = 65536;

struct TSpeccyModule {
  std::array<uint8_t, kImageSize> Bytes{};

  uint8_t Byte(uint32_t offset) const { return Bytes[offset & 0xFFFF]; }
  int8_t SignedByte(uint32_t offset) const { return static_cast<int8_t>(Byte(offset)); }
  uint16_t Word(uint32_t offset) const {
    return static_cast<uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
  }
  uint16_t BigWord(uint32_t offset) const {
    return static_cast<uint16_t>((Byte(offset) << 8) | Byte(offset + 1));
  }
  void SetByte(uint32_t offset, uint8_t v) { Bytes[offset & 0xFFFF] = v; }
  void SetWord(uint32_t offset, uint16_t v) {
    SetByte(offset, static_cast<uint8_t>(v & 0xFF));
    SetByte(offset + 1, static_cast<uint8_t>(v >> 8));
  }
};
