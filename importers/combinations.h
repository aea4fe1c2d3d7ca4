// One module pattern per distinct combination that positions name where one
// module pattern cannot vary the combination's parts (a pattern with a
// transposition, three channel offsets, ...): combinations are numbered from
// 0 in order of first appearance. The model holds 85 patterns (slots 0..84),
// so an 86th combination gets no number; the importer then ends the position
// list before the position that names it.
#pragma once
#include <cstdint>
#include <vector>

#include "core/model.h"

constexpr int32_t kMaxCombinations = kMaxPattern + 1;
constexpr int32_t kNoCombination = -1;

template <typename TKey>
class TCombinationTable {
 public:
  struct TFound {
    int32_t Number = kNoCombination;   // kNoCombination: the table is full
    bool New = false;                  // first appearance: the pattern is still to build
  };

  TFound FindOrAdd(const TKey& key) {
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) return {static_cast<int32_t>(i), false};
    }
    if (Count() >= kMaxCombinations) return {};
    keys_.push_back(key);
    return {Count() - 1, true};
  }
  int32_t Count() const { return static_cast<int32_t>(keys_.size()); }
  const TKey& Key(int32_t number) const { return keys_.at(static_cast<size_t>(number)); }

 private:
  std::vector<TKey> keys_;
};

// The usual key: a pattern number of the file with its transposition.
struct TPatternTransposition {
  int32_t Pattern = 0;
  int32_t Transposition = 0;
  bool operator==(const TPatternTransposition&) const = default;
};
