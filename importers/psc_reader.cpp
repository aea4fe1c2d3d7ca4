// PSC reader: header, the position list of channel-offset triples, and the
// channel byte code decoded row by row through the shared row loop (a
// channel's countdown is set by the code that ends its row), with the
// player state simulated at the running row delay: volume slides, the
// volume a note restores, the envelope that a channel keeps on, the
// ornament that a note applies, and the noise value that steps every row
// and starts again with a note whose sample uses noise. Samples and
// ornaments are renumbered in order of first use; ornaments are unrolled
// and cleaned up at the end.
// Not modelled: nothing is validated; reads wrap with the image. A channel
// row that never ends makes the reader answer false.
#include "importers/psc_reader.h"

#include <array>

#include "core/image_text.h"
#include "importers/combinations.h"
#include "importers/first_use_instruments.h"
#include "importers/import_module.h"
#include "importers/psc_instruments.h"
#include "importers/row_loop.h"
#include "importers/volume_slide.h"

namespace {

// Header.
constexpr uint32_t kTitle = 25;
constexpr uint32_t kAuthor = 49;
constexpr uint32_t kNameSize = 20;
constexpr uint32_t kPositionList = 71;
constexpr uint32_t kDelay = 73;

// Position entries: byte 1 the length (0xFF ends the list, the word after
// it then points at the loop position's entry), words at 2, 4, 6 the
// streams of channels A, B, C.
constexpr uint32_t kPositionSize = 8;
constexpr uint8_t kListEnd = 0xFF;
using TPSCTriple = std::array<uint16_t, 3>;

// Channel stream codes.
constexpr uint8_t kLastNote = 0x56;
constexpr uint8_t kEnvelopeOn = 0x57;
constexpr uint8_t kLastVolume = 0x66;          // 0x58..0x66: volume code - 0x57
constexpr uint8_t kSlideDown = 0x6B;
constexpr uint8_t kSlideUp = 0x6C;
constexpr uint8_t kPortamento = 0x6D;
constexpr uint8_t kSpeed = 0x6E;
constexpr uint8_t kOrnamentOff = 0x6F;
constexpr uint8_t kVolumeSlide = 0x70;
constexpr uint8_t kUnused = 0x71;
constexpr uint8_t kEnvelope = 0x7A;
constexpr uint8_t kNoiseStep = 0x7B;
constexpr uint8_t kRelease = 0x7C;
constexpr uint8_t kRelease2 = 0x7D;
constexpr uint8_t kSample = 0x80;              // 0x80..0x9F
constexpr uint8_t kOrnament = 0xA0;            // 0xA0..0xBF
constexpr uint8_t kRowEnd = 0xC0;              // 0xC0..0xFF: next decoded code - 0xBF rows on

constexpr uint8_t kSlideDownward = 0x40;       // volume slide byte: bit 6 set, a negative period
constexpr uint8_t kSlideSignBit = 0x80;
constexpr uint8_t kShapeMask = 0x0F;
constexpr uint8_t kShapeForZero = 9;
constexpr uint8_t kShapeForFifteen = 7;
constexpr uint8_t kNoiseMask = 0x1F;
constexpr int kEnvelopeChannel = 1;            // envelope and noise codes act in channel B
constexpr uint8_t kEnvelopeOff = 15;
constexpr int32_t kFullVolume = 15;
constexpr int32_t kTicksForZeroDelay = 256;

constexpr int32_t kNoOrnament = -1;

struct TPSCChannel {
  // Whole import.
  int32_t SetVolume = kFullVolume;
  int32_t CurrentVolume = kFullVolume;
  bool EnvelopeOn = false;
  bool EnvelopeWritten = false;
  int32_t LastOrnament = 0;
  TVolumeSlide Slide;
  int32_t Sample = 0;   // the PSC number
  // Each pattern.
  int32_t CarriedVolume = 0;
  bool OrnamentApplied = false;
  int32_t Ornament = kNoOrnament;
  // Each row.
  bool HasNote = false;
};

// What the codes of one channel row have said.
struct TPSCRowFlags {
  bool Note = false;
  bool Slide = false;
  bool OrnamentOff = false;
};

struct TPSCReader {
  TPSCReader(const TSpeccyModule& image, TModule& module) : Image(image), Module(module) {}

  const TSpeccyModule& Image;
  TModule& Module;
  int32_t RowDelay = 0;
  uint8_t EnvelopeShape = 0;
  uint16_t EnvelopePeriod = 0;
  uint8_t NoiseStep = 0;
  uint8_t Noise = 0;
  TPattern* Pattern = nullptr;
  std::array<TRowChannel, kChannels> Rows{};
  std::array<TPSCChannel, kChannels> Channels{};
  TFirstUseInstruments Instruments;
  std::array<int8_t, TFirstUseInstruments::kFileNumbers> UsesNoise{};   // 0 not asked yet, 1 no, 2 yes

  void BeginRow(int32_t row);
  void DecodeChannel(int channel, int32_t row);
  void EndRow(int32_t row);
  bool SampleUsesNoise(int32_t sample);
};

bool TPSCReader::SampleUsesNoise(int32_t sample) {
  int8_t& known = UsesNoise[static_cast<size_t>(sample)];
  if (known == 0) known = PSCSampleUsesNoise(Image, sample) ? 2 : 1;
  return known == 2;
}

void TPSCReader::BeginRow(int32_t row) {
  if (RowDelay == 0) RowDelay = kTicksForZeroDelay;
  for (int c = 0; c < kChannels; ++c) {
    TPSCChannel& ch = Channels[static_cast<size_t>(c)];
    const int32_t base = ch.CurrentVolume != 0 ? ch.CurrentVolume : ch.CarriedVolume;
    SlideVolumeOverRow(ch.Slide, RowDelay, base, ch.CurrentVolume,
                       Pattern->Rows[static_cast<size_t>(row)].Channel[static_cast<size_t>(c)].Volume);
    ch.HasNote = false;
  }
}

void TPSCReader::EndRow(int32_t row) {
  TPatternRow& patternRow = Pattern->Rows[static_cast<size_t>(row)];
  bool noiseRestarts = false;
  for (int c = 0; c < kChannels; ++c) {
    TPSCChannel& ch = Channels[static_cast<size_t>(c)];
    TChannelLine& cell = patternRow.Channel[static_cast<size_t>(c)];
    if (ch.EnvelopeOn && (cell.Envelope == kEnvelopeOff || !ch.EnvelopeWritten)) {
      cell.Envelope = EnvelopeShape;
      patternRow.Envelope = EnvelopePeriod;
      cell.Ornament = static_cast<uint8_t>(ch.LastOrnament);
      ch.EnvelopeWritten = true;
    }
    if (ch.HasNote && SampleUsesNoise(ch.Sample)) noiseRestarts = true;
  }
  if (noiseRestarts) Noise = 0;
  Noise = static_cast<uint8_t>((Noise + NoiseStep) & kNoiseMask);
  patternRow.Noise = Noise;
}

void SetVolume(TPSCChannel& ch, TChannelLine& cell, int32_t volume) {
  if (ch.CurrentVolume == volume) return;
  ch.CurrentVolume = volume;
  cell.Volume = static_cast<int8_t>(volume);
}

// At the code that ends the row: a note applies the current ornament when
// none is applied yet or it changed; 0x6F takes an applied one off.
void ResolveOrnament(TPSCChannel& ch, const TPSCRowFlags& flags, TChannelLine& cell) {
  int32_t ornament = kNoOrnament;
  if (flags.Note) {
    if ((!ch.OrnamentApplied || ch.Ornament != ch.LastOrnament) && ch.Ornament != kNoOrnament) ornament = ch.Ornament;
    ch.OrnamentApplied = true;
  }
  if (flags.OrnamentOff && ch.OrnamentApplied) {
    ornament = 0;
    ch.OrnamentApplied = false;
  }
  if (ornament == kNoOrnament) return;
  ch.LastOrnament = ornament;
  cell.Ornament = static_cast<uint8_t>(ornament);
  if (cell.Envelope == 0) {
    ch.EnvelopeWritten = false;
    cell.Envelope = kEnvelopeOff;
  }
}

// A volume slide byte: bit 6 makes the period negative (bit 7 then counts
// as set); without it the byte is the period as it stands, bit 7 included.
int32_t SlidePeriod(uint8_t n) {
  return (n & kSlideDownward) != 0 ? static_cast<int8_t>(n | kSlideSignBit) : n;
}

void TPSCReader::DecodeChannel(int channel, int32_t row) {
  TPSCChannel& ch = Channels[static_cast<size_t>(channel)];
  const TChannelRow at = ChannelRowOf(Rows, *Pattern, channel, row);
  TStreamCursor& in = at.In;
  TChannelLine& cell = at.Cell;
  TPSCRowFlags flags;
  while (!in.Exhausted()) {
    const uint8_t code = in.Byte();
    if (code <= kLastNote) {
      cell.Note = static_cast<int8_t>(code);
      SetVolume(ch, cell, ch.SetVolume);
      if (!flags.Slide) ch.Slide.Period = 0;
      flags.Note = true;
      ch.HasNote = true;
    } else if (code == kEnvelopeOn) {
      if (ch.CurrentVolume != kFullVolume) {
        ch.SetVolume = kFullVolume;
        SetVolume(ch, cell, kFullVolume);
      }
      ch.EnvelopeWritten = false;
      ch.EnvelopeOn = true;
    } else if (code <= kLastVolume) {
      ch.SetVolume = code - kEnvelopeOn;
      SetVolume(ch, cell, ch.SetVolume);
      if (ch.EnvelopeOn) {
        ch.EnvelopeWritten = false;
        ch.EnvelopeOn = false;
        cell.Envelope = kEnvelopeOff;
        ch.LastOrnament = ch.OrnamentApplied ? ch.LastOrnament : 0;
        cell.Ornament = static_cast<uint8_t>(ch.LastOrnament);
      }
    } else if (code >= kRowEnd) {
      at.Channel.Skip = code - kRowEnd;
      ResolveOrnament(ch, flags, cell);
      return;
    } else if (code >= kOrnament) {
      ch.Ornament = Instruments.Ornaments.NumberFor(code - kOrnament);
    } else if (code >= kSample) {
      ch.Sample = code - kSample;
      cell.Sample = Instruments.Samples.NumberFor(ch.Sample);
    } else {
      switch (code) {
        case kSlideDown: cell.Command = TAdditionalCommand{kCmdSlideDown, 1, in.Byte()}; break;
        case kSlideUp: cell.Command = TAdditionalCommand{kCmdSlideUp, 1, in.Byte()}; break;
        case kPortamento: cell.Command = TAdditionalCommand{kCmdPortamento, 1, in.Byte()}; break;
        case kSpeed:
          cell.Command.Number = kCmdSpeed;
          cell.Command.Parameter = in.Byte();
          RowDelay = cell.Command.Parameter;
          break;
        case kOrnamentOff:
          in.Byte();
          flags.OrnamentOff = true;
          break;
        case kVolumeSlide:
          StartVolumeSlide(ch.Slide, SlidePeriod(in.Byte()));
          flags.Slide = true;
          break;
        case kUnused: in.Byte(); break;
        case kEnvelope:
          if (channel != kEnvelopeChannel) {
            in.Byte();
            break;
          }
          for (TPSCChannel& other : Channels) other.EnvelopeWritten = false;
          EnvelopeShape = static_cast<uint8_t>(in.Byte() & kShapeMask);
          if (EnvelopeShape == 0) EnvelopeShape = kShapeForZero;
          if (EnvelopeShape == kEnvelopeOff) EnvelopeShape = kShapeForFifteen;
          EnvelopePeriod = in.Word();
          break;
        case kNoiseStep: {
          const uint8_t n = in.Byte();
          if (channel == kEnvelopeChannel) NoiseStep = n & kNoiseMask;
          break;
        }
        case kRelease:
        case kRelease2: cell.Note = kReleaseNote; break;
        default: break;   // 0x67..0x6A, 0x72..0x79, 0x7E, 0x7F
      }
    }
  }
}

// Builds pattern `number` of `rows` rows; false when a channel row never ends.
bool BuildPSCPattern(TPSCReader& r, int32_t number, int32_t rows, const TPSCTriple& streams) {
  r.Module.PatternSlot(number) = NewPattern();
  r.Pattern = r.Module.Pattern(number);
  r.Pattern->Length = rows;
  for (int c = 0; c < kChannels; ++c) {
    StartRowChannel(r.Rows[static_cast<size_t>(c)], r.Image, streams[static_cast<size_t>(c)]);
    TPSCChannel& ch = r.Channels[static_cast<size_t>(c)];
    ch.CarriedVolume = ch.CurrentVolume;
    ch.CurrentVolume = 0;
    ch.OrnamentApplied = false;
    ch.Ornament = kNoOrnament;
  }
  r.NoiseStep = 0;
  r.Noise = 0;
  return RunCountedRows(r.Rows, rows, r) != kRowsFailed;
}

// Answers false when a pattern could not be built.
bool ReadPositions(TPSCReader& r) {
  TModule& m = r.Module;
  TCombinationTable<TPSCTriple> triples;
  const uint16_t list = r.Image.Word(kPositionList);
  uint32_t at = list + 1u;
  while (m.Positions.Length < kMaxPositions) {
    const uint8_t rows = r.Image.Byte(at);
    if (rows == kListEnd) {
      // The loop entry's offset, as a position number (an entry outside the
      // positions read leaves the loop at 0).
      const int32_t q = (static_cast<int32_t>(r.Image.Word(at + 1)) - list) / static_cast<int32_t>(kPositionSize);
      if (q >= 0 && q < m.Positions.Length) m.Positions.Loop = q;
      return true;
    }
    const TPSCTriple streams{r.Image.Word(at + 1), r.Image.Word(at + 3), r.Image.Word(at + 5)};
    at += kPositionSize;
    const auto found = triples.FindOrAdd(streams);
    if (!AppendPosition(m, found.Number)) return true;   // no slot for it: the list ends
    if (found.New && !BuildPSCPattern(r, found.Number, rows, streams)) return false;
  }
  return true;
}

}  // namespace

bool LoadPSC(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  module.Title = TrimmedImageText(image, kTitle, kNameSize);
  module.Author = TrimmedImageText(image, kAuthor, kNameSize);
  module.NoteTable = 1;
  module.InitialDelay = image.Byte(kDelay);
  module.Positions = TPosition{};
  TPSCReader reader{image, module};
  reader.RowDelay = module.InitialDelay;
  const bool converted = ReadPositions(reader);
  reader.Instruments.Store([&](int32_t code) { return ReadPSCSample(image, code); },
                           [&](int32_t code) { return ReadPSCOrnament(image, code); }, module);
  return FinishImport(module, converted);
}
