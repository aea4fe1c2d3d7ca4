// PT1 reader: header, position list, the channel stream byte code, and the
// samples (16, of 3-byte ticks) and ornaments the decoded cells use.
// A PT1 ornament has no length or loop of its own: it runs in step with the
// sample it is played with, so each ornament takes the length and loop of
// its companion, the first sample (above 0) a channel played with it, or
// 32 steps and loop 0 when it never met one. The current sample and
// ornament of each channel carry from one pattern to the next in decoding
// order. Position bytes above 84 have no pattern slot in the model: the
// position list ends at the first of them. A sample longer than the model's
// 64 ticks is cut to 64.
#include "importers/pt1_reader.h"

#include <algorithm>
#include <array>

#include "core/image_text.h"
#include "importers/cell_codes.h"
#include "importers/companion_samples.h"
#include "importers/fields.h"
#include "importers/import_module.h"
#include "importers/instruments.h"
#include "importers/row_loop.h"

namespace {

// Header.
constexpr uint32_t kDelay = 0;
constexpr uint32_t kPositionCount = 1;
constexpr uint32_t kLoopPosition = 2;
constexpr uint32_t kSampleTable = 3;      // word per sample 1..16
constexpr uint32_t kOrnamentTable = 35;   // word per ornament 0..15
constexpr uint32_t kPatternTable = 67;
constexpr uint32_t kTitle = 69;
constexpr uint32_t kTitleSize = 30;
constexpr uint32_t kPositionList = 99;
constexpr uint32_t kPatternEntrySize = 6;
constexpr int kPT1Samples = 16;

// Samples: length, loop, then 3-byte ticks.
constexpr uint32_t kSampleHeader = 2;
constexpr uint32_t kSampleTickSize = 3;
constexpr uint8_t kTickVolume = 0x0F;     // byte 0, bits 4-7: tone shift bits 8-11
constexpr int kTickShiftHighShift = 4;
constexpr uint8_t kTickNoiseOff = 0x80;   // byte 1, bits 0-4: noise shift
constexpr uint8_t kTickToneOff = 0x40;
constexpr uint8_t kTickShiftUp = 0x20;

// Ornaments without a companion sample.
constexpr int32_t kLoneOrnamentLength = 32;
constexpr int32_t kLoneOrnamentLoop = 0;

// Channel stream codes.
constexpr uint8_t kEndOfPattern = 0xFF;   // at channel A's read offset
constexpr uint8_t kCodeLastNote = 0x5F;
constexpr uint8_t kCodeSampleBase = 0x5F; // 0x60..0x6F: samples 1..16
constexpr uint8_t kCodeLastSample = 0x6F;
constexpr uint8_t kCodeOrnament = 0x70;
constexpr uint8_t kCodeLastOrnament = 0x7F;
constexpr uint8_t kCodeRelease = 0x80;
constexpr uint8_t kCodeEnvelopeOff = 0x81;
constexpr uint8_t kCodeEnvelopeBase = 0x81;   // 0x82..0x8F: shapes 1..14
constexpr uint8_t kCodeLastEnvelope = 0x8F;
constexpr uint8_t kCodeRowEnd = 0x90;
constexpr uint8_t kCodeSpeed = 0x91;
constexpr uint8_t kCodeLastSpeed = 0xA0;
constexpr uint8_t kCodeVolume = 0xA1;
constexpr uint8_t kCodeLastVolume = 0xB0;
constexpr uint8_t kCodeSkip = 0xB1;
constexpr int8_t kLowestCodedVolume = 1;   // the code for volume 0 plays 1

TSampleTick DecodePT1SampleTick(const TSpeccyModule& image, uint32_t offset) {
  const uint8_t b0 = image.Byte(offset);
  const uint8_t b1 = image.Byte(offset + 1);
  const uint8_t b2 = image.Byte(offset + 2);
  TSampleTick tick = EmptySampleTick;
  tick.ToneShift = SignedMagnitude12((b0 >> kTickShiftHighShift) * 256u + b2, (b1 & kTickShiftUp) != 0);
  tick.Volume = static_cast<uint8_t>(b0 & kTickVolume);
  tick.NoiseOn = (b1 & kTickNoiseOff) == 0;
  if (tick.NoiseOn) tick.NoiseEnvelopeShift = SignExtend5(b1);
  tick.ToneOn = (b1 & kTickToneOff) == 0;
  tick.EnvelopeOn = true;
  return tick;
}

uint16_t SampleOffset(const TSpeccyModule& image, int sample) {
  return image.Word(kSampleTable + 2u * static_cast<uint32_t>(sample - 1));
}

// What the decoding of all patterns shares: each channel's current sample
// and ornament, the samples and ornaments used, and each ornament's
// companion sample.
struct TPT1Song {
  std::array<uint8_t, kChannels> Sample{};
  std::array<uint8_t, kChannels> Ornament{};
  std::array<bool, kPT1Samples + 1> SampleUsed{};
  std::array<bool, kOrnamentSlots> OrnamentUsed{};
  TCompanionSamples Companions;
};

struct TPT1Pattern {
  TPattern& Pattern;
  std::array<TRowChannel, kChannels>& Channels;
  TPT1Song& Song;

  // Decodes one channel's codes for one row, up to the code that ends it.
  void DecodeChannel(int c, int row) {
    auto [channel, in, line, cell] = ChannelRowOf(Channels, Pattern, c, row);
    uint8_t& sample = Song.Sample[static_cast<size_t>(c)];
    uint8_t& ornament = Song.Ornament[static_cast<size_t>(c)];
    while (true) {
      const uint8_t code = in.Byte();
      if (in.Exhausted()) return;
      if (code <= kCodeLastNote) {
        cell.Note = static_cast<int8_t>(code);
        break;
      }
      if (code <= kCodeLastSample) {
        sample = static_cast<uint8_t>(code - kCodeSampleBase);
        Song.SampleUsed[sample] = true;
        cell.Sample = sample;
      } else if (code <= kCodeLastOrnament) {
        ornament = static_cast<uint8_t>(code - kCodeOrnament);
        if (ornament != 0) Song.OrnamentUsed[ornament] = true;
        SetCellOrnament(cell, ornament);
      } else if (code == kCodeRelease) {
        cell.Note = kReleaseNote;
        break;
      } else if (code == kCodeEnvelopeOff) {
        SetCellEnvelopeOff(cell, ornament);
      } else if (code <= kCodeLastEnvelope) {
        SetCellEnvelope(line, cell, static_cast<uint8_t>(code - kCodeEnvelopeBase), ornament, in.Word());
      } else if (code == kCodeRowEnd) {
        break;
      } else if (code <= kCodeLastSpeed) {
        cell.Command.Number = kCmdSpeed;
        cell.Command.Parameter = static_cast<uint8_t>(code - kCodeSpeed);
      } else if (code <= kCodeLastVolume) {
        cell.Volume = std::max(kLowestCodedVolume, static_cast<int8_t>(code - kCodeVolume));
      } else {
        channel.Skip = code - kCodeSkip;
      }
    }
    // A row played before the channel chose a sample (0) leaves the
    // ornament to the first sample after it.
    Song.Companions.Note(ornament, sample);
  }
};

// Makes pattern slot `p` from its streams; false when a row never ends.
bool DecodePT1Pattern(const TSpeccyModule& image, TModule& module, uint8_t p, TPT1Song& song) {
  module.PatternSlot(p) = NewPattern();
  TPattern& pattern = *module.Pattern(p);
  std::array<TRowChannel, kChannels> channels;
  StartPatternChannels(channels, image, image.Word(kPatternTable) + kPatternEntrySize * p);
  TPT1Pattern decoder{pattern, channels, song};
  const int32_t rows = RunPatternRows(channels, kEndOfPattern, decoder);
  if (rows == kRowsFailed) return false;
  pattern.Length = rows;
  return true;
}

void ReadPT1Samples(const TSpeccyModule& image, const TPT1Song& song, TModule& module) {
  for (int i = 1; i <= kPT1Samples; ++i) {
    if (!song.SampleUsed[static_cast<size_t>(i)]) continue;
    const uint16_t at = SampleOffset(image, i);
    module.SampleSlot(i) = ReadSample(image, at + kSampleHeader, kSampleTickSize, image.Byte(at),
                                      image.Byte(at + 1u), DecodePT1SampleTick);
  }
}

void ReadPT1Ornaments(const TSpeccyModule& image, const TPT1Song& song, TModule& module) {
  for (int i = 1; i < kOrnamentSlots; ++i) {
    if (!song.OrnamentUsed[static_cast<size_t>(i)]) continue;
    int32_t length = kLoneOrnamentLength;
    int32_t loop = kLoneOrnamentLoop;
    if (const int32_t companion = song.Companions.Of(i); companion != TCompanionSamples::kNone) {
      const uint16_t sample = SampleOffset(image, companion);
      length = image.Byte(sample);
      loop = image.Byte(sample + 1u);
    }
    const uint16_t at = image.Word(kOrnamentTable + 2u * static_cast<uint32_t>(i));
    module.OrnamentSlot(i) = ReadOrnament(image, at, length, loop);
  }
}

}  // namespace

bool LoadPT1(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  SetImportHeader(module, TrimmedImageText(image, kTitle, kTitleSize), image.Byte(kDelay),
                  image.Byte(kLoopPosition));
  TPT1Song song;
  const uint8_t count = image.Byte(kPositionCount);
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t p = image.Byte(kPositionList + k);
    if (!AppendPosition(module, p)) break;
    if (module.Pattern(p) == nullptr && !DecodePT1Pattern(image, module, p, song)) return FinishImport(module, false);
  }
  ReadPT1Samples(image, song, module);
  ReadPT1Ornaments(image, song, module);
  return FinishImport(module, true);
}
