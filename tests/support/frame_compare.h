// Comparing the register frames of two modules as heard: the mixer bits of
// a channel whose amplitude is 0 in both frames make no sound, so they may
// differ.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "devkit/register_frames.h"

constexpr int kRegMixer = 7;
constexpr int kRegAmplitude = 8;        // channels A, B, C at 8, 9, 10
constexpr uint8_t kToneOffBit = 0x01;   // channel A's bits; B and C follow
constexpr uint8_t kNoiseOffBit = 0x08;

inline bool SameSound(const TRegisterFrame& a, const TRegisterFrame& b) {
  uint8_t silentBits = 0;
  for (int ch = 0; ch < 3; ++ch) {
    if (a[kRegAmplitude + ch] == 0 && b[kRegAmplitude + ch] == 0) {
      silentBits = static_cast<uint8_t>(silentBits | ((kToneOffBit | kNoiseOffBit) << ch));
    }
  }
  for (int r = 0; r < kFrameRegisters; ++r) {
    const uint8_t mask = r == kRegMixer ? static_cast<uint8_t>(~silentBits) : uint8_t{0xFF};
    if ((a[static_cast<size_t>(r)] & mask) != (b[static_cast<size_t>(r)] & mask)) return false;
  }
  return true;
}

// Empty when the two recordings sound the same; else where they first differ.
inline std::string SoundDifference(const std::vector<TRegisterFrame>& a,
                                   const std::vector<TRegisterFrame>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (SameSound(a[i], b[i])) continue;
    std::ostringstream out;
    out << "frame " << i << ":";
    for (int r = 0; r < kFrameRegisters; ++r) {
      const auto at = static_cast<size_t>(r);
      out << ' ' << int{a[i][at]} << (a[i][at] == b[i][at] ? "" : "*") << '/' << int{b[i][at]};
    }
    return out.str();
  }
  if (a.size() != b.size()) return "frames " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
  return "";
}
