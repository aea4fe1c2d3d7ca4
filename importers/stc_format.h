// The STC module image: the layout that STC files have and that the ST1
// and ST3 converters write, and the channel byte code that STC shares with
// FLS. Offsets count from the image's start; words are little-endian.
#pragma once
#include <cstdint>
#include <string_view>

namespace stc {

// Header.
constexpr uint32_t kDelay = 0;
constexpr uint32_t kPositionList = 1;     // word
constexpr uint32_t kOrnamentRecords = 3;  // word
constexpr uint32_t kPatternTable = 5;     // word
constexpr uint32_t kIdentifier = 7;       // 18 bytes: title or a compiler's identifier
constexpr uint32_t kIdentifierSize = 18;
constexpr uint32_t kSizeField = 25;       // word: the module's size in bytes
constexpr uint32_t kSampleRecords = 27;
constexpr int kRecordCount = 16;          // sample and ornament records

// The identifier the converters write; it leaves the title empty.
constexpr std::string_view kCompilerId = "SONG BY ST COMPILE";

// Sample record: number, 32 ticks of three bytes, repeat position, length.
constexpr uint32_t kSampleRecordSize = 99;
constexpr uint32_t kSampleRecordTicks = 1;
constexpr uint32_t kSampleTickSize = 3;
constexpr uint32_t kSampleRepeat = 97;
constexpr uint32_t kSampleRepeatLength = 98;
constexpr uint8_t kLastSampleNumber = 15;

// Ornament record: number, 32 signed semitone offsets.
constexpr uint32_t kOrnamentRecordSize = 33;
constexpr uint32_t kOrnamentRecordSteps = 1;

// Pattern table entry: pattern number, stream offsets of channels A, B, C.
constexpr uint32_t kPatternEntrySize = 7;

// Sample tick bits.
constexpr uint8_t kTickVolume = 0x0F;        // b0
constexpr uint8_t kTickNoise = 0x1F;         // b1
constexpr uint8_t kTickTonePositive = 0x20;  // b1
constexpr uint8_t kTickToneOff = 0x40;       // b1
constexpr uint8_t kTickNoiseOff = 0x80;      // b1

// Channel byte code.
constexpr uint8_t kLastNote = 0x5F;
constexpr uint8_t kFirstSample = 0x60;       // sample code - 0x5F: 1..16
constexpr uint8_t kLastSample = 0x6F;
constexpr uint8_t kFirstOrnament = 0x70;     // ornament code - 0x70: 0..15
constexpr uint8_t kLastOrnament = 0x7F;
constexpr uint8_t kRelease = 0x80;
constexpr uint8_t kRest = 0x81;              // ends the row without a note
constexpr uint8_t kEnvelopeOff = 0x82;       // STC; in FLS it is envelope shape 2
constexpr uint8_t kLastEnvelope = 0x8E;      // code - 0x80 is the shape; a period byte follows
constexpr uint8_t kEnvelopeBase = 0x80;
constexpr uint8_t kSkipBase = 0xA1;          // skip := code - 0xA1 as a signed byte
constexpr uint8_t kPatternEnd = 0xFF;        // at channel A's read offset when it is due

constexpr int kSampleCodeBase = kFirstSample - 1;
constexpr uint8_t kModelEnvelopeOff = 15;

}  // namespace stc
