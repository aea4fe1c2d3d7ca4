// Builds module images of any format in code for the importers' tests:
// header fields and tables at fixed offsets, bodies and channel streams
// appended one after another in a free area; words little-endian.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"

using TBytes = std::vector<uint8_t>;

struct TImageBuilder {
  TSpeccyModule Image;
  uint32_t Free;      // next byte of the append area
  uint32_t End = 0;   // one past the highest byte written

  explicit TImageBuilder(uint32_t appendFrom = 0x1000) : Free(appendFrom) {}

  void Byte(uint32_t at, uint8_t value) {
    Image.SetByte(at, value);
    End = std::max(End, std::min<uint32_t>(at + 1, kImageSize));
  }
  void Word(uint32_t at, uint16_t value) {
    Byte(at, static_cast<uint8_t>(value & 0xFF));
    Byte(at + 1, static_cast<uint8_t>(value >> 8));
  }
  void Bytes(uint32_t at, const TBytes& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) Byte(at + static_cast<uint32_t>(i), bytes[i]);
  }
  void Text(uint32_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) Byte(at + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
  }
  // Places `bytes` in the append area; answers their offset.
  uint16_t Append(const TBytes& bytes) {
    const auto at = static_cast<uint16_t>(Free);
    Bytes(Free, bytes);
    Free += static_cast<uint32_t>(bytes.size());
    return at;
  }
  // Appends `body` and writes its offset as a word at `at` (a table entry).
  uint16_t Pointer(uint32_t at, const TBytes& body) {
    const uint16_t offset = Append(body);
    Word(at, offset);
    return offset;
  }
  // A pattern table entry at `entry`: the three channel streams appended,
  // their offsets as three words (channels A, B, C).
  void Streams(uint32_t entry, const TBytes& a, const TBytes& b, const TBytes& c) {
    Pointer(entry, a);
    Pointer(entry + 2, b);
    Pointer(entry + 4, c);
  }
  int32_t Length() const { return static_cast<int32_t>(End); }
  // The file: the image up to the last byte written.
  TBytes FileBytes() const { return TBytes(Image.Bytes.begin(), Image.Bytes.begin() + End); }
};

// Little-endian word as two bytes, for building streams inline.
inline TBytes WordBytes(uint16_t value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}

inline TBytes Concat(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
