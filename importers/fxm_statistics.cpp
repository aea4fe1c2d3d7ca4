// FXM statistics pass and instrument combination table.
#include "importers/fxm_statistics.h"

#include <array>

#include "importers/fxm_program.h"

namespace fxm {

namespace {

constexpr int kDurations = 256;   // duration bytes; 0 (256 ticks) is not counted

// Packs the sample address into bits 24..39, the ornament address into 8..23 and the mixer into
// 0..7, so distinct keys never share a value.
uint64_t KeyValue(const TInstrumentKey& key) {
  return (uint64_t{key.SampleAddress} << 24) | (uint64_t{key.OrnamentAddress} << 8) | key.Mixer;
}

// The most frequent duration; a tie keeps the shorter one; 1 when none.
int32_t MostFrequent(const std::array<uint32_t, kDurations>& counts) {
  int32_t delay = 1;
  uint32_t best = 0;
  // Only a strictly greater count replaces the best, so with 3 notes of duration 4 and 3 of
  // duration 6 the answer is 4.
  for (int32_t d = 1; d < kDurations; ++d) {
    if (counts[static_cast<size_t>(d)] > best) {
      best = counts[static_cast<size_t>(d)];
      delay = d;
    }
  }
  return delay;
}

}  // namespace

// Entry 0 is the instrument every channel starts with: addresses 0 and the initial mixer.
TCombinationTable::TCombinationTable() { Add(TInstrumentKey{0, 0, kInitialMixer}); }

void TCombinationTable::Add(const TInstrumentKey& key) {
  // Keys past the limit are dropped, so Find answers null for them.
  if (entries_.size() >= kMaxInstrumentCombinations) return;
  // The index takes the entry's position before the append. A listed key leaves both the index and
  // the entries unchanged.
  if (index_.try_emplace(KeyValue(key), entries_.size()).second) entries_.push_back(TCombination{key, 0, 0});
}

const TCombination* TCombinationTable::Find(const TInstrumentKey& key) const {
  const auto found = index_.find(KeyValue(key));
  return found == index_.end() ? nullptr : &entries_[found->second];
}

TSongStatistics CollectFXMStatistics(const TSpeccyModule& image, uint16_t loadAddress, int32_t playLength) {
  TSongStatistics stats;
  std::array<uint32_t, kDurations> counts{};
  TPass pass = StartPass(image, loadAddress, TMode::Statistics);
  std::array<TInstrumentKey, kChannels> lastKey{};   // a channel's notes mostly keep their instrument
  // Each round moves every channel one note ahead. A stop leaves the inner loop, and Stopped ends
  // the outer one.
  for (int32_t i = 0; i < playLength && !pass.Stopped; ++i) {
    for (int c = 0; c < kChannels; ++c) {
      TNote note;
      if (!RunToNote(pass, c, note)) break;
      const TChannel& channel = pass.Channels[static_cast<size_t>(c)];
      // Sets the shift to 0 when the code minus 1 plus the signed transposition is 0, for instance
      // code 3 with transposition 0xFE.
      if (note.Code - 1 + static_cast<int8_t>(channel.Transposition) == 0) stats.NoteShift = 0;
      if (note.Duration != 0) ++counts[note.Duration];
      const TInstrumentKey key{channel.SampleAddress, channel.OrnamentAddress, channel.Mixer};
      // A channel's first note always reaches Add; later notes reach it only when the channel's
      // key changed.
      if (i == 0 || !(key == lastKey[static_cast<size_t>(c)])) stats.Combinations.Add(key);
      lastKey[static_cast<size_t>(c)] = key;
    }
  }
  stats.Delay = MostFrequent(counts);
  return stats;
}

}  // namespace fxm
