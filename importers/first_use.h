// Sample and ornament numbers of a file mapped to the model's numbers in
// order of first use: the first file number met gets 1, the next 2, and so
// on up to a limit (31 samples, 15 or 16 ornaments as each format says);
// a number met after the limit is reached gets none, which reads as 0.
#pragma once
#include <array>
#include <cstdint>

template <int kFileNumbers>
class TFirstUseNumbers {
 public:
  explicit TFirstUseNumbers(int32_t limit) : limit_(limit) {}

  // The model number of file number `code`, given now when it is new and
  // the limit is not reached; 0 for none (and for codes outside the file's
  // range).
  uint8_t NumberFor(int32_t code) {
    if (code < 0 || code >= kFileNumbers) return 0;
    uint8_t& number = numbers_[static_cast<size_t>(code)];
    if (number == 0 && given_ < limit_) number = static_cast<uint8_t>(++given_);
    return number;
  }
  // The number already given to `code`, 0 when none (gives nothing).
  uint8_t Given(int32_t code) const {
    return code >= 0 && code < kFileNumbers ? numbers_[static_cast<size_t>(code)] : 0;
  }
  // Removes `code`'s number (for a format that drops one after the fact).
  void Forget(int32_t code) {
    if (code >= 0 && code < kFileNumbers) numbers_[static_cast<size_t>(code)] = 0;
  }
  // Replaces `code`'s number (for a format that renumbers after the fact).
  void Renumber(int32_t code, uint8_t number) {
    if (code >= 0 && code < kFileNumbers) numbers_[static_cast<size_t>(code)] = number;
  }
  int32_t Count() const { return given_; }
  int32_t Limit() const { return limit_; }
  static constexpr int32_t FileNumbers() { return kFileNumbers; }

 private:
  std::array<uint8_t, kFileNumbers> numbers_{};
  int32_t given_ = 0;
  int32_t limit_;
};
