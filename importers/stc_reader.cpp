// STC import: the position list's (pattern, transposition) pairs, each
// decoded once into a module pattern, then the samples and ornaments that
// the decoded rows used. Every read goes through the image's wrapping
// accessors or a budgeted cursor; the searches by number stop at the
// image's end. Not modelled: the size field is read only for the title.
#include "importers/stc_reader.h"

#include <optional>

#include "importers/combinations.h"
#include "importers/import_module.h"
#include "importers/stc_codes.h"
#include "importers/stc_format.h"
#include "importers/stc_title.h"

namespace {

using namespace stc;

constexpr uint8_t kStcNoteTable = 1;

// The first record of `size` bytes from `first` whose number byte is
// `number`; the search stops at the image's end.
std::optional<uint32_t> FindRecord(const TSpeccyModule& image, uint32_t first, uint32_t size, uint8_t number) {
  for (uint32_t at = first; at + size <= kImageSize; at += size) {
    if (image.Byte(at) == number) return at;
  }
  return std::nullopt;
}

struct TStcReader {
  const TSpeccyModule& Image;
  TModule& Module;
  TStcDecodeState State;

  bool BuildPattern(int32_t slot, const TPatternTransposition& pair) {
    auto pattern = NewPattern();
    const auto entry = FindRecord(Image, Image.Word(kPatternTable), kPatternEntrySize,
                                  static_cast<uint8_t>(pair.Pattern));
    if (entry) {
      std::array<uint16_t, kChannels> streams{};
      for (int c = 0; c < kChannels; ++c) streams[static_cast<size_t>(c)] = Image.Word(*entry + 1 + 2 * c);
      if (DecodeStcPattern(Image, streams, pair.Transposition, State, *pattern) == kRowsFailed) return false;
    }
    Module.PatternSlot(slot) = std::move(pattern);
    return true;
  }

  bool ReadPositions() {
    const uint32_t list = Image.Word(kPositionList);
    const int32_t count = Image.Byte(list) + 1;
    TCombinationTable<TPatternTransposition> pairs;
    for (int32_t k = 0; k < count; ++k) {
      const uint32_t entry = list + 1 + 2 * static_cast<uint32_t>(k);
      const TPatternTransposition pair{Image.Byte(entry), Image.SignedByte(entry + 1)};
      const auto found = pairs.FindOrAdd(pair);
      if (!AppendPosition(Module, found.Number)) break;
      if (found.New && !BuildPattern(found.Number, pair)) return false;
    }
    return true;
  }

  void MakeSamples() {
    for (int i = 0; i < kRecordCount; ++i) {
      const uint32_t record = kSampleRecords + static_cast<uint32_t>(i) * kSampleRecordSize;
      const uint8_t number = Image.Byte(record);
      if (number > kLastSampleNumber || !State.SampleUsed[number + 1u]) continue;
      State.SampleUsed[number + 1u] = false;
      const uint8_t repeat = Image.Byte(record + kSampleRepeat);
      const uint8_t repeatLength = Image.Byte(record + kSampleRepeatLength);
      // The sample's end wraps as a byte.
      const TRepeatLayout layout =
          repeat == 0 ? kSampleWithoutRepeat : RepeatLayout(repeat - 1, (repeat + repeatLength) & 0xFF);
      auto sample = std::make_unique<TSample>();
      FillStcSample(*sample, Image, record + kSampleRecordTicks, layout);
      Module.SampleSlot(number + 1) = std::move(sample);
    }
  }

  // An ornament repeats with its companion sample's repeat.
  TRepeatLayout OrnamentLayout(int32_t ornament) const {
    const int32_t companion = State.Companions.Of(ornament);
    if (companion == TCompanionSamples::kNone) return kOrnamentWithoutRepeat;
    const auto record = FindRecord(Image, kSampleRecords, kSampleRecordSize, static_cast<uint8_t>(companion - 1));
    if (!record) return kOrnamentWithoutRepeat;
    const uint8_t repeat = Image.Byte(*record + kSampleRepeat);
    if (repeat == 0) return kOrnamentWithoutRepeat;
    return RepeatLayout(repeat - 1, repeat + Image.Byte(*record + kSampleRepeatLength));
  }

  void MakeOrnaments() {
    const uint32_t records = Image.Word(kOrnamentRecords);
    for (int i = 0; i < kRecordCount; ++i) {
      const uint32_t record = records + static_cast<uint32_t>(i) * kOrnamentRecordSize;
      const uint8_t number = Image.Byte(record);
      if (number < 1 || number >= kOrnamentSlots || !State.OrnamentUsed[number]) continue;
      State.OrnamentUsed[number] = false;
      auto ornament = std::make_unique<TOrnament>();
      FillStcOrnament(*ornament, Image, record + kOrnamentRecordSteps, OrnamentLayout(number));
      Module.OrnamentSlot(number) = std::move(ornament);
    }
  }
};

}  // namespace

bool LoadSTC(const TSpeccyModule& image, int32_t length, TModule& module) {
  ClearModuleSlots(module);
  TStcTitle title = ReadStcTitle(image, length);
  module.Title = std::move(title.Title);
  module.Author = std::move(title.Author);
  module.NoteTable = kStcNoteTable;
  module.InitialDelay = image.Byte(kDelay);
  module.Positions = TPosition{};
  TStcReader reader{image, module, {}};
  const bool decoded = reader.ReadPositions();
  reader.MakeSamples();
  reader.MakeOrnaments();
  return FinishImport(module, decoded);
}
