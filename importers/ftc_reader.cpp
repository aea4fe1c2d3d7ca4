// FTC header, position list, samples and the final numbering of ornaments.
// Cells hold provisional ornament numbers + 1 while the patterns are
// decoded; once every ornament in use is known, an ornament that unrolls to
// a single 0 step gives up its number (cells naming it get ornament 0 and
// switch the envelope off when they did not set it), and the numbers close
// up into the model's ornaments 1..15.
#include "importers/ftc_reader.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/image_text.h"
#include "importers/combinations.h"
#include "importers/fields.h"
#include "importers/ftc_ornament.h"
#include "importers/ftc_patterns.h"
#include "importers/import_module.h"
#include "importers/title_author.h"

namespace {

// Header layout.
constexpr uint32_t kNameOffset = 8;
constexpr uint32_t kNameWidth = 42;
constexpr uint32_t kNoteTableByte = 50;
constexpr uint32_t kVersionByte = 67;    // '0', then the version digit
constexpr uint32_t kDelayByte = 69;
constexpr uint32_t kLoopByte = 70;
constexpr uint32_t kPatternTablePointer = 75;
constexpr uint32_t kSampleTable = 82;
constexpr uint32_t kOrnamentTable = 146;
constexpr uint32_t kPositionList = 212;
constexpr uint8_t kEndOfPositions = 0xFF;

constexpr int32_t kSecondTableVersion = 7;
constexpr uint8_t kSecondTableMark = 2;

// Sample record: loop at +1, last tick index at +2, five bytes per tick from +3.
constexpr uint32_t kSampleLoopByte = 1;
constexpr uint32_t kSampleLastByte = 2;
constexpr uint32_t kFirstTick = 3;
constexpr uint32_t kTickSize = 5;
constexpr uint8_t kNoiseOff = 0x40;           // b0
constexpr uint8_t kNoiseAccumulate = 0x80;    // b0
constexpr uint8_t kToneHighMask = 0x0F;       // b2
constexpr uint8_t kToneOff = 0x40;            // b2
constexpr uint8_t kToneAccumulate = 0x80;     // b2
constexpr uint8_t kVolumeMask = 0x0F;         // b3
constexpr uint8_t kSlideDown = 0x10;          // b3
constexpr uint8_t kSlide = 0x20;              // b3
constexpr uint8_t kEnvelopeOn = 0x40;         // b3
constexpr uint8_t kEnvelopeAccumulate = 0x80; // b3
constexpr int kToneShiftBits = 12;

constexpr uint8_t kEnvelopeOff = 15;

int32_t VersionOf(const TSpeccyModule& image) {
  const uint8_t zero = image.Byte(kVersionByte);
  const uint8_t digit = image.Byte(kVersionByte + 1);
  return zero == '0' && digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

void ReadHeader(const TSpeccyModule& image, int32_t version, TModule& module) {
  const TTitleAuthor name = SplitTitleAuthor(TrimText(ImageText(image, kNameOffset, kNameWidth)));
  module.Title = name.Title;
  module.Author = name.Author;
  const bool secondTable = version >= kSecondTableVersion && image.Byte(kNoteTableByte) == kSecondTableMark;
  module.NoteTable = secondTable ? 2 : 1;
  module.InitialDelay = image.Byte(kDelayByte);
}

// Decodes every pattern the position list names; false when one fails.
bool ReadPositions(const TFTCSong& song, TFTCNumbering& numbering, TModule& module) {
  TCombinationTable<TPatternTransposition> pairs;
  for (uint32_t k = 0; k < kMaxPositions; ++k) {
    const uint32_t at = kPositionList + 2 * k;
    if (song.Image.Byte(at) == kEndOfPositions) break;
    const TPatternTransposition pair{song.Image.Byte(at), song.Image.SignedByte(at + 1)};
    const auto found = pairs.FindOrAdd(pair);
    if (!AppendPosition(module, found.Number)) break;
    if (!found.New) continue;
    module.PatternSlot(found.Number) = NewPattern();
    if (!DecodeFTCPattern(song, pair.Pattern, pair.Transposition, numbering, *module.Pattern(found.Number))) {
      return false;
    }
  }
  return true;
}

// The provisional number of the first ornament in use that does nothing.
std::optional<uint8_t> EmptyOrnament(const TSpeccyModule& image, const TFTCNumbering& numbering) {
  for (int i = 0; i < kFTCOrnaments; ++i) {
    const uint8_t number = numbering.Ornaments.Given(i);
    if (number == 0) continue;
    if (IsEmptyFTCOrnament(UnrollFTCOrnament(image, image.Word(kOrnamentTable + 2u * i)))) return number;
  }
  return std::nullopt;
}

// A cell's ornament field (provisional number + 1, 1 for none, 0 for no
// change) as a model ornament number.
void RenumberCell(TChannelLine& cell, std::optional<uint8_t> empty, bool dropLast) {
  uint8_t& field = cell.Ornament;
  if (empty) {
    if (field > *empty + 1) {
      --field;
    } else if (field == *empty + 1) {
      field = 1;
      if (cell.Envelope == 0) cell.Envelope = kEnvelopeOff;
    }
  } else if (dropLast && field == kFTCProvisionalOrnaments + 1) {
    field = 1;
  }
  if (field != 0) --field;
}

// Gives each ornament in use its final number (0: not made) and renumbers
// the cells.
void RenumberOrnaments(const TSpeccyModule& image, TFTCNumbering& numbering, TModule& module) {
  const std::optional<uint8_t> empty = EmptyOrnament(image, numbering);
  const bool dropLast = !empty && numbering.Ornaments.Count() == kFTCProvisionalOrnaments;
  for (int i = 0; i < kFTCOrnaments; ++i) {
    const uint8_t number = numbering.Ornaments.Given(i);
    if (number == 0) continue;
    if (empty && number == *empty) {
      numbering.Ornaments.Forget(i);
    } else if (empty && number > *empty) {
      numbering.Ornaments.Renumber(i, static_cast<uint8_t>(number - 1));
    } else if (dropLast && number == kFTCProvisionalOrnaments) {
      numbering.Ornaments.Forget(i);
    }
  }
  for (int p = 0; p <= kMaxPattern; ++p) {
    const PPattern pattern = module.Pattern(p);
    if (pattern == nullptr) continue;
    for (TPatternRow& row : pattern->Rows) {
      for (TChannelLine& cell : row.Channel) RenumberCell(cell, empty, dropLast);
    }
  }
}

TSampleTick ReadSampleTick(const TSpeccyModule& image, uint32_t at) {
  const uint8_t b0 = image.Byte(at);
  const uint8_t b1 = image.Byte(at + 1);
  const uint8_t b2 = image.Byte(at + 2);
  const uint8_t b3 = image.Byte(at + 3);
  TSampleTick tick = EmptySampleTick;
  tick.NoiseOn = (b0 & kNoiseOff) == 0;
  if (tick.NoiseOn) {
    tick.NoiseEnvelopeShift = SignExtend5(b0);
    tick.NoiseEnvelopeAccumulate = (b0 & kNoiseAccumulate) != 0;
  }
  tick.ToneShift = static_cast<int16_t>(SignExtend(b1 | static_cast<uint32_t>(b2 & kToneHighMask) << 8, kToneShiftBits));
  tick.ToneAccumulate = (b2 & kToneAccumulate) != 0;
  tick.ToneOn = (b2 & kToneOff) == 0;
  if ((b3 & kSlide) != 0) {
    tick.VolumeSlide = true;
    tick.VolumeSlideUp = (b3 & kSlideDown) == 0;
  }
  tick.Volume = b3 & kVolumeMask;
  tick.EnvelopeOn = (b3 & kEnvelopeOn) != 0;
  if (!tick.NoiseOn && tick.EnvelopeOn) {
    tick.NoiseEnvelopeAccumulate = (b3 & kEnvelopeAccumulate) != 0;
    // Stored negated; negating -128 in 8 bits gives -128 again.
    tick.NoiseEnvelopeShift = WrapS8(-image.SignedByte(at + 4));
  }
  return tick;
}

std::unique_ptr<TSample> ReadSample(const TSpeccyModule& image, uint16_t pointer) {
  auto sample = std::make_unique<TSample>();
  const int32_t length = std::min(image.Byte(pointer + kSampleLastByte) + 1, kSampleTicks);
  sample->Length = static_cast<uint8_t>(length);
  sample->Loop = static_cast<uint8_t>(std::min<int32_t>(image.Byte(pointer + kSampleLoopByte), length - 1));
  for (int32_t t = 0; t < length; ++t) {
    sample->Ticks[static_cast<size_t>(t)] = ReadSampleTick(image, pointer + kFirstTick + kTickSize * static_cast<uint32_t>(t));
  }
  return sample;
}

void ReadSamples(const TSpeccyModule& image, const TFTCNumbering& numbering, TModule& module) {
  for (int i = 0; i < kFTCSamples; ++i) {
    const uint8_t number = numbering.Samples.Given(i);
    if (number != 0) module.SampleSlot(number) = ReadSample(image, image.Word(kSampleTable + 2u * i));
  }
}

void MakeOrnaments(const TSpeccyModule& image, const TFTCNumbering& numbering, TModule& module) {
  for (int i = 0; i < kFTCOrnaments; ++i) {
    const uint8_t number = numbering.Ornaments.Given(i);
    if (number == 0) continue;
    const TFTCOrnament unrolled = UnrollFTCOrnament(image, image.Word(kOrnamentTable + 2u * i));
    module.OrnamentSlot(number) = std::make_unique<TOrnament>(FTCModuleOrnament(unrolled));
  }
}

}  // namespace

bool LoadFTC(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  const TFTCSong song{image, image.Word(kPatternTablePointer), VersionOf(image)};
  ReadHeader(image, song.Version, module);
  module.Positions = TPosition{};
  TFTCNumbering numbering;
  if (!ReadPositions(song, numbering, module)) return FinishImport(module, false);
  // A loop byte at or past the end names the last position; a song without
  // positions has no loop to point at, and keeps 0.
  const int32_t count = module.Positions.Length;
  module.Positions.Loop = count == 0 ? 0 : std::min<int32_t>(image.Byte(kLoopByte), count - 1);
  RenumberOrnaments(image, numbering, module);
  ReadSamples(image, numbering, module);
  MakeOrnaments(image, numbering, module);
  return FinishImport(module, true);
}
