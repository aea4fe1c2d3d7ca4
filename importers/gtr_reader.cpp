// GTR reader: header, position list (pattern numbers stored times 6), the
// channel stream byte code, and the samples (4-byte ticks) and ornaments
// that the decoded cells name. Files whose identifier ends in byte 0x10
// decode two codes differently: a release does not end the cell, and an
// ornament code on a channel with an active envelope repeats the last
// envelope shape instead of switching the envelope off.
// Pattern numbers 32..42 (position bytes of 192 and more) take their stream
// offsets from the 6-byte entries past the 32 of the pattern table, which is
// where the position count and list lie: they are read from there as the
// format's own player reads them. A sample length field below 4 (length 0)
// plays as one silent tick.
#include "importers/gtr_reader.h"

#include <array>

#include "core/image_text.h"
#include "importers/cell_codes.h"
#include "importers/fields.h"
#include "importers/import_module.h"
#include "importers/instruments.h"
#include "importers/row_loop.h"

namespace {

// Header.
constexpr uint32_t kDelay = 0;
constexpr uint32_t kRevision = 4;          // last byte of the identifier
constexpr uint8_t kRevision10 = 0x10;
constexpr uint32_t kTitle = 7;
constexpr uint32_t kTitleSize = 32;
constexpr uint32_t kSampleTable = 37;      // sample n at 37 + 2n, n = 1..16
constexpr uint32_t kOrnamentTable = 69;    // ornament n at 69 + 2n
constexpr uint32_t kPatternTable = 101;
constexpr uint32_t kPatternEntrySize = 6;
constexpr uint32_t kPositionCount = 293;
constexpr uint32_t kLoopPosition = 294;
constexpr uint32_t kPositionList = 295;
constexpr uint8_t kPositionScale = 6;      // a position byte is the pattern number times 6
constexpr int kGTRSamples = 16;

// Samples: loop * 4, length * 4, then 4-byte ticks.
constexpr uint32_t kSampleHeader = 2;
constexpr uint32_t kSampleTickSize = 4;
constexpr int kSampleFieldShift = 2;
constexpr uint8_t kTickVolume = 0x0F;      // byte 0
constexpr uint8_t kTickEnvelopeOn = 0x80;  // byte 1, bits 0-4: noise shift
constexpr uint8_t kTickNoiseOff = 0x40;
constexpr uint8_t kTickToneOff = 0x20;

// Ornaments: loop, length, then signed steps.
constexpr uint32_t kOrnamentHeader = 2;

// Channel stream codes.
constexpr uint8_t kEndOfPattern = 0xFF;    // at channel A's read pointer
constexpr uint8_t kCodeLastNote = 0x5F;
constexpr uint8_t kCodeSampleBase = 0x5F;  // 0x60..0x6F: samples 1..16
constexpr uint8_t kCodeLastSample = 0x6F;
constexpr uint8_t kCodeOrnament = 0x70;
constexpr uint8_t kCodeLastOrnament = 0x7F;
constexpr uint8_t kCodeEmptyRows = 0x80;
constexpr uint8_t kCodeLastEmptyRows = 0xBF;
constexpr uint8_t kCodeEnvelope = 0xC0;
constexpr uint8_t kCodeLastEnvelope = 0xCF;
constexpr uint8_t kCodeLastRowEnd = 0xDF;  // 0xD0..0xDF: a cell without a note
constexpr uint8_t kCodeRelease = 0xE0;
constexpr uint8_t kCodeVolumeBase = 0xE0;  // 0xE1..0xEF: volumes 1..15
constexpr uint8_t kCodeLastVolume = 0xEF;
// Envelope shapes 0 and 15 mean "no change" and "off" in a cell: the codes
// for them store 9 and 7, which play the same waveforms.
constexpr uint8_t kShapeZeroStored = 9;
constexpr uint8_t kShapeFifteenStored = 7;
constexpr uint8_t kLastShapeAtStart = kCellEnvelopeOff;

TSampleTick DecodeGTRSampleTick(const TSpeccyModule& image, uint32_t offset) {
  const uint8_t b0 = image.Byte(offset);
  const uint8_t b1 = image.Byte(offset + 1);
  TSampleTick tick = EmptySampleTick;
  tick.ToneShift = static_cast<int16_t>(image.Word(offset + 2));
  tick.NoiseOn = (b1 & kTickNoiseOff) == 0;
  if (tick.NoiseOn) tick.NoiseEnvelopeShift = SignExtend5(b1);
  tick.Volume = static_cast<uint8_t>(b0 & kTickVolume);
  tick.ToneOn = (b1 & kTickToneOff) == 0;
  tick.EnvelopeOn = (b1 & kTickEnvelopeOn) != 0;
  return tick;
}

uint8_t StoredShape(uint8_t shape) {
  if (shape == 0) return kShapeZeroStored;
  if (shape == kCellEnvelopeOff) return kShapeFifteenStored;
  return shape;
}

// The samples and ornaments that decoded cells name.
struct TGTRUsed {
  std::array<bool, kGTRSamples + 1> Samples{};
  std::array<bool, kOrnamentSlots> Ornaments{};
};

// The decoding state of one pattern: per channel the stream, the empty-rows
// counter (the row loop's skip, set afresh by every cell), the current
// ornament and whether an envelope is active; the last envelope shape is
// shared by the three channels.
struct TGTRPattern {
  TPattern& Pattern;
  std::array<TRowChannel, kChannels>& Channels;
  TGTRUsed& Used;
  bool Revision10 = false;
  std::array<uint8_t, kChannels> Ornament{};
  std::array<bool, kChannels> EnvelopeActive{};
  uint8_t LastShape = kLastShapeAtStart;

  // Decodes one cell of a channel, up to its terminating code.
  void DecodeChannel(int c, int row) {
    auto [channel, in, line, cell] = ChannelRowOf(Channels, Pattern, c, row);
    uint8_t& ornament = Ornament[static_cast<size_t>(c)];
    bool& envelope = EnvelopeActive[static_cast<size_t>(c)];
    channel.Skip = 0;
    while (true) {
      const uint8_t code = in.Byte();
      if (in.Exhausted()) return;
      if (code <= kCodeLastNote) {
        cell.Note = static_cast<int8_t>(code);
        return;
      }
      if (code <= kCodeLastSample) {
        cell.Sample = static_cast<uint8_t>(code - kCodeSampleBase);
        Used.Samples[cell.Sample] = true;
      } else if (code <= kCodeLastOrnament) {
        ornament = static_cast<uint8_t>(code - kCodeOrnament);
        cell.Ornament = ornament;
        if (ornament != 0) Used.Ornaments[ornament] = true;
        if (envelope && Revision10) {
          cell.Envelope = LastShape;
        } else {
          envelope = false;
          cell.Envelope = kCellEnvelopeOff;
        }
      } else if (code <= kCodeLastEmptyRows) {
        channel.Skip = code - kCodeEmptyRows;
      } else if (code <= kCodeLastEnvelope) {
        const uint8_t shape = StoredShape(static_cast<uint8_t>(code - kCodeEnvelope));
        SetCellEnvelope(line, cell, shape, ornament, in.Byte());
        envelope = true;
        LastShape = shape;
      } else if (code <= kCodeLastRowEnd) {
        return;
      } else if (code == kCodeRelease) {
        cell.Note = kReleaseNote;
        if (!Revision10) return;
      } else if (code <= kCodeLastVolume) {
        cell.Volume = static_cast<int8_t>(code - kCodeVolumeBase);
      }
      // 0xF0..0xFF: ignored.
    }
  }
};

// Makes pattern slot `v` from its streams; false when a cell never ends.
bool DecodeGTRPattern(const TSpeccyModule& image, TModule& module, uint8_t v, TGTRUsed& used) {
  module.PatternSlot(v) = NewPattern();
  TPattern& pattern = *module.Pattern(v);
  std::array<TRowChannel, kChannels> channels;
  StartPatternChannels(channels, image, kPatternTable + kPatternEntrySize * v);
  TGTRPattern decoder{pattern, channels, used, image.Byte(kRevision) == kRevision10};
  const int32_t rows = RunPatternRows(channels, kEndOfPattern, decoder);
  if (rows == kRowsFailed) return false;
  pattern.Length = rows;
  return true;
}

void ReadGTRSamples(const TSpeccyModule& image, const TGTRUsed& used, TModule& module) {
  for (int n = 1; n <= kGTRSamples; ++n) {
    if (!used.Samples[static_cast<size_t>(n)]) continue;
    const uint16_t at = image.Word(kSampleTable + 2u * static_cast<uint32_t>(n));
    module.SampleSlot(n) =
        ReadSample(image, at + kSampleHeader, kSampleTickSize, image.Byte(at + 1u) >> kSampleFieldShift,
                   static_cast<uint8_t>(image.Byte(at) >> kSampleFieldShift), DecodeGTRSampleTick);
  }
}

void ReadGTROrnaments(const TSpeccyModule& image, const TGTRUsed& used, TModule& module) {
  for (int n = 1; n < kOrnamentSlots; ++n) {
    if (!used.Ornaments[static_cast<size_t>(n)]) continue;
    const uint16_t at = image.Word(kOrnamentTable + 2u * static_cast<uint32_t>(n));
    module.OrnamentSlot(n) = ReadOrnament(image, at + kOrnamentHeader, image.Byte(at + 1u), image.Byte(at));
  }
}

}  // namespace

bool LoadGTR(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  SetImportHeader(module, TrimmedImageText(image, kTitle, kTitleSize), image.Byte(kDelay),
                  image.Byte(kLoopPosition));
  TGTRUsed used;
  const uint8_t count = image.Byte(kPositionCount);
  for (uint32_t k = 0; k < count; ++k) {
    const auto v = static_cast<uint8_t>(image.Byte(kPositionList + k) / kPositionScale);
    if (!AppendPosition(module, v)) break;
    if (module.Pattern(v) == nullptr && !DecodeGTRPattern(image, module, v, used)) return FinishImport(module, false);
  }
  ReadGTRSamples(image, used, module);
  ReadGTROrnaments(image, used, module);
  return FinishImport(module, true);
}
