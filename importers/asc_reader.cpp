// ASC reader: header, position list, and the channel byte code decoded row
// by row through the shared row loop, with the player state the format
// keeps across rows simulated at the song's initial speed (speed commands
// in the patterns do not change the simulation): volume slides, the glide
// accumulator of slides and portamentos in sixteenths of a tone-period
// step, and the volume a note restores. Samples and ornaments are renumbered
// in order of first use; ornaments are unrolled and cleaned up at the end.
// Not modelled: nothing is validated; reads wrap with the image. A channel
// row that never ends makes the reader answer false.
#include "importers/asc_reader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "core/image_text.h"
#include "core/notetables.h"
#include "core/wrap.h"
#include "importers/asc_instruments.h"
#include "importers/first_use_instruments.h"
#include "importers/import_module.h"
#include "importers/row_loop.h"
#include "importers/volume_slide.h"

namespace {

// Header.
constexpr uint32_t kDelay = 0;
constexpr uint32_t kLoopPosition = 1;
constexpr uint32_t kPatternTable = 2;
constexpr uint32_t kPositionCount = 8;
constexpr uint32_t kPositionList = 9;
constexpr int32_t kTextBlockSpace = 72;   // pattern table - position count, when the names are there
constexpr uint32_t kTitleBack = 44;       // title and author end the block before the pattern table
constexpr uint32_t kAuthorBack = 20;
constexpr uint32_t kNameSize = 20;
constexpr uint32_t kPatternEntrySize = 6;
constexpr int32_t kTicksForZeroDelay = 256;

// ASC0: the same without the loop byte.
constexpr int32_t kLongestASC0 = 65534;
constexpr uint32_t kASC0TableWords[] = {2, 4, 6};

// Channel stream codes.
constexpr uint8_t kLastNote = 0x55;
constexpr uint8_t kLastRowEnd = 0x5D;        // 0x56..0x5D: row done, no note
constexpr uint8_t kLastRelease = 0x5F;       // 0x5E, 0x5F
constexpr uint8_t kSkip = 0x60;              // 0x60..0x9F: skip code - 0x60
constexpr uint8_t kSample = 0xA0;            // 0xA0..0xBF
constexpr uint8_t kOrnament = 0xC0;          // 0xC0..0xDF
constexpr uint8_t kEnvelopeOn = 0xE0;
constexpr uint8_t kLastVolume = 0xEF;        // 0xE1..0xEF: volume code - 0xE0
constexpr uint8_t kNoise = 0xF0;
constexpr uint8_t kRestoreOff = 0xF1;
constexpr uint8_t kRestoreOff2 = 0xF3;
constexpr uint8_t kSpeed = 0xF4;
constexpr uint8_t kGlideUp = 0xF5;
constexpr uint8_t kGlideDown = 0xF6;
constexpr uint8_t kPortamentoKeepVolume = 0xF7;
constexpr uint8_t kEnvelope8 = 0xF8;
constexpr uint8_t kPortamento = 0xF9;
constexpr uint8_t kEnvelope10 = 0xFA;
constexpr uint8_t kVolumeSlide = 0xFB;
constexpr uint8_t kEnvelope12 = 0xFC;
constexpr uint8_t kEnvelope14 = 0xFE;
constexpr uint8_t kEndOfPattern = 0xFF;      // in channel A, where a row would start

constexpr uint8_t kSlideDownward = 0x20;     // volume slide byte: bit 5 set, a negative period
constexpr uint8_t kSlideSignBits = 0xC0;
constexpr uint8_t kEnvelopeOff = 15;
constexpr int32_t kFullVolume = 15;
constexpr int32_t kGlideUnits = 16;          // the glide counts sixteenths of a period step
constexpr uint8_t kNoteTable = 1;
constexpr uint8_t kPortamentoMaxDelay = 15;
constexpr uint8_t kPortamentoMaxStep = 255;


struct TASCChannel {
  // Whole import.
  int32_t LastNote = 0;
  int32_t SetVolume = 0;
  int32_t CurrentVolume = 0;
  int32_t GlideAccumulator = 0;   // signed 16-bit
  int32_t GlideStep = 0;          // signed 16-bit
  int8_t GlideTicks = 0;          // below 0: without end
  TVolumeSlide Slide;
  // Each pattern.
  bool EnvelopeOn = false;
  int32_t Ornament = 0;
  int32_t WrittenVolume = 0;
};

struct TASCReader {
  TASCReader(const TSpeccyModule& image, TModule& module) : Image(image), Module(module) {}

  const TSpeccyModule& Image;
  TModule& Module;
  int32_t Ticks = 0;   // the simulation's ticks per row
  uint8_t EnvelopeShape = 0;
  uint8_t Noise = 0;
  TPattern* Pattern = nullptr;
  std::array<TRowChannel, kChannels> Rows{};
  std::array<TASCChannel, kChannels> Channels{};
  TFirstUseInstruments Instruments;

  void BeginRow(int32_t row);
  void DecodeChannel(int channel, int32_t row);
  void EndRow(int32_t row);
};

// Portamento over `count` ticks towards the note that follows (the next
// code, decoded next as this row's note): command 3 with a step and delay
// that cover the distance, and the glide set to run it off.
void ASCPortamento(TASCChannel& ch, TStreamCursor& in, TChannelLine& cell, uint8_t count) {
  const int32_t k = count == 0 ? 1 : count;   // a count of 0 would divide by 0
  const uint8_t target = in.Peek();
  int32_t distance = 0;
  if (target <= kLastNote) distance = (NotePeriod(kNoteTable, ch.LastNote) - NotePeriod(kNoteTable, target)) * kGlideUnits;
  distance = WrapS16(distance + ch.GlideAccumulator);
  ch.GlideStep = distance / k;
  ch.GlideAccumulator = distance - distance % k;
  ch.GlideTicks = WrapS8(k);
  TAdditionalCommand& c = cell.Command;
  c.Number = kCmdPortamento;
  const int32_t d = std::abs(distance / kGlideUnits);
  if (d == 0) {
    c.Delay = kPortamentoMaxDelay;
    c.Parameter = 1;
  } else if (const int32_t q = std::min<int32_t>(d / k, kPortamentoMaxStep); q >= 1) {
    c.Delay = 1;
    c.Parameter = static_cast<uint8_t>(q);
  } else {
    c.Delay = static_cast<uint8_t>(std::min<int32_t>(k / d, kPortamentoMaxDelay));
    c.Parameter = 1;
  }
}

void WriteVolume(TASCChannel& ch, TChannelLine& cell, int32_t volume) {
  if (ch.WrittenVolume != volume) {
    cell.Volume = static_cast<int8_t>(volume);
    ch.WrittenVolume = volume;
  }
  ch.SetVolume = volume;
  ch.CurrentVolume = volume;
}

void TASCReader::BeginRow(int32_t row) {
  for (int c = 0; c < kChannels; ++c) {
    TASCChannel& ch = Channels[static_cast<size_t>(c)];
    SlideVolumeOverRow(ch.Slide, Ticks, ch.CurrentVolume, ch.CurrentVolume,
                       Pattern->Rows[static_cast<size_t>(row)].Channel[static_cast<size_t>(c)].Volume);
  }
}

// Every tick of the row runs each channel's glide: while its tick count is
// not 0 (counting down when above 0), the accumulator moves by the step.
void TASCReader::EndRow(int32_t row) {
  for (TASCChannel& ch : Channels) {
    int32_t ticks = 0;
    if (ch.GlideTicks < 0) {
      ticks = Ticks;
    } else if (ch.GlideTicks > 0) {
      ticks = std::min<int32_t>(ch.GlideTicks, Ticks);
      ch.GlideTicks = static_cast<int8_t>(ch.GlideTicks - ticks);
    }
    ch.GlideAccumulator = WrapS16(ch.GlideAccumulator - ch.GlideStep * ticks);
  }
  Pattern->Rows[static_cast<size_t>(row)].Noise = Noise;
}

void TASCReader::DecodeChannel(int channel, int32_t row) {
  TASCChannel& ch = Channels[static_cast<size_t>(channel)];
  const TChannelRow at = ChannelRowOf(Rows, *Pattern, channel, row);
  TStreamCursor& in = at.In;
  TChannelLine& cell = at.Cell;
  ch.GlideTicks = 0;
  ch.Slide.Period = 0;
  bool restoreVolume = true;
  while (!in.Exhausted()) {
    const uint8_t code = in.Byte();
    if (code <= kLastNote) {
      cell.Note = static_cast<int8_t>(code);
      ch.LastNote = code;
      if (ch.GlideTicks <= 0) ch.GlideAccumulator = 0;
      if (ch.EnvelopeOn) {
        cell.Envelope = EnvelopeShape;
        at.Row.Envelope = in.Byte();
        cell.Ornament = static_cast<uint8_t>(ch.Ornament);
      }
      if (restoreVolume && ch.SetVolume != ch.CurrentVolume) {
        cell.Volume = static_cast<int8_t>(ch.SetVolume);
        ch.WrittenVolume = ch.CurrentVolume = ch.SetVolume;
      }
      return;
    }
    if (code <= kLastRowEnd) return;
    if (code <= kLastRelease) {
      cell.Note = kReleaseNote;
      return;
    }
    if (code < kSample) {
      at.Channel.Skip = code - kSkip;
    } else if (code < kOrnament) {
      cell.Sample = Instruments.Samples.NumberFor(code - kSample);
    } else if (code < kEnvelopeOn) {
      ch.Ornament = Instruments.Ornaments.NumberFor(code - kOrnament);
      cell.Ornament = static_cast<uint8_t>(ch.Ornament);
      if (cell.Envelope == 0) cell.Envelope = kEnvelopeOff;
    } else if (code == kEnvelopeOn) {
      WriteVolume(ch, cell, kFullVolume);
      ch.EnvelopeOn = true;
    } else if (code <= kLastVolume) {
      WriteVolume(ch, cell, code - kEnvelopeOn);
      if (ch.EnvelopeOn) {
        cell.Envelope = kEnvelopeOff;
        cell.Ornament = static_cast<uint8_t>(ch.Ornament);
        ch.EnvelopeOn = false;
      }
    } else {
      switch (code) {
        case kNoise: Noise = in.Byte(); break;
        case kRestoreOff:
        case kRestoreOff2: restoreVolume = false; break;
        case kSpeed:
          cell.Command.Number = kCmdSpeed;
          cell.Command.Parameter = in.Byte();
          break;
        case kGlideUp:
        case kGlideDown: {
          const uint8_t n = in.Byte();
          const bool up = code == kGlideUp;
          cell.Command = TAdditionalCommand{up ? kCmdSlideUp : kCmdSlideDown, 1, n};
          ch.GlideStep = (up ? kGlideUnits : -kGlideUnits) * n;
          ch.GlideTicks = -1;
          break;
        }
        case kPortamentoKeepVolume:
          restoreVolume = false;
          ASCPortamento(ch, in, cell, in.Byte());
          break;
        case kPortamento: ASCPortamento(ch, in, cell, in.Byte()); break;
        case kEnvelope8:
        case kEnvelope10:
        case kEnvelope12:
        case kEnvelope14: EnvelopeShape = static_cast<uint8_t>(code - kEnvelope8 + 8); break;
        case kVolumeSlide: {
          const uint8_t n = in.Byte();
          // Bit 5 makes the period negative (bits 6 and 7 then count as set);
          // without it the byte is the period as it stands.
          StartVolumeSlide(ch.Slide, (n & kSlideDownward) != 0 ? static_cast<int8_t>(n | kSlideSignBits) : n);
          break;
        }
        default: break;   // 0xF2, 0xFD, 0xFF
      }
    }
  }
}

// Builds pattern `number`; false when a channel row never ends.
bool BuildASCPattern(TASCReader& r, int32_t number) {
  r.Module.PatternSlot(number) = NewPattern();
  r.Pattern = r.Module.Pattern(number);
  const uint16_t table = r.Image.Word(kPatternTable);
  const uint32_t entry = table + kPatternEntrySize * static_cast<uint32_t>(number);
  for (int c = 0; c < kChannels; ++c) {
    StartRowChannel(r.Rows[static_cast<size_t>(c)], r.Image,
                    static_cast<uint16_t>(table + r.Image.Word(entry + 2u * static_cast<uint32_t>(c))));
    TASCChannel& ch = r.Channels[static_cast<size_t>(c)];
    ch.EnvelopeOn = false;
    ch.Ornament = 0;
    ch.WrittenVolume = 0;
  }
  r.Noise = 0;
  const int32_t rows = RunPatternRows(r.Rows, kEndOfPattern, r);
  if (rows == kRowsFailed) return false;
  r.Pattern->Length = rows;
  return true;
}

void ReadNames(const TSpeccyModule& image, TModule& module) {
  const int32_t table = image.Word(kPatternTable);
  if (table - image.Byte(kPositionCount) != kTextBlockSpace) return;
  module.Title = TrimmedImageText(image, static_cast<uint32_t>(table) - kTitleBack, kNameSize);
  module.Author = TrimmedImageText(image, static_cast<uint32_t>(table) - kAuthorBack, kNameSize);
}

}  // namespace

bool LoadASC(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  module.Title.clear();
  module.Author.clear();
  ReadNames(image, module);
  module.NoteTable = kNoteTable;
  module.InitialDelay = image.Byte(kDelay);
  module.Positions = TPosition{};
  TASCReader reader{image, module};
  reader.Ticks = module.InitialDelay == 0 ? kTicksForZeroDelay : module.InitialDelay;
  const int32_t count = image.Byte(kPositionCount);
  bool converted = true;
  for (int32_t k = 0; k < count && converted; ++k) {
    const uint8_t pattern = image.Byte(kPositionList + static_cast<uint32_t>(k));
    if (!AppendPosition(module, pattern)) break;   // no slot for it: the list ends
    if (module.Pattern(pattern) == nullptr) converted = BuildASCPattern(reader, pattern);
  }
  const int32_t loop = image.Byte(kLoopPosition);
  module.Positions.Loop = loop >= count ? count - 1 : loop;
  reader.Instruments.Store([&](int32_t code) { return ReadASCSample(image, code); },
                           [&](int32_t code) { return ReadASCOrnament(image, code); }, module);
  return FinishImport(module, converted);
}

bool LoadASC0(TSpeccyModule& image, int32_t length, TModule& module) {
  if (length > kLongestASC0) return false;
  if (length > 1) std::memmove(&image.Bytes[2], &image.Bytes[1], static_cast<size_t>(length - 1));
  image.SetByte(kLoopPosition, 0);
  for (uint32_t word : kASC0TableWords) image.SetWord(word, static_cast<uint16_t>(image.Word(word) + 1));
  return LoadASC(image, module);
}
