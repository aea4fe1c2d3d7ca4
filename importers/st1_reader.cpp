// ST1 to STC: checks the editor image, encodes each played pattern's
// channels as STC streams (identical ones kept once), and writes the STC
// image into a bounded sink before copying it over the input.
#include "importers/st1_reader.h"

#include <algorithm>
#include <optional>

#include "importers/byte_sink.h"
#include "importers/editor_layout.h"
#include "importers/empty_row_skip.h"
#include "importers/fields.h"
#include "importers/row_loop.h"
#include "importers/stc_format.h"
#include "importers/stc_reader.h"

namespace {

// The ST1 image.
using namespace editor;   // samples, positions (numbers 1..65), ornaments, delay
constexpr uint32_t kRowsPerPattern = 3008;
constexpr uint32_t kPatterns = 3009;
constexpr uint32_t kPatternSize = 576;       // 64 rows of three 3-byte cells
constexpr uint32_t kRowSize = 9;
constexpr uint32_t kCellSize = 3;
constexpr int32_t kMaxStoredPatterns = 64;
constexpr int32_t kMaxRows = 64;
constexpr int kPatternNumbers = 65;          // numbers 1..65 name patterns 0..64

// Cell fields.
constexpr int kLetterShift = 4;
constexpr uint8_t kFirstReleaseLetter = 8;
constexpr int kSampleShift = 4;
constexpr uint8_t kEffectMask = 0x0F;
constexpr uint8_t kEffectOrnamentOff = 1;
constexpr uint8_t kFirstEnvelopeEffect = 7;
constexpr uint8_t kLastEnvelopeEffect = 14;
constexpr uint8_t kEffectOrnament = 15;
constexpr uint8_t kOrnamentMask = 0x0F;

// Sample tick fields.
constexpr uint8_t kNoiseMaskBits = 0xDF;     // all but the unused bit 5
constexpr uint16_t kToneHigh = 0x0F00;
constexpr uint16_t kToneSign = 0x1000;       // 1: positive
constexpr int kToneSignToBit5 = 7;

constexpr int32_t kUnset = -1;

struct TSt1Usage {
  std::array<bool, kSampleCount + 1> Samples{};   // [1..15]
  std::array<bool, kOrnamentCount> Ornaments{};
};

// Which patterns the position table plays, and where each is stored.
struct TSt1Patterns {
  std::array<bool, kPatternNumbers> Played{};
  std::array<int32_t, kPatternNumbers> Stored{};
  int32_t PlayedCount = 0;
};

// Every entry of the table must name a pattern; the patterns that the
// table names up to the highest played one are stored densely in number
// order, and there must be no more of them than the file stores.
std::optional<TSt1Patterns> FindSt1Patterns(const TSpeccyModule& image, int32_t stored) {
  TSt1Patterns out;
  std::array<bool, kPatternNumbers> referenced{};
  const int32_t lastPlayed = image.Byte(kLastPosition);
  int32_t highestPlayed = 0;
  for (int32_t i = 0; i < kPositionCount; ++i) {
    const int32_t number = image.Byte(kPositions + kPositionEntrySize * static_cast<uint32_t>(i));
    if (number < 1 || number > kPatternNumbers) return std::nullopt;
    const auto p = static_cast<size_t>(number - 1);
    referenced[p] = true;
    if (i <= lastPlayed) {
      out.Played[p] = true;
      highestPlayed = std::max(highestPlayed, number - 1);
    }
  }
  int32_t count = 0;
  for (int32_t p = 0; p <= highestPlayed; ++p) {
    if (referenced[static_cast<size_t>(p)]) out.Stored[static_cast<size_t>(p)] = count++;
    if (out.Played[static_cast<size_t>(p)]) ++out.PlayedCount;
  }
  if (count > stored) return std::nullopt;
  return out;
}

// One channel of one stored pattern as an STC stream. Rows without a note
// letter add only their length: a skip code covers them.
class TSt1Stream {
 public:
  TSt1Stream(const TSpeccyModule& image, int32_t stored, int32_t rows, int c, TSt1Usage& usage)
      : image_(image),
        first_(kPatterns + kPatternSize * static_cast<uint32_t>(stored) + kCellSize * static_cast<uint32_t>(c)),
        rows_(rows),
        usage_(usage) {}

  // Nothing when a note has no pitch (a sharp B or E).
  std::optional<TBlock> Encode() {
    for (int32_t r = 0; r < rows_; ++r) {
      const uint32_t cell = Cell(r);
      if (Letter(r) == 0) {
        r += CountEmptyRows(r);
        stream_.push_back(stc::kRest);
        continue;
      }
      CountEmptyRows(r);
      EncodeSample(static_cast<uint8_t>(image_.Byte(cell + 1) >> kSampleShift));
      EncodeEffect(image_.Byte(cell + 1) & kEffectMask, image_.Byte(cell + 2));
      if (!EncodeNote(image_.Byte(cell))) return std::nullopt;
      r += skip_.Skip;
    }
    stream_.push_back(stc::kPatternEnd);
    return stream_;
  }

 private:
  uint32_t Cell(int32_t row) const { return first_ + kRowSize * static_cast<uint32_t>(row); }
  uint8_t Letter(int32_t row) const { return static_cast<uint8_t>(image_.Byte(Cell(row)) >> kLetterShift); }

  // The rows without a letter after `row`; a skip code when the count changes.
  int32_t CountEmptyRows(int32_t row) {
    return ::CountEmptyRows(skip_, stream_, row, rows_, [this](int32_t r) { return Letter(r) == 0; });
  }

  void EncodeSample(uint8_t sample) {
    if (sample == 0 || sample == lastSample_) return;
    lastSample_ = sample;
    usage_.Samples[sample] = true;
    stream_.push_back(static_cast<uint8_t>(stc::kFirstSample + sample));
  }

  void EncodeEffect(uint8_t effect, uint8_t parameter) {
    if (effect >= kFirstEnvelopeEffect && effect <= kLastEnvelopeEffect) {
      if (effect == lastShape_ && parameter == lastPeriod_) return;
      lastOrnament_ = kUnset;
      lastShape_ = effect;
      lastPeriod_ = parameter;
      stream_.push_back(static_cast<uint8_t>(stc::kEnvelopeBase + effect));
      stream_.push_back(parameter);
    } else if (effect == kEffectOrnamentOff || effect == kEffectOrnament) {
      const int32_t ornament = effect == kEffectOrnament ? parameter & kOrnamentMask : 0;
      usage_.Ornaments[static_cast<size_t>(ornament)] = true;
      if (ornament == lastOrnament_) return;
      lastShape_ = kUnset;
      lastPeriod_ = kUnset;
      lastOrnament_ = ornament;
      stream_.push_back(effect == kEffectOrnament ? static_cast<uint8_t>(stc::kFirstOrnament + ornament)
                                                  : stc::kEnvelopeOff);
    }
  }

  bool EncodeNote(uint8_t cell) {
    if ((cell >> kLetterShift) >= kFirstReleaseLetter) {
      stream_.push_back(stc::kRelease);
      return true;
    }
    int8_t note = 0;
    if (!LetterNote(cell, note)) return false;
    stream_.push_back(static_cast<uint8_t>(note));
    return true;
  }

  const TSpeccyModule& image_;
  uint32_t first_;
  int32_t rows_;
  TSt1Usage& usage_;
  TBlock stream_;
  TEmptyRowSkip skip_{kUnset, stc::kSkipBase};
  int32_t lastSample_ = kUnset;
  int32_t lastOrnament_ = kUnset;
  int32_t lastShape_ = kUnset;
  int32_t lastPeriod_ = kUnset;
};

void PutSampleRecord(TByteSink& sink, const TSpeccyModule& image, int sample) {
  const uint32_t record = kSamples + kSampleSize * static_cast<uint32_t>(sample - 1);
  sink.Put(static_cast<uint8_t>(sample));
  for (uint32_t j = 0; j < static_cast<uint32_t>(kSampleTickCount); ++j) {
    const uint8_t volume = image.Byte(record + kSampleVolumes + j);
    const uint8_t noise = image.Byte(record + kSampleNoise + j);
    const uint16_t tone = image.Word(record + kSampleTones + 2 * j);
    sink.Put(static_cast<uint8_t>((volume & stc::kTickVolume) | ((tone & kToneHigh) >> 4)));
    sink.Put(static_cast<uint8_t>((noise & kNoiseMaskBits) | ((tone & kToneSign) >> kToneSignToBit5)));
    sink.Put(static_cast<uint8_t>(tone & 0xFF));
  }
  sink.Put(image.Byte(record + kSampleRepeat));
  sink.Put(image.Byte(record + kSampleRepeatLength));
}

void PutBytes(TByteSink& sink, const TSpeccyModule& image, uint32_t from, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) sink.Put(image.Byte(from + i));
}

void PutHeader(TByteSink& sink, const TSpeccyModule& image) {
  sink.Put(image.Byte(kDelay));
  for (uint32_t field = stc::kPositionList; field < stc::kIdentifier; field += 2) sink.PutWord(0);
  for (char c : stc::kCompilerId) sink.Put(static_cast<uint8_t>(c));
  sink.PutWord(0);   // the size, filled in last
}

}  // namespace

bool ConvertST1ToSTC(TSpeccyModule& image, int32_t length) {
  const int32_t body = length - static_cast<int32_t>(kPatterns);
  if (body <= 0 || body % static_cast<int32_t>(kPatternSize) != 0) return false;
  const int32_t stored = body / static_cast<int32_t>(kPatternSize);
  const int32_t rows = image.Byte(kRowsPerPattern);
  if (stored > kMaxStoredPatterns || rows < 1 || rows > kMaxRows) return false;
  const auto patterns = FindSt1Patterns(image, stored);
  if (!patterns) return false;

  // The streams first: they tell which samples and ornaments are used.
  TSt1Usage usage;
  usage.Ornaments[0] = true;
  TUniqueBlocks streams;
  std::array<std::array<uint32_t, kChannels>, kPatternNumbers> offsets{};
  for (int32_t p = 0; p < kPatternNumbers; ++p) {
    if (!patterns->Played[static_cast<size_t>(p)]) continue;
    for (int c = 0; c < kChannels; ++c) {
      const auto stream = TSt1Stream(image, patterns->Stored[static_cast<size_t>(p)], rows, c, usage).Encode();
      if (!stream) return false;
      offsets[static_cast<size_t>(p)][static_cast<size_t>(c)] = streams.AddUniqueBlock(*stream);
    }
  }

  TByteSink sink;
  PutHeader(sink, image);
  for (int i = 1; i <= kSampleCount; ++i) {
    if (usage.Samples[static_cast<size_t>(i)]) PutSampleRecord(sink, image, i);
  }
  sink.PatchWord(stc::kPositionList, static_cast<uint16_t>(sink.Size()));
  sink.Put(image.Byte(kLastPosition));
  PutBytes(sink, image, kPositions, 2 * (image.Byte(kLastPosition) + 1u));
  sink.PatchWord(stc::kOrnamentRecords, static_cast<uint16_t>(sink.Size()));
  for (int i = 0; i < kOrnamentCount; ++i) {
    if (!usage.Ornaments[static_cast<size_t>(i)]) continue;
    sink.Put(static_cast<uint8_t>(i));
    PutBytes(sink, image, kOrnaments + kOrnamentSize * static_cast<uint32_t>(i), kOrnamentSize);
  }
  const uint32_t table = sink.Size();
  sink.PatchWord(stc::kPatternTable, static_cast<uint16_t>(table));
  const uint32_t streamArea = table + stc::kPatternEntrySize * static_cast<uint32_t>(patterns->PlayedCount) + 1;
  for (int32_t p = 0; p < kPatternNumbers; ++p) {
    if (!patterns->Played[static_cast<size_t>(p)]) continue;
    // Numbered as the positions name it, so that each finds its own streams.
    sink.Put(static_cast<uint8_t>(p + 1));
    for (uint32_t offset : offsets[static_cast<size_t>(p)]) sink.PutWord(static_cast<uint16_t>(streamArea + offset));
  }
  sink.Put(stc::kPatternEnd);
  sink.Append(streams.Bytes());
  sink.PatchWord(stc::kSizeField, static_cast<uint16_t>(sink.Size()));
  if (sink.Overflowed()) return false;
  sink.CopyTo(image);
  return true;
}

bool LoadST1(TSpeccyModule& image, int32_t length, const std::string& title, const std::string& author,
             TModule& module) {
  if (!ConvertST1ToSTC(image, length)) return false;
  const bool loaded = LoadSTC(image, length, module);
  module.Title = title;
  module.Author = author;
  return loaded;
}
