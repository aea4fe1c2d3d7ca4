// PT2 reader: header, 3-byte sample ticks, ornaments, the position list and
// the channel stream byte code, decoded pattern by pattern into the model.
// The format's own player state is not simulated: every code maps to one
// cell field, command or row value. Position bytes 85..127 have no pattern
// slot in the model: the position list ends at the first of them.
#include "importers/pt2_reader.h"

#include <array>

#include "core/image_text.h"
#include "core/options.h"
#include "importers/cell_codes.h"
#include "importers/fields.h"
#include "importers/import_module.h"
#include "importers/instruments.h"
#include "importers/row_loop.h"

namespace {

// Header.
constexpr uint32_t kDelay = 0;
constexpr uint32_t kLoopPosition = 2;
constexpr uint32_t kSampleTable = 3;      // word per sample 0..31
constexpr uint32_t kOrnamentTable = 67;   // word per ornament 0..15
constexpr uint32_t kPatternTable = 99;
constexpr uint32_t kTitle = 101;
constexpr uint32_t kTitleSize = 30;
constexpr uint32_t kPositionList = 131;
constexpr uint8_t kPositionEnd = 128;     // the first byte of 128 or more ends the list
constexpr uint32_t kPatternEntrySize = 6;

// Samples: length, loop, then 3-byte ticks.
constexpr uint32_t kSampleHeader = 2;
constexpr uint32_t kSampleTickSize = 3;
constexpr uint8_t kTickNoiseOff = 0x01;   // byte 0
constexpr uint8_t kTickToneOff = 0x02;
constexpr uint8_t kTickShiftUp = 0x04;
constexpr int kTickNoiseShift = 3;
constexpr uint8_t kTickShiftHigh = 0x0F;  // byte 1, bits 4-7: volume
constexpr int kTickVolumeShift = 4;

// Ornaments: length, loop, then signed steps.
constexpr uint32_t kOrnamentHeader = 2;
constexpr int32_t kOrnamentLengthZero = kOrnamentSteps;   // a length byte of 0

// Channel stream codes.
constexpr uint8_t kEndOfPattern = 0x00;   // at channel A's read offset
constexpr uint8_t kCodeLastNoise = 0x0B;
constexpr uint8_t kCodeSlideOff = 0x0C;
constexpr uint8_t kCodePortamento = 0x0D;
constexpr uint8_t kCodeSlide = 0x0E;
constexpr uint8_t kCodeSpeed = 0x0F;
constexpr uint8_t kCodeVolume = 0x10;
constexpr uint8_t kCodeLastVolume = 0x1F;
constexpr uint8_t kCodeSkip = 0x20;
constexpr uint8_t kCodeLastSkip = 0x5F;
constexpr uint8_t kCodeOrnament = 0x60;
constexpr uint8_t kCodeLastOrnament = 0x6F;
constexpr uint8_t kCodeRowEnd = 0x70;
constexpr uint8_t kCodeEnvelopeBase = 0x70;   // 0x71..0x7E: shapes 1..14
constexpr uint8_t kCodeLastEnvelope = 0x7E;
constexpr uint8_t kCodeEnvelopeOff = 0x7F;
constexpr uint8_t kCodeNote = 0x80;
constexpr uint8_t kCodeLastNote = 0xDF;
constexpr uint8_t kCodeRelease = 0xE0;
constexpr uint8_t kCodeSampleBase = 0xE0;     // 0xE1..0xFF: samples 1..31
constexpr uint32_t kPortamentoSkipped = 2; // the two bytes after the portamento's step

TSampleTick DecodePT2SampleTick(const TSpeccyModule& image, uint32_t offset) {
  const uint8_t b0 = image.Byte(offset);
  const uint8_t b1 = image.Byte(offset + 1);
  const uint8_t b2 = image.Byte(offset + 2);
  TSampleTick tick = EmptySampleTick;
  tick.EnvelopeOn = true;
  tick.ToneShift = SignedMagnitude12((b1 & kTickShiftHigh) * 256u + b2, (b0 & kTickShiftUp) != 0);
  tick.Volume = static_cast<uint8_t>(b1 >> kTickVolumeShift);
  tick.NoiseOn = (b0 & kTickNoiseOff) == 0;
  if (tick.NoiseOn) tick.NoiseEnvelopeShift = SignExtend5(b0 >> kTickNoiseShift);
  tick.ToneOn = (b0 & kTickToneOff) == 0;
  return tick;
}

// A length byte of 0, or above the model's 64 ticks, reads as 64.
uint32_t PT2SampleLength(uint8_t stored) {
  return stored == 0 || stored > kSampleTicks ? kSampleTicks : stored;
}

void ReadPT2Samples(const TSpeccyModule& image, TModule& module) {
  for (int i = 1; i <= kSampleSlots; ++i) {
    const uint16_t at = image.Word(kSampleTable + 2u * static_cast<uint32_t>(i));
    if (at == 0) continue;
    module.SampleSlot(i) = ReadSample(image, at + kSampleHeader, kSampleTickSize, PT2SampleLength(image.Byte(at)),
                                      image.Byte(at + 1u), DecodePT2SampleTick);
  }
}

void ReadPT2Ornaments(const TSpeccyModule& image, TModule& module) {
  for (int i = 1; i < kOrnamentSlots; ++i) {
    const uint16_t at = image.Word(kOrnamentTable + 2u * static_cast<uint32_t>(i));
    if (at == 0) continue;
    const uint8_t length = image.Byte(at);
    module.OrnamentSlot(i) = ReadOrnament(image, at + kOrnamentHeader, length == 0 ? kOrnamentLengthZero : length,
                                          image.Byte(at + 1u));
  }
}

// The decoding state of one pattern: the channels' streams, skips and
// countdowns, their current ornaments and the running noise value.
struct TPT2Pattern {
  TPattern& Pattern;
  std::array<TRowChannel, kChannels>& Channels;
  std::array<uint8_t, kChannels> Ornament{};
  uint8_t Noise = 0;

  // Decodes one channel's codes for one row, up to the code that ends it.
  void DecodeChannel(int c, int row) {
    auto [channel, in, line, cell] = ChannelRowOf(Channels, Pattern, c, row);
    uint8_t& ornament = Ornament[static_cast<size_t>(c)];
    while (true) {
      const uint8_t code = in.Byte();
      if (in.Exhausted()) return;
      if (code <= kCodeLastNoise) {
        Noise = in.Byte();
      } else if (code == kCodeSlideOff) {
        cell.Command = {kCmdSlideDown, 0, 0};
      } else if (code == kCodePortamento) {
        const int8_t step = in.SignedByte();
        in.Skip(kPortamentoSkipped);
        cell.Command = {kCmdPortamento, 1, static_cast<uint8_t>(step < 0 ? -step : step)};
      } else if (code == kCodeSlide) {
        const int8_t step = in.SignedByte();
        cell.Command = step >= 0 ? TAdditionalCommand{kCmdSlideDown, 1, static_cast<uint8_t>(step)}
                                 : TAdditionalCommand{kCmdSlideUp, 1, static_cast<uint8_t>(-step)};
      } else if (code == kCodeSpeed) {
        cell.Command.Number = kCmdSpeed;   // the delay stays as it was
        cell.Command.Parameter = in.Byte();
      } else if (code <= kCodeLastVolume) {
        cell.Volume = static_cast<int8_t>(code - kCodeVolume);
      } else if (code <= kCodeLastSkip) {
        channel.Skip = code - kCodeSkip;
      } else if (code <= kCodeLastOrnament) {
        ornament = static_cast<uint8_t>(code - kCodeOrnament);
        SetCellOrnament(cell, ornament);
      } else if (code == kCodeRowEnd) {
        return;
      } else if (code <= kCodeLastEnvelope) {
        SetCellEnvelope(line, cell, static_cast<uint8_t>(code - kCodeEnvelopeBase), ornament, in.Word());
      } else if (code == kCodeEnvelopeOff) {
        SetCellEnvelopeOff(cell, ornament);
      } else if (code <= kCodeLastNote) {
        cell.Note = static_cast<int8_t>(code - kCodeNote);
        return;
      } else if (code == kCodeRelease) {
        cell.Note = kReleaseNote;
        return;
      } else {
        cell.Sample = static_cast<uint8_t>(code - kCodeSampleBase);
      }
    }
  }

  void EndRow(int row) { Pattern.Rows[static_cast<size_t>(row)].Noise = Noise; }
};

// Makes pattern slot `p` from its streams; false when a row never ends.
bool DecodePT2Pattern(const TSpeccyModule& image, TModule& module, uint8_t p) {
  module.PatternSlot(p) = NewPattern();
  TPattern& pattern = *module.Pattern(p);
  std::array<TRowChannel, kChannels> channels;
  StartPatternChannels(channels, image, image.Word(kPatternTable) + kPatternEntrySize * p);
  TPT2Pattern decoder{pattern, channels};
  const int32_t rows = RunPatternRows(channels, kEndOfPattern, decoder);
  if (rows == kRowsFailed) return false;
  pattern.Length = rows;
  return true;
}

}  // namespace

bool LoadPT2(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  SetImportHeader(module, TrimmedImageText(image, kTitle, kTitleSize), image.Byte(kDelay),
                  image.Byte(kLoopPosition));
  if (Options.DetectFeaturesLevel) module.FeaturesLevel = 0;
  if (Options.DetectOwnHeader) module.OwnHeader = false;
  ReadPT2Ornaments(image, module);
  ReadPT2Samples(image, module);
  for (uint32_t k = 0; k < kMaxPositions; ++k) {
    const uint8_t p = image.Byte(kPositionList + k);
    if (p >= kPositionEnd || !AppendPosition(module, p)) break;
    if (module.Pattern(p) == nullptr && !DecodePT2Pattern(image, module, p)) return FinishImport(module, false);
  }
  return FinishImport(module, true);
}
