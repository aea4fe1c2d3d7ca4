// The FXM statistics pass: the programs run note by note, play-length notes
// per channel, and the importer learns the most frequent note duration
// (the module's delay), whether the lowest pitch is played (the note
// shift), and every instrument a note is played with. An FXM instrument is
// the combination of a sample data address (volumes), an ornament data
// address (pitch steps) and the mixer; the combination table lists them in
// the order notes first use them, behind entry 0 (no sample, no ornament,
// tone only), and later carries the module sample and ornament numbers that
// each combination is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/image.h"

namespace fxm {

// More combinations than any song uses; notes with further ones are played
// without an instrument change.
constexpr size_t kMaxInstrumentCombinations = 4096;

struct TInstrumentKey {
  uint16_t SampleAddress = 0;
  uint16_t OrnamentAddress = 0;
  uint8_t Mixer = 0;
  bool operator==(const TInstrumentKey&) const = default;
};

struct TCombination {
  TInstrumentKey Key;
  uint8_t Sample = 0;     // module sample, 0: none (keep the current one)
  uint8_t Ornament = 0;   // module ornament, 0: none
};

class TCombinationTable {
 public:
  TCombinationTable();
  // Appends `key` unless it is listed or the table is full.
  void Add(const TInstrumentKey& key);
  // The entry of `key`, null when it is not listed.
  const TCombination* Find(const TInstrumentKey& key) const;
  std::vector<TCombination>& Entries() { return entries_; }
  const std::vector<TCombination>& Entries() const { return entries_; }

 private:
  std::vector<TCombination> entries_;
  std::unordered_map<uint64_t, size_t> index_;
};

struct TSongStatistics {
  int32_t Delay = 1;        // 1..255
  int32_t NoteShift = -1;   // 0 when some note's pitch is 0
  TCombinationTable Combinations;
};

TSongStatistics CollectFXMStatistics(const TSpeccyModule& image, uint16_t loadAddress, int32_t playLength);

}  // namespace fxm
