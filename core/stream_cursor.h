// A read position in one channel stream of a module image, with a byte
// budget. Every pattern decoder reads its channel streams through one of
// these: the offset is 16-bit and wraps with the image, and the bytes taken
// since the budget was last filled (for one pattern of a channel, or one
// entry where a format needs it) are counted against kEntryBudget. A stream
// that holds no terminator, or that laps the image entry after entry, would
// otherwise be read for ever or for minutes; once the budget is spent every
// further read answers 0 and Exhausted() turns true, so the decoder's loop
// ends and the reader can give up on the file. A stream that ends within
// the budget is decoded exactly as without it: 65,536 bytes already cover
// the whole image, and a real stream never passes the same byte twice.
#pragma once
#include <cstdint>

#include "core/image.h"

constexpr uint32_t kEntryBudget = 65536;

class TStreamCursor {
 public:
  TStreamCursor() = default;
  TStreamCursor(const TSpeccyModule& image, uint16_t offset) : image_(&image), offset_(offset) {}

  // Starts a new entry: the budget is full again.
  void BeginEntry() { left_ = kEntryBudget; }

  uint16_t Offset() const { return offset_; }
  void SetOffset(uint16_t offset) { offset_ = offset; }
  bool Exhausted() const { return exhausted_; }

  // The next byte without taking it (no budget spent).
  uint8_t Peek() const { return image_->Byte(offset_); }

  uint8_t Byte() {
    if (left_ == 0) {
      exhausted_ = true;
      return 0;
    }
    --left_;
    const uint8_t value = image_->Byte(offset_);
    offset_ = static_cast<uint16_t>(offset_ + 1);
    return value;
  }
  int8_t SignedByte() { return static_cast<int8_t>(Byte()); }
  // Little-endian word.
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  // Word stored high byte first.
  uint16_t BigWord() {
    const uint8_t high = Byte();
    return static_cast<uint16_t>((high << 8) | Byte());
  }
  // Steps over count bytes, each charged to the budget.
  void Skip(uint32_t count) {
    for (uint32_t i = 0; i < count && !exhausted_; ++i) Byte();
  }

 private:
  const TSpeccyModule* image_ = nullptr;
  uint16_t offset_ = 0;
  uint32_t left_ = kEntryBudget;
  bool exhausted_ = false;
};
