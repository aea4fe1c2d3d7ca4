// Building a module image in memory, as the converters that rewrite one
// format into another do. A TByteSink holds at most 65,536 bytes (one
// image): a write that would go past that is dropped and marks the sink
// overflowed, so a converter can finish its loop and then refuse the file.
// TUniqueBlocks is the store of distinct byte strings (AddUniqueBlock): an
// identical string already kept gives its offset, any other is appended.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/image.h"

using TBlock = std::vector<uint8_t>;

class TByteSink {
 public:
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  bool Overflowed() const { return overflowed_; }
  const TBlock& Bytes() const { return bytes_; }

  void Put(uint8_t value) {
    if (bytes_.size() >= kImageSize) {
      overflowed_ = true;
      return;
    }
    bytes_.push_back(value);
  }
  void PutWord(uint16_t value) {
    Put(static_cast<uint8_t>(value & 0xFF));
    Put(static_cast<uint8_t>(value >> 8));
  }
  void Append(const TBlock& block) {
    for (uint8_t b : block) Put(b);
  }
  // Overwrites bytes already written (a field filled in later); a write
  // outside them marks the sink overflowed.
  void PatchByte(uint32_t offset, uint8_t value) {
    if (offset >= bytes_.size()) {
      overflowed_ = true;
      return;
    }
    bytes_[offset] = value;
  }
  void PatchWord(uint32_t offset, uint16_t value) {
    PatchByte(offset, static_cast<uint8_t>(value & 0xFF));
    PatchByte(offset + 1, static_cast<uint8_t>(value >> 8));
  }
  // Copies the bytes over the start of `image`; the rest of it is kept.
  void CopyTo(TSpeccyModule& image) const {
    for (uint32_t i = 0; i < Size(); ++i) image.SetByte(i, bytes_[i]);
  }

 private:
  TBlock bytes_;
  bool overflowed_ = false;
};

class TUniqueBlocks {
 public:
  // The offset of `block` in the store (from the store's first byte).
  uint32_t AddUniqueBlock(const TBlock& block) {
    std::string key(block.begin(), block.end());
    const auto found = offsets_.find(key);
    if (found != offsets_.end()) return found->second;
    const auto offset = static_cast<uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), block.begin(), block.end());
    offsets_.emplace(std::move(key), offset);
    return offset;
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  const TBlock& Bytes() const { return bytes_; }

 private:
  TBlock bytes_;
  // Keyed by the bytes as a string: comparing byte vectors as map keys
  // draws a false out-of-bounds warning from the optimised build.
  std::map<std::string, uint32_t> offsets_;
};
