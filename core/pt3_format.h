// The PT3 file layout shared by the PT3 reader and writer: header fields,
// table offsets and the byte code of the pattern channel streams. Words are
// little-endian, except the envelope period inside a channel stream, which
// is stored high byte first.
#pragma once
#include <cstdint>
#include <string_view>

namespace pt3 {

// Header fields (offsets from the first byte of the file).
constexpr uint32_t kHeaderText = 0;          // 30 bytes
constexpr uint32_t kHeaderTextSize = 30;
constexpr uint32_t kVersionDigit = 13;
constexpr uint32_t kTitle = 30;              // 32 bytes
constexpr uint32_t kBy = 62;                 // " by "
constexpr uint32_t kAuthor = 66;             // 32 bytes
constexpr uint32_t kNameSize = 32;
constexpr uint32_t kTwoChipMarker = 98;      // a space for one chip
constexpr uint32_t kNoteTable = 99;
constexpr uint32_t kInitialDelay = 100;
constexpr uint32_t kPositionCount = 101;
constexpr uint32_t kLoopPosition = 102;
constexpr uint32_t kPatternTable = 103;      // word
constexpr uint32_t kSampleTable = 105;       // 32 words, [0] unused
constexpr uint32_t kOrnamentTable = 169;     // 16 words
constexpr uint32_t kPositionList = 201;      // pattern × 3 per position
constexpr uint8_t kPositionEnd = 0xFF;
constexpr uint32_t kPatternEntrySize = 6;    // three channel stream offsets
constexpr uint8_t kPositionScale = 3;

constexpr std::string_view kProTrackerId = "ProTracker 3.";
constexpr std::string_view kOwnId = "Zalbon Tracker II";
constexpr std::string_view kProTrackerHeader = "ProTracker 3.6 compilation of ";
constexpr std::string_view kOwnHeader = "Zalbon Tracker II 1.0 module: ";
constexpr std::string_view kByText = " by ";
constexpr uint8_t kOneChipMarker = 0x20;

// Sample body: loop, length, then 4 bytes per tick.
constexpr uint32_t kSampleTickSize = 4;
// Tick byte 0.
constexpr uint8_t kTickEnvelopeOff = 0x01;
constexpr uint8_t kTickShiftMask = 0x3E;     // bits 1..5, a signed 5-bit shift
constexpr uint8_t kTickSlideUp = 0x40;
constexpr uint8_t kTickSlide = 0x80;
// Tick byte 1.
constexpr uint8_t kTickVolumeMask = 0x0F;
constexpr uint8_t kTickToneOff = 0x10;
constexpr uint8_t kTickNoiseEnvAccumulate = 0x20;
constexpr uint8_t kTickToneAccumulate = 0x40;
constexpr uint8_t kTickNoiseOff = 0x80;

// Channel stream byte code.
constexpr uint8_t kEndOfPattern = 0x00;
constexpr uint8_t kCodeToneSlide = 0x01;
constexpr uint8_t kCodePortamento = 0x02;
constexpr uint8_t kCodeSamplePosition = 0x03;
constexpr uint8_t kCodeOrnamentPosition = 0x04;
constexpr uint8_t kCodeOnOff = 0x05;
constexpr uint8_t kCodeEnvelopeSlide = 0x08;
constexpr uint8_t kCodeSpeed = 0x09;
constexpr uint8_t kCodeLastCommand = 0x0F;
constexpr uint8_t kCodeEnvelopeOffSample = 0x10;
constexpr uint8_t kCodeEnvelopeSample = 0x11;      // 0x11..0x1F
constexpr uint8_t kCodeLastEnvelopeSample = 0x1F;
constexpr uint8_t kCodeNoise = 0x20;               // 0x20..0x3F
constexpr uint8_t kCodeLastNoise = 0x3F;
constexpr uint8_t kCodeOrnament = 0x40;            // 0x40..0x4F
constexpr uint8_t kCodeLastOrnament = 0x4F;
constexpr uint8_t kCodeNote = 0x50;                // 0x50..0xAF
constexpr uint8_t kCodeLastNote = 0xAF;
constexpr uint8_t kCodeEnvelopeOff = 0xB0;
constexpr uint8_t kCodeRowsPerEntry = 0xB1;
constexpr uint8_t kCodeEnvelope = 0xB2;            // 0xB2..0xBF, shape b - 0xB1
constexpr uint8_t kCodeEnvelopeBase = 0xB1;
constexpr uint8_t kCodeLastEnvelope = 0xBF;
constexpr uint8_t kCodeRelease = 0xC0;
constexpr uint8_t kCodeVolume = 0xC0;              // 0xC1..0xCF, volume b - 0xC0
constexpr uint8_t kCodeLastVolume = 0xCF;
constexpr uint8_t kCodeRowEnd = 0xD0;
constexpr uint8_t kCodeSample = 0xD0;              // 0xD1..0xEF, sample b - 0xD0
constexpr uint8_t kCodeLastSample = 0xEF;
constexpr uint8_t kCodeOrnamentEnvelopeOff = 0xF0; // 0xF0..0xFF, ornament b - 0xF0

}  // namespace pt3
