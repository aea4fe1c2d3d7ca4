// The layout and channel byte code of compiled Sound Tracker Pro modules
// (STP), shared by the STP reader and the STF converter that writes them.
// Offsets count from the start of the image; words are little-endian.
#pragma once
#include <cstdint>
#include <string_view>

namespace stp {

// Header.
constexpr uint32_t kDelay = 0;
constexpr uint32_t kPositionsOffset = 1;
constexpr uint32_t kPatternsOffset = 3;
constexpr uint32_t kOrnamentsOffset = 5;
constexpr uint32_t kSamplesOffset = 7;
constexpr uint32_t kPatternSizeByte = 9;   // not read
constexpr uint32_t kHeaderSize = 10;
constexpr uint32_t kCompilationText = 10;
constexpr std::string_view kCompilationId = "KSA SOFTWARE COMPILATION OF ";
constexpr uint32_t kTitle = 38;
constexpr uint32_t kTitleWidth = 25;
constexpr uint32_t kTitledHeaderSize = kTitle + kTitleWidth;   // 63

// Position list: count, loop, then (pattern number x 6, transposition).
constexpr uint32_t kPositionsHeaderSize = 2;
constexpr uint32_t kPositionEntrySize = 2;
constexpr uint32_t kPatternStep = 6;   // a position's first byte is the pattern number x 6
// Pattern table: three stream offsets per pattern.
constexpr uint32_t kPatternEntrySize = 6;
// Ornament table: 16 words for ornaments 0..15; sample table: 15 words
// for samples 1..15.
constexpr int kOrnaments = 16;
constexpr int kSamples = 15;
// Sample: loop (signed: negative = no loop), length, 4-byte ticks.
// Ornament: loop, length, signed steps.
constexpr uint32_t kRecordHeaderSize = 2;
constexpr uint32_t kTickSize = 4;

// Sample tick bits.
constexpr uint8_t kTickVolumeMask = 0x0F;   // byte 0
constexpr uint8_t kTickToneOff = 0x10;      // byte 0
constexpr uint8_t kTickNoiseOff = 0x80;     // byte 0
constexpr uint8_t kTickEnvelopeOn = 0x01;   // byte 1; bits 1-5 the noise/envelope shift

// Channel stream codes.
constexpr uint8_t kEndOfPattern = 0x00;     // in channel A at the start of a row
constexpr uint8_t kNoteBase = 0x01;         // 0x01..0x60: notes 0..95, ends the row
constexpr uint8_t kLastNote = 0x60;
constexpr uint8_t kSampleBase = 0x60;       // 0x61..0x6F: samples 1..15
constexpr uint8_t kLastSample = 0x6F;
constexpr uint8_t kOrnamentBase = 0x70;     // 0x70..0x7F: ornament, envelope off
constexpr uint8_t kLastOrnament = 0x7F;
constexpr uint8_t kSkipBase = 0x80;         // 0x80..0xBF: rows to skip after each row
constexpr uint8_t kLastSkip = 0xBF;
constexpr uint8_t kEnvelopeOffCode = 0xC0;  // envelope off, ornament 0
constexpr uint8_t kEnvelopeBase = 0xC0;     // 0xC1..0xCF + period byte: envelope shape
constexpr uint8_t kLastEnvelope = 0xCF;
constexpr uint8_t kEnvelopeShape7Code = 0xCF;   // shape 7, not 15
constexpr uint8_t kReleaseCode = 0xD0;      // 0xD0..0xDF: release, ends the row
constexpr uint8_t kLastRelease = 0xDF;
constexpr uint8_t kEmptyRowCode = 0xE0;     // 0xE0..0xEF: ends the row without a note
constexpr uint8_t kLastEmptyRow = 0xEF;
constexpr uint8_t kGlideCode = 0xF0;        // + signed byte: glide; 0 cancels
constexpr uint8_t kFirstVolume = 0xF1;     // 0xF1..0xFF: volume 256 - code (15..1)
constexpr uint32_t kVolumeCodeTop = 0x100;

constexpr uint8_t kMaxSkip = kLastSkip - kSkipBase;   // 63

}  // namespace stp
