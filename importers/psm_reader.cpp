// PSM header, position list, and the samples and ornaments that the
// decoded patterns numbered.
#include "importers/psm_reader.h"

#include <memory>
#include <string>

#include "core/image_text.h"
#include "importers/combinations.h"
#include "importers/import_module.h"
#include "importers/psm_instruments.h"
#include "importers/psm_patterns.h"
#include "importers/title_author.h"

namespace {

// Header: four pointers, then the name up to the position list.
constexpr uint32_t kPositionListPointer = 0;
constexpr uint32_t kSampleTablePointer = 2;
constexpr uint32_t kOrnamentTablePointer = 4;
constexpr uint32_t kPatternTablePointer = 6;
constexpr uint32_t kNameOffset = 8;
constexpr uint16_t kLowestNameEnd = 9;
constexpr uint16_t kHighestNameEnd = 0xFFF8;
constexpr char kNameMark[] = {'p', 's', 'm', '1', '\0'};   // the editor's mark before a name
constexpr uint8_t kEndOfPositions = 0xFF;
constexpr uint8_t kNoLoop = 0xFF;

// The position list pointer doubles as the end of the name; outside 9..0xFFF8 the name is not read
// and the title and author stay as they are.
void ReadName(const TSpeccyModule& image, TModule& module) {
  const uint16_t end = image.Word(kPositionListPointer);
  if (end < kLowestNameEnd || end > kHighestNameEnd) return;
  std::string name = ImageText(image, kNameOffset, end - kNameOffset);
  // sizeof counts the trailing '\0', so the mark that is stripped is five bytes with a zero byte
  // last.
  const std::string mark(kNameMark, sizeof kNameMark);
  if (name.starts_with(mark)) name.erase(0, mark.size());
  const TTitleAuthor split = SplitTitleAuthor(TrimText(name));
  module.Title = split.Title;
  module.Author = split.Author;
}

// Decodes every pattern the position list names; false when one fails.
bool ReadPositions(TPSMSong& song, TModule& module) {
  const uint16_t list = song.Image.Word(kPositionListPointer);
  TCombinationTable<TPatternTransposition> pairs;
  // Each position is two bytes: the pattern number, then a signed transposition. 0xFF in the first
  // byte ends the list, and the byte after it is the loop position (0xFF for none, kept as 0).
  for (uint32_t k = 0; k < kMaxPositions; ++k) {
    const uint32_t at = list + 2 * k;
    if (song.Image.Byte(at) == kEndOfPositions) {
      const uint8_t loop = song.Image.Byte(at + 1);
      module.Positions.Loop = loop == kNoLoop ? 0 : loop;
      break;
    }
    const TPatternTransposition pair{song.Image.Byte(at), song.Image.SignedByte(at + 1)};
    const auto found = pairs.FindOrAdd(pair);
    // A position that AppendPosition refuses ends the list there.
    if (!AppendPosition(module, found.Number)) break;
    // Only a pair seen for the first time is decoded, and pairs are decoded in list order, because
    // channel state carries from one decoded pattern to the next.
    if (!found.New) continue;
    // The initial delay is the speed of the pattern at the first position.
    if (k == 0) module.InitialDelay = PSMPatternSpeed(song, pair.Pattern);
    module.PatternSlot(found.Number) = NewPattern();
    // A failing pattern stops decoding at once; the positions appended so far are kept.
    if (!DecodePSMPattern(song, pair.Pattern, pair.Transposition, *module.Pattern(found.Number))) return false;
  }
  return true;
}

void MakeOrnaments(const TPSMSong& song, TModule& module) {
  const uint16_t table = song.Image.Word(kOrnamentTablePointer);
  for (int o = 0; o < kPSMOrnaments; ++o) {
    // Only ornaments that the decoded patterns numbered get a slot (number 0: never used).
    const uint8_t number = song.Numbering.GivenOrnament(o);
    if (number == 0) continue;
    const uint16_t pointer = song.Image.Word(table + 2u * static_cast<uint32_t>(o));
    module.OrnamentSlot(number) = std::make_unique<TOrnament>(MakePSMOrnament(song.Image, pointer));
  }
}

void MakeSamples(const TPSMSong& song, TModule& module) {
  const uint16_t table = song.Image.Word(kSampleTablePointer);
  for (int number = 1; number <= kSampleSlots; ++number) {
    int32_t sample = 0;
    int32_t variant = 0;
    // Numbers that were never given are skipped; a variant that took another variant's number was
    // already written under that number.
    if (!song.Numbering.SampleOwner(number, sample, variant)) continue;
    // The sample table holds one word per PSM sample, indexed from 0.
    const uint16_t pointer = song.Image.Word(table + 2u * static_cast<uint32_t>(sample));
    module.SampleSlot(number) = std::make_unique<TSample>(MakePSMSample(song.Image, pointer, variant));
  }
}

}  // namespace

bool LoadPSM(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  ReadName(image, module);
  module.NoteTable = 1;
  module.Positions = TPosition{};
  TPSMSong song(image);
  song.PatternTable = image.Word(kPatternTablePointer);
  const bool decoded = ReadPositions(song, module);
  // A loop at or past the end names the last position; a song without
  // positions has no loop to point at, and keeps 0.
  TPosition& positions = module.Positions;
  if (positions.Loop >= positions.Length) positions.Loop = positions.Length == 0 ? 0 : positions.Length - 1;
  // After a failure no samples or ornaments are made.
  if (!decoded) return FinishImport(module, false);
  MakeOrnaments(song, module);
  MakeSamples(song, module);
  return FinishImport(module, true);
}
