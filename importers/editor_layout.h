// The start that the Sound Tracker editors' images share, the uncompiled
// ST1 image and the unpacked STF image alike: 15 samples, the 256-entry
// position table with the index of the last position played, 16
// ornaments and the delay. What follows the delay differs between the two
// and lives with each format. Offsets count from the start of the image;
// words are little-endian.
#pragma once
#include <cstdint>

namespace editor {

// Samples 1..15: 32 volumes, 32 noise/mask bytes, 32 tone words, repeat
// position (1-based; 0: no repeat) and repeat length.
constexpr uint32_t kSamples = 0;
constexpr uint32_t kSampleSize = 130;
constexpr int kSampleCount = 15;
constexpr int kSampleTickCount = 32;
constexpr uint32_t kSampleVolumes = 0;
constexpr uint32_t kSampleNoise = 32;
constexpr uint32_t kSampleTones = 64;
constexpr uint32_t kSampleRepeat = 128;
constexpr uint32_t kSampleRepeatLength = 129;

// Position table: pattern number, transposition.
constexpr uint32_t kPositions = 1950;
constexpr int kPositionCount = 256;
constexpr uint32_t kPositionEntrySize = 2;
constexpr uint32_t kLastPosition = 2462;   // index of the last position played

// Ornaments 0..15 of 32 bytes.
constexpr uint32_t kOrnaments = 2463;
constexpr uint32_t kOrnamentSize = 32;
constexpr int kOrnamentCount = 16;

constexpr uint32_t kDelay = 3007;

}  // namespace editor
