// ST3 to STC: repacks header, samples, positions, ornaments and pattern
// table into a bounded sink and copies the streams, moving their offsets.
// Every table, sample and ornament read is checked against the file's
// length first (offsets below the file's start included).
#include "importers/st3_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/image_text.h"
#include "importers/byte_sink.h"
#include "importers/stc_format.h"
#include "importers/stc_reader.h"

namespace {

// The ST3 image.
constexpr uint32_t kDelay = 0;
constexpr uint32_t kPositionList = 1;    // word: count, then (transposition, pattern * 6)
constexpr uint32_t kSampleTable = 3;     // word: count, then sample addresses
constexpr uint32_t kOrnamentTable = 5;   // word: count, then ornament addresses
constexpr uint32_t kPatternTable = 7;    // word: three stream offsets per pattern
constexpr int32_t kFirstSample = 9;
constexpr std::string_view kCompilation = "KSA SOFTWARE COMPILATION OF ";
constexpr int32_t kBlockSize = 55;
constexpr uint32_t kBlockName = kFirstSample + kCompilation.size();
constexpr uint32_t kBlockNameSize = kBlockSize - kCompilation.size();
constexpr int32_t kSampleSize = 130;     // repeat start, repeat end, 32 ticks of 4 bytes
constexpr uint32_t kSampleTicks = 2;
constexpr uint32_t kTickSize = 4;        // tone shift word, u, v
constexpr int32_t kTicks = 32;
constexpr int32_t kOrnamentSize = 32;
constexpr int32_t kPatternEntrySize = 6;
constexpr int32_t kTableSlack = 3;       // a table must start this far before the file's end

// Tick bytes.
constexpr uint8_t kUVolume = 0x0F;
constexpr uint8_t kUToneOff = 0x10;
constexpr uint8_t kUNoiseOff = 0x80;
constexpr uint8_t kVNoise = 0x1F;
constexpr int kToneOffToStc = 2;         // bit 4 -> bit 6

class TSt3Converter {
 public:
  TSt3Converter(const TSpeccyModule& image, int32_t length) : in_(image), length_(length) {}

  bool Convert() {
    out_.Put(in_.Byte(kDelay));
    for (uint32_t field = stc::kPositionList; field < stc::kIdentifier; field += 2) out_.PutWord(0);
    for (char c : stc::kCompilerId) out_.Put(static_cast<uint8_t>(c));
    out_.PutWord(0);   // the size, filled in last
    if (!FindLayout() || !PutSamples() || !PutPositions() || !PutOrnaments() || !PutPatternTable() ||
        !PutStreams()) {
      return false;
    }
    out_.PatchWord(stc::kSizeField, static_cast<uint16_t>(out_.Size()));
    return !out_.Overflowed();
  }
  const TByteSink& Result() const { return out_; }

 private:
  int32_t Word(int32_t at) const { return in_.Word(static_cast<uint32_t>(at)); }
  int32_t Byte(int32_t at) const { return in_.Byte(static_cast<uint32_t>(at)); }
  // A table of `count` entries of two bytes after a count byte at `at`
  // lies in the file.
  bool TableFits(int32_t at, int32_t count) const {
    return at < length_ - kTableSlack && at + 1 + 2 * count <= length_;
  }
  // An address as a file offset; false when it lies before the file.
  bool FileOffset(int32_t address, int32_t size, int32_t& offset) const {
    offset = address - d_;
    return offset >= 0 && offset + size <= length_;
  }

  // The samples fill the space from 9 (or 64 behind the compilation block)
  // to the position list.
  bool FindLayout() {
    const int32_t area = Word(kPositionList) - kFirstSample;
    if (area <= 0) return false;
    firstSample_ = kFirstSample;
    if (area % kSampleSize != 0) {
      if (area < kBlockSize || (area - kBlockSize) % kSampleSize != 0) return false;
      firstSample_ += kBlockSize;
    }
    return true;
  }

  bool PutSamples() {
    const int32_t table = Word(kSampleTable);
    const int32_t count = Byte(table);
    if (!TableFits(table, count)) return false;
    d_ = Word(table + 1) - firstSample_;
    if (d_ < 0 || length_ + d_ > static_cast<int32_t>(kImageSize)) return false;
    for (int32_t i = 0; i < count; ++i) {
      int32_t sample = 0;
      if (!FileOffset(Word(table + 1 + 2 * i), kSampleSize, sample)) return false;
      out_.Put(static_cast<uint8_t>(i));
      for (int32_t j = 0; j < kTicks; ++j) PutTick(static_cast<uint32_t>(sample) + kSampleTicks + kTickSize * j);
      out_.Put(static_cast<uint8_t>(Byte(sample)));
      out_.Put(static_cast<uint8_t>(Byte(sample + 1) - Byte(sample)));
    }
    return true;
  }

  void PutTick(uint32_t at) {
    const int32_t tone = static_cast<int16_t>(in_.Word(at));
    const uint8_t u = in_.Byte(at + 2);
    const uint8_t v = in_.Byte(at + 3);
    const int32_t magnitude = std::abs(tone);
    out_.Put(static_cast<uint8_t>((((magnitude >> 8) & 0x0F) << 4) | (u & kUVolume)));
    out_.Put(static_cast<uint8_t>((u & kUNoiseOff) | ((u & kUToneOff) << kToneOffToStc) | (v & kVNoise) |
                                  (tone > 0 ? stc::kTickTonePositive : 0)));
    out_.Put(static_cast<uint8_t>(magnitude & 0xFF));
  }

  // (transposition, pattern * 6) becomes (pattern, transposition).
  bool PutPositions() {
    const int32_t list = Word(kPositionList);
    const int32_t count = Byte(list);
    if (!TableFits(list, count)) return false;
    out_.PatchWord(stc::kPositionList, static_cast<uint16_t>(out_.Size()));
    out_.Put(static_cast<uint8_t>(count - 1));
    for (int32_t k = 0; k < count; ++k) {
      const int32_t entry = list + 1 + 2 * k;
      const int32_t pattern = Byte(entry + 1);
      if (pattern % kPatternEntrySize != 0) return false;
      out_.Put(static_cast<uint8_t>(pattern / kPatternEntrySize));
      out_.Put(static_cast<uint8_t>(Byte(entry)));
      highestPattern_ = std::max(highestPattern_, pattern / kPatternEntrySize);
    }
    return highestPattern_ >= 0;
  }

  bool PutOrnaments() {
    const int32_t table = Word(kOrnamentTable);
    const int32_t count = Byte(table);
    if (!TableFits(table, count)) return false;
    out_.PatchWord(stc::kOrnamentRecords, static_cast<uint16_t>(out_.Size()));
    for (int32_t i = 0; i < count; ++i) {
      int32_t ornament = 0;
      if (!FileOffset(Word(table + 1 + 2 * i), kOrnamentSize, ornament)) return false;
      out_.Put(static_cast<uint8_t>(i));
      for (int32_t j = 0; j < kOrnamentSize; ++j) out_.Put(static_cast<uint8_t>(Byte(ornament + j)));
    }
    streams_ = table + 1 + 2 * count;
    return true;
  }

  // Entries 0 to the highest pattern named; the stream offsets move with
  // the streams, from the file's stream area to behind the table's 0xFF.
  bool PutPatternTable() {
    const int32_t table = Word(kPatternTable);
    const int32_t last = highestPattern_;
    if (table + kPatternEntrySize * (last + 1) > length_) return false;
    const int32_t stcTable = static_cast<int32_t>(out_.Size());
    out_.PatchWord(stc::kPatternTable, static_cast<uint16_t>(stcTable));
    const int32_t shift = stcTable - streams_ + static_cast<int32_t>(stc::kPatternEntrySize) * (last + 1) + 1;
    for (int32_t i = 0; i <= last; ++i) {
      out_.Put(static_cast<uint8_t>(i));
      for (int32_t c = 0; c < 3; ++c) {
        out_.PutWord(static_cast<uint16_t>(Word(table + kPatternEntrySize * i + 2 * c) + shift));
      }
    }
    out_.Put(stc::kPatternEnd);
    return true;
  }

  // The streams run up to the byte before the pattern table, which is
  // copied only when it is a pattern's end code.
  bool PutStreams() {
    int32_t size = Word(kPatternTable) - streams_ - 1;
    if (size <= 0 || streams_ + size > length_) return false;
    if (streams_ + size < length_ && Byte(streams_ + size) == stc::kPatternEnd) ++size;
    for (int32_t i = 0; i < size; ++i) out_.Put(static_cast<uint8_t>(Byte(streams_ + i)));
    return true;
  }

  const TSpeccyModule& in_;
  int32_t length_;
  TByteSink out_;
  int32_t firstSample_ = kFirstSample;
  int32_t d_ = 0;
  int32_t highestPattern_ = -1;
  int32_t streams_ = 0;
};

}  // namespace

std::string ST3Title(const TSpeccyModule& image) {
  if (ImageText(image, kFirstSample, kCompilation.size()) != kCompilation) return {};
  return ImageText(image, kBlockName, kBlockNameSize);
}

bool ConvertST3ToSTC(TSpeccyModule& image, int32_t length) {
  TSt3Converter converter(image, length);
  if (!converter.Convert()) return false;
  converter.Result().CopyTo(image);
  return true;
}

bool LoadST3(TSpeccyModule& image, int32_t length, TModule& module) {
  const std::string title = ST3Title(image);
  if (!ConvertST3ToSTC(image, length)) return false;
  const bool loaded = LoadSTC(image, length, module);
  module.Title = title;
  return loaded;
}
