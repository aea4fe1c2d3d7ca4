// STF editor images built in code: the unpacked layout (samples, position
// table, ornaments, rows, loop, title, and the named patterns stored densely
// in increasing pattern number), a packer that writes it as literal runs and
// the end code, and a look at the STP image the converter makes of it.
#pragma once
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/image.h"
#include "importers/stf_format.h"
#include "importers/stp_format.h"
#include "devkit/image_builder.h"

using TSTFPattern = std::array<uint8_t, stf::kPatternSize>;
using TSTFSampleRecord = std::array<uint8_t, stf::kSampleSize>;
using TSTFOrnamentRecord = std::array<uint8_t, stf::kOrnamentSize>;

struct TSTFSong {
  uint8_t Delay = 3;
  uint8_t LastPosition = 0;
  uint8_t Loop = 0;
  std::string Title = std::string(stf::kTitleWidth, ' ');
  std::array<std::array<uint8_t, 2>, stf::kPositionCount> Positions;   // pattern, transposition
  std::array<uint8_t, stf::kPatterns + 1> Rows;                       // by pattern 1..31
  std::map<int, TSTFPattern> Patterns;    // named patterns without an entry are stored as zeros
  std::array<TSTFSampleRecord, stf::kSampleCount> Samples{};
  std::array<TSTFOrnamentRecord, stp::kOrnaments> Ornaments{};

  TSTFSong() {
    for (auto& p : Positions) p = {1, 0};
    Rows.fill(stf::kMaxRows);
  }
  // Plays `patterns` (with transposition 0) as positions 0, 1, ...; every
  // entry after them names the first.
  void Play(const std::vector<int>& patterns) {
    for (auto& p : Positions) p = {static_cast<uint8_t>(patterns.front()), 0};
    for (size_t k = 0; k < patterns.size(); ++k) Positions[k][0] = static_cast<uint8_t>(patterns[k]);
    LastPosition = static_cast<uint8_t>(patterns.size() - 1);
  }
  void Cell(int pattern, int row, int channel, uint8_t note, uint8_t sampleEffect = 0, uint8_t parameter = 0) {
    const auto at = static_cast<size_t>(stf::kRowSize * static_cast<uint32_t>(row) + stf::kCellSize * static_cast<uint32_t>(channel));
    TSTFPattern& p = Patterns[pattern];
    p[at] = note;
    p[at + 1] = sampleEffect;
    p[at + 2] = parameter;
  }
  // Sample `number` (1..15): every tick at `volume`, tone on, noise off,
  // tone shift +0; repeat position and length as given.
  void PlainSample(int number, uint8_t volume, uint8_t repeat = 0, uint8_t repeatLength = 0) {
    TSTFSampleRecord& s = Samples[static_cast<size_t>(number - 1)];
    for (uint32_t j = 0; j < stf::kSampleTickCount; ++j) {
      s[stf::kSampleVolumes + j] = volume;
      s[stf::kSampleNoise + j] = stf::kNoiseNoiseOff;
      s[stf::kSampleTones + 2 * j + 1] = static_cast<uint8_t>(stf::kTonePositive >> 8);
    }
    s[stf::kSampleRepeat] = repeat;
    s[stf::kSampleRepeatLength] = repeatLength;
  }
};

// The unpacked image.
inline TBytes BuildSTF(const TSTFSong& song) {
  TBytes image(stf::kPatternData, 0);
  for (int i = 0; i < stf::kSampleCount; ++i) {
    std::copy(song.Samples[static_cast<size_t>(i)].begin(), song.Samples[static_cast<size_t>(i)].end(),
              image.begin() + stf::kSamples + stf::kSampleSize * static_cast<uint32_t>(i));
  }
  std::array<bool, stf::kPatterns + 1> named{};
  for (int k = 0; k < stf::kPositionCount; ++k) {
    const auto& entry = song.Positions[static_cast<size_t>(k)];
    image[stf::kPositions + stf::kPositionEntrySize * static_cast<uint32_t>(k)] = entry[0];
    image[stf::kPositions + stf::kPositionEntrySize * static_cast<uint32_t>(k) + 1] = entry[1];
    if (entry[0] >= 1 && entry[0] <= stf::kPatterns) named[entry[0]] = true;
  }
  image[stf::kLastPosition] = song.LastPosition;
  for (int i = 0; i < stp::kOrnaments; ++i) {
    std::copy(song.Ornaments[static_cast<size_t>(i)].begin(), song.Ornaments[static_cast<size_t>(i)].end(),
              image.begin() + stf::kOrnaments + stf::kOrnamentSize * static_cast<uint32_t>(i));
  }
  image[stf::kDelay] = song.Delay;
  for (int p = 1; p <= stf::kPatterns; ++p) image[stf::kPatternRows + static_cast<uint32_t>(p)] = song.Rows[static_cast<size_t>(p)];
  image[stf::kLoopPosition] = song.Loop;
  for (uint32_t i = 0; i < stf::kTitleWidth && i < song.Title.size(); ++i) {
    image[stf::kTitle + i] = static_cast<uint8_t>(song.Title[i]);
  }
  for (int p = 1; p <= stf::kPatterns; ++p) {
    if (!named[static_cast<size_t>(p)]) continue;
    const auto found = song.Patterns.find(p);
    const TSTFPattern block = found != song.Patterns.end() ? found->second : TSTFPattern{};
    image.insert(image.end(), block.begin(), block.end());
  }
  return image;
}

// The packed form: byte 0 the last byte, literal runs of up to 32 bytes,
// then the end code.
inline TBytes PackSTF(const TBytes& data) {
  constexpr size_t kLiteralRun = 32;
  constexpr uint8_t kLiteral = 6;
  constexpr uint8_t kEnd = 3;
  TBytes packed{data.back()};
  for (size_t at = 0; at + 1 < data.size(); at += kLiteralRun) {
    const size_t run = std::min(kLiteralRun, data.size() - 1 - at);
    packed.push_back(static_cast<uint8_t>(((run - 1) << 3) | kLiteral));
    packed.insert(packed.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                  data.begin() + static_cast<std::ptrdiff_t>(at + run));
  }
  packed.push_back(kEnd);
  return packed;
}

// `bytes` as the start of a zeroed image.
inline std::unique_ptr<TSpeccyModule> ImageOf(const TBytes& bytes) {
  auto image = std::make_unique<TSpeccyModule>();
  std::copy(bytes.begin(), bytes.end(), image->Bytes.begin());
  return image;
}

// The first `count` bytes of channel `channel`'s stream of STP pattern
// `pattern` (file pattern `pattern` + 1).
inline TBytes STPStream(const TSpeccyModule& stp, int pattern, int channel, size_t count) {
  const uint32_t entry = stp.Word(stp::kPatternsOffset) + stp::kPatternEntrySize * static_cast<uint32_t>(pattern);
  const uint16_t at = stp.Word(entry + 2u * static_cast<uint32_t>(channel));
  TBytes bytes;
  for (size_t i = 0; i < count; ++i) bytes.push_back(stp.Byte(at + static_cast<uint32_t>(i)));
  return bytes;
}
