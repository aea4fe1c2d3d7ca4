// Builds ST1 editor images in code for the importers' tests: 15 samples,
// the 256-entry position table (every entry naming pattern number 1 unless
// set), 16 ornaments, the delay, the rows per pattern and the stored
// patterns of 576 bytes; and the ".ay" container that carries ST1 music.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devkit/image_builder.h"

namespace st1 {
constexpr uint32_t kSampleSize = 130;
constexpr uint32_t kPositions = 1950;
constexpr uint32_t kLastPosition = 2462;
constexpr uint32_t kOrnaments = 2463;
constexpr uint32_t kDelay = 3007;
constexpr uint32_t kRows = 3008;
constexpr uint32_t kPatterns = 3009;
constexpr uint32_t kPatternSize = 576;
constexpr int kEntries = 256;
}  // namespace st1

// The note byte of a cell: letter 'A'..'G', sharp, octave 0..7.
inline uint8_t St1Note(char letter, bool sharp, int octave) {
  const int index = letter - 'A' + 1;
  return static_cast<uint8_t>((index << 4) | (sharp ? 0x08 : 0) | octave);
}
constexpr uint8_t kSt1Release = 0x80;

struct TSt1Image {
  TImageBuilder B{0};
  int32_t Stored;

  explicit TSt1Image(int32_t stored = 1, uint8_t rows = 64, uint8_t delay = 3) : Stored(stored) {
    B.Byte(st1::kDelay, delay);
    B.Byte(st1::kRows, rows);
    for (int i = 0; i < st1::kEntries; ++i) B.Byte(st1::kPositions + 2 * i, 1);
    B.Byte(Length() - 1, 0);   // the file's full length
  }
  int32_t Length() const { return static_cast<int32_t>(st1::kPatterns + st1::kPatternSize * Stored); }

  // Played positions (pattern number 1..65, transposition); entry 0 first.
  void Positions(const std::vector<std::pair<uint8_t, int8_t>>& played) {
    B.Byte(st1::kLastPosition, static_cast<uint8_t>(played.size() - 1));
    for (size_t i = 0; i < played.size(); ++i) Entry(static_cast<int>(i), played[i].first, played[i].second);
  }
  void Entry(int index, uint8_t number, int8_t transposition = 0) {
    B.Byte(st1::kPositions + 2 * index, number);
    B.Byte(st1::kPositions + 2 * index + 1, static_cast<uint8_t>(transposition));
  }
  void Cell(int stored, int row, int channel, uint8_t note, uint8_t sampleEffect = 0, uint8_t parameter = 0) {
    const uint32_t at = st1::kPatterns + st1::kPatternSize * stored + 9 * row + 3 * channel;
    B.Bytes(at, {note, sampleEffect, parameter});
  }
  // Sample 1..15: per tick volume, noise/mask byte and tone word.
  void Sample(int number, const std::vector<uint8_t>& volumes, const std::vector<uint8_t>& noise,
              const std::vector<uint16_t>& tones, uint8_t repeat, uint8_t length) {
    const uint32_t at = st1::kSampleSize * (number - 1);
    for (uint32_t j = 0; j < volumes.size(); ++j) B.Byte(at + j, volumes[j]);
    for (uint32_t j = 0; j < noise.size(); ++j) B.Byte(at + 32 + j, noise[j]);
    for (uint32_t j = 0; j < tones.size(); ++j) B.Word(at + 64 + 2 * j, tones[j]);
    B.Byte(at + 128, repeat);
    B.Byte(at + 129, length);
  }
  void Ornament(int number, const std::vector<int8_t>& steps) {
    for (uint32_t j = 0; j < steps.size(); ++j) B.Byte(st1::kOrnaments + 32 * number + j, static_cast<uint8_t>(steps[j]));
  }
  TSpeccyModule& Image() { return B.Image; }
  TBytes FileBytes() const { return B.FileBytes(); }
};

// An ".ay" container of the "ST11" kind around `module`, with an author and
// a song name.
inline TBytes St11Container(const TBytes& module, const std::string& author, const std::string& name) {
  TBytes file = {'Z', 'X', 'A', 'Y', 'S', 'T', '1', '1', 0, 0, 0, 0};
  auto bigWord = [&file](int value) {
    file.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    file.push_back(static_cast<uint8_t>(value & 0xFF));
  };
  const int authorAt = 24;
  const int nameAt = authorAt + static_cast<int>(author.size()) + 1;
  const int dataAt = nameAt + static_cast<int>(name.size()) + 1;
  bigWord(authorAt - 12);   // 12: author
  bigWord(0);               // 14: misc
  file.push_back(1);        // 16: songs
  file.push_back(0);        // 17: first song
  bigWord(20 - 18);         // 18: song table
  bigWord(nameAt - 20);     // 20: name
  bigWord(dataAt - 22);     // 22: data
  for (char c : author) file.push_back(static_cast<uint8_t>(c));
  file.push_back(0);
  for (char c : name) file.push_back(static_cast<uint8_t>(c));
  file.push_back(0);
  file.insert(file.end(), 8, 0);   // song data fields, not read
  file.insert(file.end(), module.begin(), module.end());
  return file;
}
