// Builds small PT3 file images in code for the reader's tests: a header,
// the tables, and bodies and streams placed one after another.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/pt3_format.h"

using Bytes = std::vector<uint8_t>;

// One entry spanning a whole pattern: keeps channels B and C quiet.
inline const Bytes kQuietStream = {0xB1, 0x00, 0xD0};

struct TPT3Builder {
  static constexpr uint16_t kTableAt = 0x300;   // room for 85 entries
  static constexpr uint16_t kBodiesAt = 0x600;

  TSpeccyModule Image;
  uint16_t Free = kBodiesAt;

  explicit TPT3Builder(char digit = '6') {
    PutText(0, "ProTracker 3.6 compilation of ");
    Image.SetByte(pt3::kVersionDigit, static_cast<uint8_t>(digit));
    PutText(pt3::kTitle, std::string(32, ' ') + " by " + std::string(33, ' '));
    Image.SetByte(pt3::kNoteTable, 0);
    Image.SetByte(pt3::kInitialDelay, 3);
    Image.SetWord(pt3::kPatternTable, kTableAt);
    Image.SetByte(pt3::kPositionList, pt3::kPositionEnd);
  }

  void PutText(uint32_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) Image.SetByte(at + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
  }
  uint16_t Put(const Bytes& bytes) {
    const uint16_t at = Free;
    for (uint8_t b : bytes) Image.SetByte(Free++, b);
    return at;
  }
  // Position bytes (pattern × 3) and the end mark.
  void SetPositions(const Bytes& patterns) {
    for (size_t i = 0; i < patterns.size(); ++i) {
      Image.SetByte(pt3::kPositionList + static_cast<uint32_t>(i), static_cast<uint8_t>(patterns[i] * 3));
    }
    Image.SetByte(pt3::kPositionList + static_cast<uint32_t>(patterns.size()), pt3::kPositionEnd);
  }
  void SetPattern(int number, const Bytes& a, const Bytes& b = kQuietStream, const Bytes& c = kQuietStream) {
    const uint32_t entry = kTableAt + 6u * static_cast<uint32_t>(number);
    Image.SetWord(entry, Put(a));
    Image.SetWord(entry + 2, Put(b));
    Image.SetWord(entry + 4, Put(c));
  }
  void SetSample(int number, const Bytes& body) {
    Image.SetWord(pt3::kSampleTable + 2u * number, Put(body));
  }
  void SetOrnament(int number, const Bytes& body) {
    Image.SetWord(pt3::kOrnamentTable + 2u * number, Put(body));
  }
  int32_t Length() const { return Free; }
  // The file's bytes: the image up to the last byte placed.
  Bytes FileBytes() const { return Bytes(Image.Bytes.begin(), Image.Bytes.begin() + Free); }
};

// A one-chip PT3 file: pattern 0 with `note` in channel A.
inline Bytes SmallPT3(uint8_t note) {
  TPT3Builder b;
  b.SetPositions({0});
  b.SetPattern(0, {static_cast<uint8_t>(0x50 + note), 0x00});
  return b.FileBytes();
}

// A version 3.7 PT3 file for two chips (the marker at byte 98): one note on
// each chip, three frames long.
inline Bytes TwoChipPT3() {
  TPT3Builder b('7');
  b.Image.SetByte(pt3::kTwoChipMarker, 2);
  b.SetPositions({0});
  b.SetPattern(0, {0xD1, 0x51, 0x00});
  b.SetPattern(1, {0xD1, 0x52, 0x00});
  b.SetSample(1, {0, 1, 0x00, 0x0F, 0x00, 0x00});
  return b.FileBytes();
}

inline void AppendWord(Bytes& bytes, uint16_t w) {
  bytes.push_back(static_cast<uint8_t>(w & 0xFF));
  bytes.push_back(static_cast<uint8_t>(w >> 8));
}

// Module 1, module 2 and the footer naming both (sizes as given).
inline Bytes TwoModuleFile(const Bytes& first, const Bytes& second, uint16_t size2) {
  Bytes file = first;
  file.insert(file.end(), second.begin(), second.end());
  for (char c : std::string("PT3!")) file.push_back(static_cast<uint8_t>(c));
  AppendWord(file, static_cast<uint16_t>(first.size()));
  for (char c : std::string("PT3!")) file.push_back(static_cast<uint8_t>(c));
  AppendWord(file, size2);
  for (char c : std::string("02TS")) file.push_back(static_cast<uint8_t>(c));
  return file;
}
