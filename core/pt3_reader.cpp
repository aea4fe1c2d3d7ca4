// PT3 reader: header, samples, ornaments, the position list and the channel
// stream byte code, decoded pattern by pattern into the module model. Every
// read goes through the wrapping image accessor or a budgeted stream cursor,
// so no file can make the reader leave the image or loop without end.
// Not modelled: the reader does not check offsets against the file length;
// what a file's values make outside the model's ranges is clamped by the
// normaliser at the end.
#include "core/pt3_reader.h"

#include <array>
#include <string>

#include "core/dialogs.h"
#include "core/image_text.h"
#include "core/model.h"
#include "core/normalise.h"
#include "core/notetables.h"
#include "core/options.h"
#include "core/pt3_format.h"
#include "core/stream_cursor.h"

namespace {

using namespace pt3;

constexpr uint8_t kEnvelopeOff = 15;
// Version-6 two-chip check: each position names a pattern 24..47 whose
// partner 47 - p must have plausible stream offsets.
constexpr int kTurboSoundPatterns = 48;
constexpr int kTurboSoundFirstPattern = 24;
constexpr uint16_t kTurboSoundLowestStream = 100;
constexpr int32_t kTurboSoundStreamMargin = 4;
constexpr char kTurboSoundQuestion[] =
    "This PT 3.6 module can contain Turbo Sound data. Try to import?";

struct TPT3Channel {
  TStreamCursor Stream;
  uint8_t RowsLeft = 1;       // rows until the next entry
  uint8_t RowsPerEntry = 1;   // 0 acts as 256
  uint8_t Ornament = 0;       // current ornament
};

struct TPT3Reader {
  const TSpeccyModule& Image;
  int32_t Length;
  uint16_t PatternTable = 0;
  std::array<TPT3Channel, kChannels> Channels{};
  uint8_t Noise = 0;
  bool Failed = false;
};

bool StartsWith(const TSpeccyModule& image, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (image.Byte(static_cast<uint32_t>(i)) != static_cast<uint8_t>(text[i])) return false;
  }
  return true;
}

uint8_t VersionDigit(const TSpeccyModule& image) { return image.Byte(kVersionDigit); }

int32_t FeaturesLevelOf(const TSpeccyModule& image) {
  if (StartsWith(image, kProTrackerId)) {
    const uint8_t digit = VersionDigit(image);
    if (digit >= '0' && digit <= '5') return 0;
    if (digit >= '7' && digit <= '9') return 2;
    return 1;
  }
  return StartsWith(image, kOwnId) ? 1 : 0;
}

// The low 8 bits of a signed word's magnitude.
uint8_t MagnitudeLow(uint16_t step) {
  const bool negative = (step & 0x8000) != 0;
  return static_cast<uint8_t>(negative ? static_cast<uint16_t>(0u - step) : step);
}

bool IsNegative(uint16_t step) { return (step & 0x8000) != 0; }

TSampleTick DecodeSampleTick(const TSpeccyModule& image, uint32_t offset) {
  const uint8_t b0 = image.Byte(offset);
  const uint8_t b1 = image.Byte(offset + 1);
  TSampleTick tick;
  tick.EnvelopeOn = (b0 & kTickEnvelopeOff) == 0;
  const int shift = (b0 & kTickShiftMask) >> 1;   // 5-bit two's complement
  tick.NoiseEnvelopeShift = static_cast<int8_t>(shift >= 16 ? shift - 32 : shift);
  tick.VolumeSlideUp = (b0 & kTickSlideUp) != 0;
  tick.VolumeSlide = (b0 & kTickSlide) != 0;
  tick.Volume = static_cast<uint8_t>(b1 & kTickVolumeMask);
  tick.ToneOn = (b1 & kTickToneOff) == 0;
  tick.NoiseEnvelopeAccumulate = (b1 & kTickNoiseEnvAccumulate) != 0;
  tick.ToneAccumulate = (b1 & kTickToneAccumulate) != 0;
  tick.NoiseOn = (b1 & kTickNoiseOff) == 0;
  tick.ToneShift = static_cast<int16_t>(image.Word(offset + 2));
  return tick;
}

void ReadSamples(const TSpeccyModule& image, TModule& module) {
  for (int i = 1; i <= kSampleSlots; ++i) {
    const uint16_t offset = image.Word(kSampleTable + 2 * i);
    module.SampleSlot(i).reset();
    if (offset == 0) continue;
    auto sample = std::make_unique<TSample>();
    sample->Loop = image.Byte(offset);
    // Ticks holds 64 entries: a longer sample is cut to them.
    const uint8_t length = image.Byte(offset + 1u);
    sample->Length = length > kSampleTicks ? kSampleTicks : length;
    sample->Enabled = true;
    for (int t = 0; t < sample->Length; ++t) {
      sample->Ticks[t] = DecodeSampleTick(image, offset + 2u + kSampleTickSize * t);
    }
    module.SampleSlot(i) = std::move(sample);
  }
}

void ReadOrnaments(const TSpeccyModule& image, TModule& module) {
  module.OrnamentSlot(0).reset();   // ornament 0 is never read
  for (int i = 1; i < kOrnamentSlots; ++i) {
    const uint16_t offset = image.Word(kOrnamentTable + 2 * i);
    module.OrnamentSlot(i).reset();
    if (offset == 0) continue;
    auto ornament = std::make_unique<TOrnament>();
    ornament->Loop = image.Byte(offset);
    ornament->Length = image.Byte(offset + 1u);
    for (int s = 0; s < ornament->Length; ++s) ornament->Steps[s] = image.SignedByte(offset + 2u + s);
    module.OrnamentSlot(i) = std::move(ornament);
  }
}

// A deep copy: the two modules of a two-chip file share no memory.
ModulePtr CloneModule(const TModule& source) {
  auto copy = std::make_unique<TModule>();
  copy->Title = source.Title;
  copy->Author = source.Author;
  copy->NoteTable = source.NoteTable;
  copy->InitialDelay = source.InitialDelay;
  copy->Positions = source.Positions;
  copy->FeaturesLevel = source.FeaturesLevel;
  copy->OwnHeader = source.OwnHeader;
  copy->ChannelEnable = source.ChannelEnable;
  copy->StartState = source.StartState;
  for (int i = 1; i <= kSampleSlots; ++i) {
    if (PSample s = source.Sample(i)) copy->SampleSlot(i) = std::make_unique<TSample>(*s);
  }
  for (int i = 0; i < kOrnamentSlots; ++i) {
    if (POrnament o = source.Ornament(i)) copy->OrnamentSlot(i) = std::make_unique<TOrnament>(*o);
  }
  for (int i = kTestPattern; i <= kMaxPattern; ++i) {
    if (PPattern p = source.Pattern(i)) copy->PatternSlot(i) = std::make_unique<TPattern>(*p);
  }
  return copy;
}

// Reads one entry of a channel stream into its cell of the row.
void DecodePT3ChannelRow(TPT3Reader& reader, TPatternRow& row, int channel) {
  TPT3Channel& state = reader.Channels[channel];
  TStreamCursor& in = state.Stream;
  TChannelLine& cell = row.Channel[channel];
  uint8_t command = 0;   // the command byte that remains in the entry
  while (true) {
    const uint8_t b = in.Byte();
    if (in.Exhausted()) break;
    if (b == kEndOfPattern) continue;
    if (b <= kCodeLastCommand) {
      if (b <= kCodeOnOff || b == kCodeEnvelopeSlide || b == kCodeSpeed) command = b;
    } else if (b == kCodeEnvelopeOffSample) {
      cell.Envelope = kEnvelopeOff;
      cell.Ornament = state.Ornament;
      cell.Sample = static_cast<uint8_t>(in.Byte() / 2);
    } else if (b <= kCodeLastEnvelopeSample) {
      cell.Envelope = static_cast<uint8_t>(b - kCodeEnvelopeOffSample);
      row.Envelope = in.BigWord();
      cell.Ornament = state.Ornament;
      cell.Sample = static_cast<uint8_t>(in.Byte() / 2);
    } else if (b <= kCodeLastNoise) {
      reader.Noise = static_cast<uint8_t>(b - kCodeNoise);
    } else if (b <= kCodeLastOrnament) {
      state.Ornament = static_cast<uint8_t>(b - kCodeOrnament);
      cell.Ornament = state.Ornament;
      if (b == kCodeOrnament && cell.Envelope == 0) cell.Envelope = kEnvelopeOff;
    } else if (b <= kCodeLastNote) {
      cell.Note = static_cast<int8_t>(b - kCodeNote);
      break;
    } else if (b == kCodeEnvelopeOff) {
      cell.Envelope = kEnvelopeOff;
      cell.Ornament = state.Ornament;
    } else if (b == kCodeRowsPerEntry) {
      state.RowsPerEntry = in.Byte();
    } else if (b <= kCodeLastEnvelope) {
      cell.Envelope = static_cast<uint8_t>(b - kCodeEnvelopeBase);
      row.Envelope = in.BigWord();
      cell.Ornament = state.Ornament;
    } else if (b == kCodeRelease) {
      cell.Note = kReleaseNote;
      break;
    } else if (b <= kCodeLastVolume) {
      cell.Volume = static_cast<int8_t>(b - kCodeVolume);
    } else if (b == kCodeRowEnd) {
      break;
    } else if (b <= kCodeLastSample) {
      cell.Sample = static_cast<uint8_t>(b - kCodeSample);
    } else {
      cell.Envelope = kEnvelopeOff;
      state.Ornament = static_cast<uint8_t>(b - kCodeOrnamentEnvelopeOff);
      cell.Ornament = state.Ornament;
      cell.Sample = static_cast<uint8_t>(in.Byte() / 2);
    }
  }

  TAdditionalCommand& c = cell.Command;
  switch (command) {
    case kCodeToneSlide: {
      c.Delay = in.Byte();
      const uint16_t step = in.Word();
      c.Number = IsNegative(step) ? kCmdSlideUp : kCmdSlideDown;
      c.Parameter = MagnitudeLow(step);
      break;
    }
    case kCodePortamento: {
      c.Delay = in.Byte();
      in.Skip(2);   // the distance: the player works it out from the notes
      c.Number = kCmdPortamento;
      c.Parameter = MagnitudeLow(in.Word());
      break;
    }
    case kCodeSamplePosition:
      c.Number = kCmdSamplePosition;
      c.Parameter = in.Byte();
      break;
    case kCodeOrnamentPosition:
      c.Number = kCmdOrnamentPosition;
      c.Parameter = in.Byte();
      break;
    case kCodeOnOff: {
      const uint8_t on = in.Byte();
      const uint8_t off = in.Byte();
      c.Number = kCmdOnOff;
      c.Parameter = static_cast<uint8_t>(on * 16 + off);
      break;
    }
    case kCodeEnvelopeSlide: {
      c.Delay = in.Byte();
      const uint16_t step = in.Word();
      c.Number = IsNegative(step) ? kCmdEnvelopeSlideDown : kCmdEnvelopeSlideUp;
      c.Parameter = MagnitudeLow(step);
      break;
    }
    case kCodeSpeed:
      c.Number = kCmdSpeed;
      c.Parameter = in.Byte();
      break;
    default:
      break;
  }
  state.RowsLeft = state.RowsPerEntry;
  if (in.Exhausted()) reader.Failed = true;
}

// Decodes file pattern `source` into slot `index`, unless that slot is filled.
void DecodePT3Pattern(TPT3Reader& reader, TModule& module, int index, int source) {
  if (module.Pattern(index) != nullptr) return;
  module.PatternSlot(index) = NewPattern();
  TPattern& pattern = *module.Pattern(index);
  const uint32_t entry = reader.PatternTable + kPatternEntrySize * static_cast<uint32_t>(source);
  for (int ch = 0; ch < kChannels; ++ch) {
    reader.Channels[ch] = TPT3Channel{};
    reader.Channels[ch].Stream = TStreamCursor(reader.Image, reader.Image.Word(entry + 2u * ch));
  }
  reader.Noise = 0;
  int row = 0;
  for (; row < kMaxPatternRows; ++row) {
    bool ended = false;
    for (int ch = 0; ch < kChannels && !ended; ++ch) {
      TPT3Channel& state = reader.Channels[ch];
      if (--state.RowsLeft != 0) continue;
      if (ch == kChannelA && state.Stream.Peek() == kEndOfPattern) {
        ended = true;
      } else {
        DecodePT3ChannelRow(reader, pattern.Rows[row], ch);
        ended = reader.Failed;   // a stream without an end: the pattern ends here
      }
    }
    if (ended) break;
    pattern.Rows[row].Noise = reader.Noise;
  }
  pattern.Length = row;
}

// Chip 1 and chip 2 play one pattern number together; a speed command in
// either is carried into the other so that both keep the same time.
void MirrorSpeed(TPattern& chip1, TPattern& chip2) {
  constexpr int kOrder[kChannels] = {2, 1, 0};   // C, B, A
  for (int r = 0; r < kMaxPatternRows; ++r) {
    auto& cells1 = chip1.Rows[r].Channel;
    auto& cells2 = chip2.Rows[r].Channel;
    const TAdditionalCommand* speed = nullptr;
    for (int ch : kOrder) {
      if (cells2[ch].Command.Number == kCmdSpeed) {
        speed = &cells2[ch].Command;
        break;
      }
    }
    if (speed != nullptr) {
      for (int ch : kOrder) {
        const uint8_t n = cells1[ch].Command.Number;
        if (n == kCmdNone || n == kCmdSpeed) {
          cells1[ch].Command = *speed;
          break;
        }
      }
      continue;
    }
    for (int ch : kOrder) {
      if (cells1[ch].Command.Number != kCmdSpeed) continue;
      for (int to : kOrder) {
        if (cells2[to].Command.Number == kCmdNone) {
          cells2[to].Command = cells1[ch].Command;
          break;
        }
      }
      break;
    }
  }
}

// Number of entries of the position list (at most 256, up to 0xFF).
int PositionCount(const TSpeccyModule& image) {
  int i = 0;
  while (i < kMaxPositions && image.Byte(kPositionList + i) != kPositionEnd) ++i;
  return i;
}

int PositionPattern(const TSpeccyModule& image, int i) {
  return image.Byte(kPositionList + i) / kPositionScale;
}

// The version-6 two-chip form: plausible only when every position names a
// pattern 24..47 whose partner 47 - p has streams inside the file. A pattern
// above 47 would put the partner's entry before the table: not plausible.
bool CheckPT3TurboSound(const TPT3Reader& reader) {
  if (VersionDigit(reader.Image) != '6') return false;
  const int count = PositionCount(reader.Image);
  for (int i = 0; i < count; ++i) {
    const int v = PositionPattern(reader.Image, i);
    if (v < kTurboSoundFirstPattern || v >= kTurboSoundPatterns) return false;
    const uint32_t entry =
        reader.PatternTable + kPatternEntrySize * static_cast<uint32_t>(kTurboSoundPatterns - 1 - v);
    for (int ch = 0; ch < kChannels; ++ch) {
      const uint16_t stream = reader.Image.Word(entry + 2u * ch);
      if (stream < kTurboSoundLowestStream || stream >= reader.Length - kTurboSoundStreamMargin) {
        return false;
      }
    }
  }
  return MessageDialog(kTurboSoundQuestion, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
}

void ReadHeader(const TSpeccyModule& image, TModule& module) {
  if (Options.DetectFeaturesLevel) module.FeaturesLevel = FeaturesLevelOf(image);
  if (Options.DetectOwnHeader) module.OwnHeader = !StartsWith(image, kProTrackerId);
  module.Title = TrimmedImageText(image, kTitle, kNameSize);
  module.Author = TrimmedImageText(image, kAuthor, kNameSize);
  const uint8_t table = image.Byte(kNoteTable);
  module.NoteTable = table < kNoteTableCount ? table : 1;
  module.InitialDelay = image.Byte(kInitialDelay);
  module.Positions.Loop = image.Byte(kLoopPosition);
  module.Positions.Value.fill(0);
}

}  // namespace

bool LoadPT3(const TSpeccyModule& image, int32_t length, TModule& module, ModulePtr& second) {
  TPT3Reader reader{image, length};
  reader.PatternTable = image.Word(kPatternTable);
  ReadHeader(image, module);
  ReadOrnaments(image, module);
  ReadSamples(image, module);
  for (int i = 0; i <= kMaxPattern; ++i) module.PatternSlot(i).reset();
  second.reset();

  int chipPatterns = image.Byte(kTwoChipMarker);
  const uint8_t digit = VersionDigit(image);
  const bool twoChipVersion = digit >= '7' && digit <= '9';
  if (chipPatterns != kOneChipMarker && twoChipVersion) {
    second = CloneModule(module);
  } else if (CheckPT3TurboSound(reader)) {
    chipPatterns = kTurboSoundPatterns;
    second = CloneModule(module);
  }

  const int count = PositionCount(image);
  int i = 0;
  for (; i < count && !reader.Failed; ++i) {
    const int p = PositionPattern(image, i);
    if (!second) {
      module.Positions.Value[i] = p;
      DecodePT3Pattern(reader, module, p, p);
      continue;
    }
    // Both chips play pattern number N - 1 - p: chip 1 from file pattern p,
    // chip 2 from file pattern N - 1 - p. A number outside the model's
    // slots ends both position lists here.
    const int v = chipPatterns - p - 1;
    if (v < 0 || v > kMaxPattern) break;
    module.Positions.Value[i] = v;
    second->Positions.Value[i] = v;
    DecodePT3Pattern(reader, *second, v, v);
    if (reader.Failed) break;
    DecodePT3Pattern(reader, module, v, p);
    MirrorSpeed(*module.Pattern(v), *second->Pattern(v));
  }
  module.Positions.Length = i;
  NormaliseModule(module);
  if (second) {
    second->Positions.Length = i;
    NormaliseModule(*second);
  }
  return !reader.Failed;
}
