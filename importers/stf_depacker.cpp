// STF depacker: decodes into its own zeroed buffer and copies the result
// over the image only when the end code is reached, so a failed depacking
// leaves the image as it was. Copies from earlier output go byte by byte:
// a count above the offset repeats the last `offset` bytes, and an offset
// of 0 reads the byte about to be written (0 until written).
#include "importers/stf_depacker.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr uint8_t kOperationMask = 0x07;
constexpr uint8_t kShortCopyMask = 0x03;   // operations 1 and 5: bit 2 is part of the offset
constexpr uint8_t kShortCopy = 1;
constexpr uint8_t kLongCopy = 2;
constexpr uint8_t kEnd = 3;
constexpr uint8_t kLongFill = 0;
constexpr uint8_t kShortFill = 4;
constexpr uint8_t kLiteral = 6;
constexpr uint8_t kPairFill = 7;
constexpr uint32_t kLastByte = 0;   // the byte the end code writes
constexpr uint32_t kFirstCode = 1;

class TDepacker {
 public:
  TDepacker(const TSpeccyModule& image, int32_t length)
      : image_(image), length_(static_cast<uint32_t>(std::clamp<int32_t>(length, 0, kImageSize))) {}

  // True when the end code is reached within the limits.
  bool Run() {
    while (out_ < kSTFUnpackedMax) {
      uint8_t c = 0;
      if (!Next(c)) return false;
      if (!Operation(c)) return false;
      if (ended_) return true;
    }
    return false;
  }
  int32_t Size() const { return out_; }
  void CopyTo(TSpeccyModule& image) const {
    std::copy_n(output_.begin(), out_, image.Bytes.begin());
  }

 private:
  bool Next(uint8_t& value) {
    if (in_ >= length_) return false;
    value = image_.Byte(in_++);
    return true;
  }
  bool Room(int32_t count) const { return out_ + count <= kSTFUnpackedMax; }
  bool Fill(int32_t count, uint8_t value) {
    if (!Room(count)) return false;
    std::fill_n(output_.begin() + out_, count, value);
    out_ += count;
    return true;
  }
  bool Copy(int32_t count, int32_t offset) {
    int32_t from = out_ - offset;
    if (from < 0 || !Room(count)) return false;
    for (int32_t i = 0; i < count; ++i) output_[static_cast<size_t>(out_++)] = output_[static_cast<size_t>(from++)];
    return true;
  }
  bool Literal(int32_t count) {
    if (in_ + static_cast<uint32_t>(count) > length_ || !Room(count)) return false;
    for (int32_t i = 0; i < count; ++i) output_[static_cast<size_t>(out_++)] = image_.Byte(in_++);
    return true;
  }
  bool End() {
    if (!Room(1)) return false;
    output_[static_cast<size_t>(out_++)] = image_.Byte(kLastByte);
    ended_ = true;
    return true;
  }

  bool Operation(uint8_t c) {
    const int32_t high = c >> 3;
    uint8_t a = 0;
    uint8_t b = 0;
    if ((c & kShortCopyMask) == kShortCopy) {
      return Next(a) && Copy((c >> 5) + 3, ((c >> 2) & 0x07) * 256 + a);
    }
    switch (c & kOperationMask) {
      case kLongCopy: return Next(a) && Next(b) && Copy(a + 3, high * 256 + b);
      case kEnd: return End();
      case kPairFill: return Fill(2, static_cast<uint8_t>(high - 1));
      case kLiteral: return Literal(high + 1);
      case kShortFill: return Next(a) && Fill(high + 3, a);
      case kLongFill: return Next(a) && Next(b) && Fill(high * 256 + a + 3, b);
      default: return false;
    }
  }

  const TSpeccyModule& image_;
  uint32_t length_;
  uint32_t in_ = kFirstCode;
  int32_t out_ = 0;
  bool ended_ = false;
  std::array<uint8_t, kSTFUnpackedMax> output_{};
};

}  // namespace

bool DepackSTF(TSpeccyModule& image, int32_t& length) {
  if (length < 2) return false;
  auto depacker = std::make_unique<TDepacker>(image, length);
  if (!depacker->Run()) return false;
  depacker->CopyTo(image);
  length = depacker->Size();
  return true;
}
