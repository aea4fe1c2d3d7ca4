// FLS import from a rebased image: positions name patterns directly; the
// channel code, samples and ornaments are STC's (stc_codes.h). Table reads
// wrap with the image like every other read.
#include "importers/fls_reader.h"

#include "importers/import_module.h"
#include "importers/stc_codes.h"

namespace {

// Header: offsets of the position list, the ornament table and the sample
// table; then three stream offsets per pattern p at 6p.
constexpr uint32_t kPositionList = 0;
constexpr uint32_t kOrnamentTable = 2;
constexpr uint32_t kSampleTable = 4;
constexpr uint32_t kPatternEntrySize = 6;
constexpr uint8_t kPositionsEnd = 0;
// Sample table entry: loop start + 1 (0: no loop), loop length, ticks' offset.
constexpr uint32_t kSampleEntrySize = 4;
constexpr uint32_t kSampleLoop = 0;
constexpr uint32_t kSampleLoopLength = 1;
constexpr uint32_t kSampleTicks = 2;
constexpr uint8_t kFlsNoteTable = 1;

struct TFlsReader {
  const TSpeccyModule& Image;
  TModule& Module;
  TStcDecodeState State;

  bool BuildPattern(int32_t number) {
    auto pattern = NewPattern();
    std::array<uint16_t, kChannels> streams{};
    for (int c = 0; c < kChannels; ++c) {
      streams[static_cast<size_t>(c)] = Image.Word(kPatternEntrySize * static_cast<uint32_t>(number) + 2 * c);
    }
    if (DecodeStcPattern(Image, streams, 0, State, *pattern) == kRowsFailed) return false;
    Module.PatternSlot(number) = std::move(pattern);
    return true;
  }

  bool ReadPositions() {
    const uint32_t list = Image.Word(kPositionList);
    for (uint32_t j = 0; j < kMaxPositions; ++j) {
      const uint8_t number = Image.Byte(list + 1 + j);
      if (number == kPositionsEnd || !AppendPosition(Module, number)) break;
      if (!Module.Pattern(number) && !BuildPattern(number)) return false;
    }
    return true;
  }

  uint32_t SampleEntry(int32_t sample) const {
    return Image.Word(kSampleTable) + kSampleEntrySize * static_cast<uint32_t>(sample - 1);
  }

  // The loop byte (start + 1) and loop length of a sample table entry laid
  // out by the repeat rule; the end of a sample's loop wraps as a byte.
  TRepeatLayout Layout(uint32_t entry, const TRepeatLayout& withoutLoop, bool byteEnd) const {
    const int32_t loop = Image.Byte(entry + kSampleLoop);
    if (loop == 0) return withoutLoop;
    const int32_t end = Image.Byte(entry + kSampleLoopLength) + loop - 1;
    return RepeatLayout(loop - 1, byteEnd ? end & 0xFF : end);
  }

  void MakeSamples() {
    for (int32_t i = 1; i <= kStcSamples; ++i) {
      if (!State.SampleUsed[static_cast<size_t>(i)]) continue;
      const uint32_t entry = SampleEntry(i);
      auto sample = std::make_unique<TSample>();
      FillStcSample(*sample, Image, Image.Word(entry + kSampleTicks), Layout(entry, kSampleWithoutRepeat, true));
      Module.SampleSlot(i) = std::move(sample);
    }
  }

  void MakeOrnaments() {
    for (int32_t i = 1; i < kOrnamentSlots; ++i) {
      if (!State.OrnamentUsed[static_cast<size_t>(i)]) continue;
      const int32_t companion = State.Companions.Of(i);
      const TRepeatLayout layout = companion == TCompanionSamples::kNone
                                       ? kOrnamentWithoutRepeat
                                       : Layout(SampleEntry(companion), kOrnamentWithoutRepeat, false);
      auto ornament = std::make_unique<TOrnament>();
      const uint32_t steps = Image.Word(Image.Word(kOrnamentTable) + 2 * static_cast<uint32_t>(i - 1));
      FillStcOrnament(*ornament, Image, steps, layout);
      Module.OrnamentSlot(i) = std::move(ornament);
    }
  }
};

}  // namespace

bool LoadFLS(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  module.Title.clear();
  module.Author.clear();
  module.NoteTable = kFlsNoteTable;
  const uint32_t list = image.Word(kPositionList);
  module.InitialDelay = image.Byte(list);
  module.Positions = TPosition{};
  TFlsReader reader{image, module, {}};
  reader.State.Dialect = TStcDialect::FLS;
  const bool decoded = reader.ReadPositions();
  reader.MakeSamples();
  reader.MakeOrnaments();
  return FinishImport(module, decoded);
}
