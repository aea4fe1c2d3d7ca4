// The layout of an unpacked STF editor image: 15 samples, a 256-entry
// position table, 16 ornaments, the pattern rows and loop, a title, and
// the patterns that the position table names, stored densely in increasing
// pattern number (slot p - 1 once spread out). Offsets count from the start
// of the image; words are little-endian.
#pragma once
#include <cstdint>

#include "importers/editor_layout.h"

namespace stf {

// The samples, positions (naming patterns 1..31), ornaments and delay as in
// every editor image.
using namespace editor;

// Noise byte: bits 0-4 noise, bit 5 envelope on, bit 6 tone off, bit 7 noise off.
constexpr uint8_t kNoiseValueMask = 0x1F;
constexpr uint8_t kNoiseEnvelopeOn = 0x20;
constexpr uint8_t kNoiseToneOff = 0x40;
constexpr uint8_t kNoiseNoiseOff = 0x80;
// Tone word: bits 0-11 magnitude, bit 12 set when positive, bits 13-15 clear.
constexpr uint16_t kTonePositive = 0x1000;
constexpr uint16_t kToneUnused = 0xE000;
constexpr uint8_t kMaxVolume = 15;

// Ornaments: loop step, index of the last step (0..29), 30 steps.
constexpr uint32_t kOrnamentLoop = 0;
constexpr uint32_t kOrnamentLast = 1;
constexpr uint32_t kOrnamentFirstStep = 2;
constexpr uint8_t kMaxOrnamentLast = 29;
constexpr int8_t kMinOrnamentStep = -64;
constexpr int8_t kMaxOrnamentStep = 63;

constexpr uint32_t kPatternRows = 3007;    // + pattern number 1..31
constexpr uint32_t kLoopPosition = 3039;
constexpr uint32_t kTitle = 3040;
constexpr uint32_t kTitleWidth = 25;

// Patterns: 64 rows of three 3-byte cells.
constexpr uint32_t kPatternData = 3065;
constexpr uint32_t kPatternSize = 576;
constexpr uint32_t kRowSize = 9;
constexpr uint32_t kCellSize = 3;
constexpr int kPatterns = 31;
constexpr int kMaxRows = 64;
constexpr uint32_t kExpandedSize = kPatternData + kPatterns * kPatternSize;   // 20921
constexpr int32_t kMinLength = static_cast<int32_t>(kPatternData + kPatternSize);   // 3641

// Cell: byte 0 note (0xF0-0xF7 release; else letter, sharp, octave), byte 1
// sample (high four bits) and effect (low four bits), byte 2 parameter.
constexpr uint8_t kReleaseFirst = 0xF0;
constexpr uint8_t kReleaseLast = 0xF7;
constexpr uint8_t kEffectVolume = 0;
constexpr uint8_t kEffectGlideUp = 1;      // glide by + parameter
constexpr uint8_t kEffectGlideDown = 2;    // glide by - parameter
constexpr uint8_t kEffectLastOrnament0 = 7;     // 3..7: ornament 0
constexpr uint8_t kEffectFirstEnvelope = 8;     // 8..14: envelope shape
constexpr uint8_t kEffectLastEnvelope = 14;
constexpr uint8_t kEffectOrnament = 15;

constexpr uint32_t CellOffset(int pattern, int row, int channel) {
  return kPatternData + kPatternSize * static_cast<uint32_t>(pattern - 1) + kRowSize * static_cast<uint32_t>(row) +
         kCellSize * static_cast<uint32_t>(channel);
}

}  // namespace stf
