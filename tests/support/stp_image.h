// STP images built in code for the STP reader's tests: a song is a list of
// positions, patterns of three channel streams, and sample and ornament
// records by number; every table entry without a record of its own points
// at a plain one (a one-tick sample at volume 15, a one-step ornament).
#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model.h"
#include "importers/stp_format.h"
#include "importers/stp_reader.h"
#include "devkit/image_builder.h"

struct TSTPPosition {
  uint8_t PatternByte = 0;   // pattern number x 6 (the remainder is dropped)
  int8_t Transposition = 0;
};

// Position naming file pattern `pattern`.
inline TSTPPosition STPPos(int pattern, int transposition = 0) {
  return {static_cast<uint8_t>(pattern * static_cast<int>(stp::kPatternStep)), static_cast<int8_t>(transposition)};
}

struct TSTPSong {
  uint8_t Delay = 3;
  std::optional<std::string> Title;      // the compilation text and 25 bytes at 38
  uint8_t Loop = 0;
  std::vector<TSTPPosition> Positions;
  std::vector<std::array<TBytes, 3>> Patterns;
  std::map<int, TBytes> Samples;         // 1..15: loop, length, 4-byte ticks
  std::map<int, TBytes> Ornaments;       // 0..15: loop, length, steps
};

// A sample tick's four bytes.
inline TBytes STPTick(uint8_t b0, uint8_t b1, int16_t toneShift) {
  return Concat({{b0, b1}, WordBytes(static_cast<uint16_t>(toneShift))});
}

constexpr uint8_t kSTPLoudTick = 0x8F;   // volume 15, tone on, noise off

inline TImageBuilder BuildSTP(const TSTPSong& song) {
  TImageBuilder b(0x100);
  b.Byte(stp::kDelay, song.Delay);
  b.Byte(stp::kPatternSizeByte, 0);
  if (song.Title) {
    b.Text(stp::kCompilationText, std::string(stp::kCompilationId));
    b.Text(stp::kTitle, song.Title->substr(0, stp::kTitleWidth));
  }
  std::vector<std::array<uint16_t, 3>> streams;
  for (const auto& pattern : song.Patterns) {
    streams.push_back({b.Append(pattern[0]), b.Append(pattern[1]), b.Append(pattern[2])});
  }
  const uint16_t plainSample = b.Append(Concat({{0, 1}, STPTick(kSTPLoudTick, 0, 0)}));
  const uint16_t plainOrnament = b.Append({0, 1, 0});
  std::array<uint16_t, stp::kSamples> samples;
  samples.fill(plainSample);
  for (const auto& [number, record] : song.Samples) samples[static_cast<size_t>(number - 1)] = b.Append(record);
  std::array<uint16_t, stp::kOrnaments> ornaments;
  ornaments.fill(plainOrnament);
  for (const auto& [number, record] : song.Ornaments) ornaments[static_cast<size_t>(number)] = b.Append(record);
  TBytes list{static_cast<uint8_t>(song.Positions.size()), song.Loop};
  for (const TSTPPosition& p : song.Positions) {
    list.push_back(p.PatternByte);
    list.push_back(static_cast<uint8_t>(p.Transposition));
  }
  b.Word(stp::kPositionsOffset, b.Append(list));
  TBytes table;
  for (const auto& s : streams) table = Concat({table, WordBytes(s[0]), WordBytes(s[1]), WordBytes(s[2])});
  b.Word(stp::kPatternsOffset, b.Append(table));
  TBytes ornamentTable;
  for (uint16_t o : ornaments) ornamentTable = Concat({ornamentTable, WordBytes(o)});
  b.Word(stp::kOrnamentsOffset, b.Append(ornamentTable));
  TBytes sampleTable;
  for (uint16_t s : samples) sampleTable = Concat({sampleTable, WordBytes(s)});
  b.Word(stp::kSamplesOffset, b.Append(sampleTable));
  return b;
}

// The song read by the STP reader; `read` gets the reader's answer.
inline ModulePtr ReadSTPSong(const TSTPSong& song, bool* read = nullptr) {
  const auto image = std::make_unique<TImageBuilder>(BuildSTP(song));
  ModulePtr m = NewModule();
  const bool ok = LoadSTP(image->Image, *m);
  if (read != nullptr) *read = ok;
  return m;
}

// A channel that plays nothing for 256 rows.
inline const TBytes kSTPQuietChannel{0xBF, 0xE0, 0xE0, 0xE0, 0xE0};

// A song of one position playing one pattern with the three streams.
inline TSTPSong OnePatternSong(const TBytes& a, const TBytes& b = kSTPQuietChannel,
                               const TBytes& c = kSTPQuietChannel) {
  TSTPSong song;
  song.Positions = {STPPos(0)};
  song.Patterns = {{a, b, c}};
  return song;
}
