// STP reader: header, position list, and the channel byte code decoded row
// by row into one module pattern per (pattern, transposition) pair. Each
// channel keeps its glide from pattern to pattern; a code that cancels it
// (ornament, envelope, a glide of 0) stops it silently before a note of the
// same row, or writes a slide-off command in a row that has no note.
// Samples and ornaments are read afterwards, only those the rows use.
// Not modelled: offsets are not checked against the file length; reads wrap
// with the image.
#include "importers/stp_reader.h"

#include <array>
#include <cstdlib>

#include "core/image_text.h"
#include "importers/cell_codes.h"
#include "importers/combinations.h"
#include "importers/fields.h"
#include "importers/import_module.h"
#include "importers/row_loop.h"
#include "importers/stp_format.h"
#include "importers/stp_instruments.h"

namespace {

using namespace stp;

constexpr uint8_t kShape7 = 7;

struct TSTPReader {
  const TSpeccyModule& Image;
  TModule& Module;
  std::array<TRowChannel, kChannels> Channels{};
  std::array<int8_t, kChannels> Glide{};   // carried from pattern to pattern
  TPattern* Pattern = nullptr;
  int32_t Transposition = 0;
  TSTPUsed Used;

  void DecodeChannel(int channel, int32_t row);   // one channel's codes for one row
};

// Slide by the glide every tick: down in pitch for a positive glide.
TAdditionalCommand GlideCommand(int8_t glide) {
  const auto number = glide > 0 ? kCmdSlideDown : kCmdSlideUp;
  return {number, 1, static_cast<uint8_t>(std::abs(glide))};
}

// A note meets the glide: a cancel in this row stops it without a command;
// otherwise a running glide slides this note too, unless the cell already
// holds a command.
void GlideOnNote(TChannelLine& cell, int8_t& glide, bool& cancel) {
  if (cancel) {
    cancel = false;
    glide = 0;
  } else if (glide != 0 && cell.Command.Number == kCmdNone) {
    cell.Command = GlideCommand(glide);
  }
}

// A cancel that no note took turns the running slide off.
void GlideAtRowEnd(TChannelLine& cell, int8_t& glide, bool cancel) {
  if (!cancel || glide == 0) return;
  glide = 0;
  if (cell.Command.Number == kCmdNone) cell.Command = {kCmdSlideDown, 0, 0};
}

void TSTPReader::DecodeChannel(int channel, int32_t row) {
  const TChannelRow at = ChannelRowOf(Channels, *Pattern, channel, row);
  TStreamCursor& in = at.In;
  TChannelLine& cell = at.Cell;
  int8_t& glide = Glide[static_cast<size_t>(channel)];
  bool cancel = false;   // this channel's, for this row
  for (;;) {
    const uint8_t code = in.Byte();
    if (in.Exhausted()) return;
    if (code == kEndOfPattern) continue;
    if (code <= kLastNote) {
      cell.Note = TransposedNote(code - kNoteBase, Transposition);
      GlideOnNote(cell, glide, cancel);
      break;
    }
    if (code <= kLastSample) {
      cell.Sample = static_cast<uint8_t>(code - kSampleBase);
      Used.Samples[cell.Sample] = true;
    } else if (code <= kLastOrnament) {
      cell.Ornament = static_cast<uint8_t>(code - kOrnamentBase);
      cell.Envelope = kCellEnvelopeOff;   // even after an envelope code of the same row
      Used.Ornaments[cell.Ornament] = true;
      cancel = true;
    } else if (code <= kLastSkip) {
      at.Channel.Skip = code - kSkipBase;
    } else if (code == kEnvelopeOffCode) {
      SetCellEnvelopeOff(cell, 0);
      cancel = true;
    } else if (code <= kLastEnvelope) {
      const auto shape = code == kEnvelopeShape7Code ? kShape7 : static_cast<uint8_t>(code - kEnvelopeBase);
      SetCellEnvelope(at.Row, cell, shape, 0, in.Byte());
      cancel = true;
    } else if (code <= kLastRelease) {
      cell.Note = kReleaseNote;
      break;
    } else if (code <= kLastEmptyRow) {
      break;
    } else if (code == kGlideCode) {
      const int8_t value = in.SignedByte();
      if (value == 0) {
        cancel = true;
      } else {
        glide = value;
        cell.Command = GlideCommand(value);
      }
    } else {
      cell.Volume = static_cast<int8_t>(kVolumeCodeTop - code);
    }
  }
  GlideAtRowEnd(cell, glide, cancel);
}

// Decodes pattern `pattern` of the file into module pattern `number`.
// False when a row never ends.
bool BuildPattern(TSTPReader& reader, int32_t number, int32_t pattern) {
  const uint32_t entry = reader.Image.Word(kPatternsOffset) + kPatternEntrySize * static_cast<uint32_t>(pattern);
  StartPatternChannels(reader.Channels, reader.Image, entry);
  auto made = NewPattern();
  reader.Pattern = made.get();
  const int32_t rows = RunPatternRows(reader.Channels, kEndOfPattern, reader);
  made->Length = rows == kRowsFailed ? 0 : rows;
  reader.Module.PatternSlot(number) = std::move(made);
  return rows != kRowsFailed;
}

// The position list, building each pair's pattern when it is first met.
bool ReadPositions(TSTPReader& reader) {
  const TSpeccyModule& image = reader.Image;
  const uint16_t list = image.Word(kPositionsOffset);
  const int32_t count = image.Byte(list);
  TCombinationTable<TPatternTransposition> pairs;
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t entry = list + kPositionsHeaderSize + kPositionEntrySize * static_cast<uint32_t>(k);
    const TPatternTransposition key{image.Byte(entry) / static_cast<int32_t>(kPatternStep), image.SignedByte(entry + 1)};
    const auto pair = pairs.FindOrAdd(key);
    if (!AppendPosition(reader.Module, pair.Number)) break;
    if (!pair.New) {
      reader.Glide.fill(0);
      continue;
    }
    reader.Transposition = key.Transposition;
    if (!BuildPattern(reader, pair.Number, key.Pattern)) return false;
  }
  return true;
}

std::string ReadTitle(const TSpeccyModule& image) {
  if (ImageText(image, kCompilationText, static_cast<uint32_t>(kCompilationId.size())) != kCompilationId) return {};
  return TrimmedImageText(image, kTitle, kTitleWidth);
}

}  // namespace

bool LoadSTP(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  // A loop at or past the count becomes the last position (FinishImport).
  SetImportHeader(module, ReadTitle(image), image.Byte(kDelay), image.Byte(image.Word(kPositionsOffset) + 1u));
  TSTPReader reader{image, module, {}, {}, nullptr, 0, {}};
  const bool read = ReadPositions(reader);
  ReadSTPInstruments(image, reader.Used, module);
  return FinishImport(module, read);
}
