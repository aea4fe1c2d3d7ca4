// SQT reader: the position list, one module pattern per distinct position
// combination, and the channel byte code decoded row by row with the
// decoder state the format's player keeps (saved event for repeats, volume
// codes, running delay, envelope and ornament state). Samples and
// ornaments are read at the end, once it is known which are used and
// which sample each ornament is first played with.
// Not modelled: nothing is validated; reads wrap with the image.
#include "importers/sqt_reader.h"

#include <algorithm>
#include <array>

#include "core/stream_cursor.h"
#include "importers/combinations.h"
#include "importers/first_use.h"
#include "importers/import_module.h"
#include "importers/row_loop.h"
#include "importers/sqt_instruments.h"

namespace {

// Header words (the image is rebased: they are image offsets).
constexpr uint32_t kPatternTable = 6;
constexpr uint32_t kPositionList = 8;
constexpr uint32_t kLoopEntry = 10;

// Position entry: channel C in bytes 0-1, B in 2-3, A in 4-5, delay in 6.
constexpr uint32_t kPositionSize = 7;
constexpr uint32_t kPositionDelay = 6;
constexpr uint8_t kEffectsSwitch = 0x80;
constexpr uint8_t kPatternNumberMask = 0x7F;
using TSQTCombination = std::array<uint8_t, kPositionSize>;

// Channel stream codes.
constexpr uint8_t kLastNoteCode = 0x5F;
constexpr uint8_t kCommandCode = 0x60;            // 0x60..0x6E: command code - 0x60
constexpr uint8_t kReleaseCode = 0x6F;
constexpr uint8_t kLastReleaseCommandCode = 0x7F; // 0x70..0x7F: release, command code - 0x6F
constexpr uint8_t kLastRelativeNoteCode = 0x9F;
constexpr uint8_t kLastSkipCode = 0xBF;           // 0xC0..0xFF: sample
constexpr uint8_t kRelativeDown = 0x10;
constexpr uint8_t kRepeatNow = 0x10;
constexpr uint8_t kLowNibble = 0x0F;
constexpr uint8_t kSampleMask = 0x1F;
constexpr int32_t kNoteBase = 2;                  // note code 0 is note 2

// Note tail.
constexpr uint8_t kTailInstrument = 0x80;         // below: a command and its parameter
constexpr uint8_t kTailOrnamentFollows = 0x40;
constexpr uint8_t kTailOrnamentHighBit = 0x01;  // adds 16 to the ornament in the next byte
constexpr int32_t kOrnamentHighValue = 16;

// Command numbers.
constexpr int32_t kSetVolume = 1;
constexpr int32_t kAddVolume = 2;
constexpr int32_t kSetAllVolumes = 3;
constexpr int32_t kAddAllVolumes = 4;
constexpr int32_t kSetDelay = 5;
constexpr int32_t kAddDelay = 6;
constexpr int32_t kSlideUp = 7;
constexpr int32_t kSlideDown = 8;
constexpr uint8_t kDelayMask = 0x1F;
constexpr int32_t kDelayForZero = 32;
constexpr uint8_t kEnvelopeShapeMask = 0x0F;
constexpr uint8_t kEnvelopeShapeUnused = 15;
constexpr uint8_t kEnvelopeShapeForUnused = 7;

constexpr int32_t kMaxVolumeCode = 15;
constexpr uint8_t kEnvelopeOff = 15;
constexpr int32_t kMaxTransposition = 8;
constexpr int32_t kFileOrnaments = 32;
constexpr int32_t kModuleOrnaments = kOrnamentSlots - 1;
constexpr int32_t kFileSamples = 32;
constexpr int32_t kUndecided = -1;   // no ornament chosen yet in this pattern
constexpr int32_t kNoEvent = -1;
constexpr int kDecodeOrder[kChannels] = {2, 1, 0};   // C, B, A

struct TSQTChannel {
  TStreamCursor Stream;
  int32_t Skip = 0;
  bool RepeatOnSkip = false;
  int32_t SavedEvent = kNoEvent;   // offset of the last note or sample code
  bool EnvelopeOn = false;
  int32_t Sample = 0;
  int32_t Ornament = kUndecided;
  int32_t LastNote = 0;
  // From the position that made the pattern.
  int32_t Transposition = 0;
  bool Effects = false;
};

struct TSQTReader {
  const TSpeccyModule& Image;
  TModule& Module;
  std::array<TSQTChannel, kChannels> Channels{};
  std::array<int32_t, kChannels> VolumeCodes{};
  int32_t Delay = 0;
  uint8_t EnvelopeShape = 0;
  uint16_t EnvelopePeriod = 0;
  TFirstUseNumbers<kFileOrnaments> Ornaments{kModuleOrnaments};
  std::array<int32_t, kOrnamentSlots> Companion{};   // SQT sample per module ornament
  std::array<bool, kFileSamples> UsedSamples{};
};

// One channel step: the cell it writes, and the sample reset's memory.
struct TSQTStep {
  TSQTReader& Reader;
  TSQTChannel& State;
  TPatternRow& Row;
  TChannelLine& Cell;
  int Channel;
  bool Reset = false;
  int32_t Replaced = 0;   // the ornament that the sample reset replaced
};

int8_t CellVolume(int32_t code) {
  const int32_t volume = kMaxVolumeCode - code;
  return static_cast<int8_t>(volume == 0 ? 1 : volume);
}

int32_t Transposition(uint8_t code) {
  return code <= kMaxTransposition ? code : kMaxTransposition - code;
}

int32_t WrapDelay(int32_t delay) {
  const int32_t d = delay & kDelayMask;
  return d == 0 ? kDelayForZero : d;
}

int32_t LimitNote(int32_t note) { return std::clamp<int32_t>(note, 0, kNoteCount - 1); }

void SetSQTSample(TSQTStep& step, int32_t sample) {
  TSQTChannel& s = step.State;
  if (s.EnvelopeOn || s.Ornament != 0) {
    step.Reset = true;
    step.Replaced = s.Ornament;
    s.Ornament = 0;
    s.EnvelopeOn = false;
    step.Cell.Envelope = kEnvelopeOff;
    step.Cell.Ornament = 0;
  }
  if (sample != 0) step.Reader.UsedSamples[static_cast<size_t>(sample)] = true;
  if (s.Sample != sample) {
    s.Sample = sample;
    step.Cell.Sample = static_cast<uint8_t>(sample);
  }
  if (sample != 0) step.Cell.Note = static_cast<int8_t>(s.LastNote);
}

void SetSQTOrnament(TSQTStep& step, int32_t ornament) {
  TSQTChannel& s = step.State;
  const int32_t number = step.Reader.Ornaments.NumberFor(ornament);
  if (number == 0) return;   // no module number left
  if (step.Reset) {
    s.Ornament = step.Replaced;
    if (!s.EnvelopeOn) step.Cell.Envelope = 0;
  }
  if (!s.EnvelopeOn && s.Ornament == number) return;
  s.Ornament = number;
  if (s.EnvelopeOn) {
    step.Cell.Envelope = step.Reader.EnvelopeShape;
    step.Row.Envelope = step.Reader.EnvelopePeriod;
  } else {
    step.Cell.Envelope = kEnvelopeOff;
  }
  step.Cell.Ornament = static_cast<uint8_t>(number);
}

void SetVolumeCode(TSQTStep& step, int channel, int32_t code) {
  step.Reader.VolumeCodes[static_cast<size_t>(channel)] = code & kMaxVolumeCode;
  step.Row.Channel[static_cast<size_t>(channel)].Volume = CellVolume(code & kMaxVolumeCode);
}

void SetDelay(TSQTStep& step, int32_t delay) {
  step.Reader.Delay = WrapDelay(delay);
  step.Cell.Command.Number = kCmdSpeed;
  step.Cell.Command.Parameter = static_cast<uint8_t>(step.Reader.Delay);
}

void SetEnvelope(TSQTStep& step, int32_t command, uint8_t period) {
  TSQTReader& r = step.Reader;
  step.State.EnvelopeOn = true;
  uint8_t shape = static_cast<uint8_t>((command - 1) & kEnvelopeShapeMask);
  if (shape == kEnvelopeShapeUnused) shape = kEnvelopeShapeForUnused;
  r.EnvelopeShape = shape;
  step.Cell.Envelope = shape;
  if (step.State.Ornament != kUndecided) step.Cell.Ornament = static_cast<uint8_t>(step.State.Ornament);
  r.EnvelopePeriod = period;
  step.Row.Envelope = period;
}

// Commands 1..6 act only where the channel's effects switch is on; their
// parameter has been read either way.
void ApplySQTCommand(TSQTStep& step, int32_t command, uint8_t p) {
  TSQTReader& r = step.Reader;
  if (command >= kSetVolume && command <= kAddDelay && !step.State.Effects) return;
  const int32_t own = r.VolumeCodes[static_cast<size_t>(step.Channel)];
  switch (command) {
    case kSetVolume: SetVolumeCode(step, step.Channel, p); break;
    case kAddVolume: SetVolumeCode(step, step.Channel, own + p); break;
    case kSetAllVolumes:
      for (int c = 0; c < kChannels; ++c) SetVolumeCode(step, c, p);
      break;
    case kAddAllVolumes:
      for (int c = 0; c < kChannels; ++c) SetVolumeCode(step, c, r.VolumeCodes[static_cast<size_t>(c)] + p);
      break;
    case kSetDelay: SetDelay(step, p); break;
    case kAddDelay: SetDelay(step, r.Delay + p); break;
    case kSlideUp: step.Cell.Command = TAdditionalCommand{kCmdSlideUp, 1, p}; break;
    case kSlideDown: step.Cell.Command = TAdditionalCommand{kCmdSlideDown, 1, p}; break;
    default: SetEnvelope(step, command, p); break;
  }
}

// What follows a note code: a command, or a sample, an ornament and a
// command packed into one to three bytes.
void DecodeSQTNoteTail(TSQTStep& step, TStreamCursor& in) {
  const uint8_t b = in.Byte();
  if (b < kTailInstrument) {
    ApplySQTCommand(step, b, in.Byte());
    return;
  }
  const int32_t sample = (b >> 1) & kSampleMask;
  if (sample != 0) SetSQTSample(step, sample);
  if ((b & kTailOrnamentFollows) == 0) return;
  const uint8_t c = in.Byte();
  const int32_t ornament = (c >> 4) + ((b & kTailOrnamentHighBit) != 0 ? kOrnamentHighValue : 0);
  if (ornament != 0) SetSQTOrnament(step, ornament);
  if ((c & kLowNibble) != 0) ApplySQTCommand(step, c & kLowNibble, in.Byte());
}

// Plays the saved note or sample event again without moving the read
// offset; nothing when the channel has none yet.
void RepeatSQTEvent(TSQTStep& step) {
  if (step.State.SavedEvent == kNoEvent) return;
  TStreamCursor in(step.Reader.Image, static_cast<uint16_t>(step.State.SavedEvent));
  in.BeginEntry();
  const uint8_t code = in.Byte();
  if (code < kTailInstrument) {
    DecodeSQTNoteTail(step, in);
  } else {
    SetSQTSample(step, code & kSampleMask);
  }
}

void DecodeSQTCode(TSQTStep& step) {
  TSQTChannel& s = step.State;
  TStreamCursor& in = s.Stream;
  in.BeginEntry();
  const uint16_t at = in.Offset();
  const uint8_t code = in.Byte();
  if (code <= kLastNoteCode) {
    s.LastNote = LimitNote(code + s.Transposition + kNoteBase);
    step.Cell.Note = static_cast<int8_t>(s.LastNote);
    s.SavedEvent = at;
    DecodeSQTNoteTail(step, in);
  } else if (code < kReleaseCode) {
    ApplySQTCommand(step, code - kCommandCode, in.Byte());
  } else if (code <= kLastReleaseCommandCode) {
    step.Cell.Note = kReleaseNote;
    if (code != kReleaseCode) ApplySQTCommand(step, code - kReleaseCode, in.Byte());
  } else if (code <= kLastRelativeNoteCode) {
    const int32_t change = code & kLowNibble;
    s.LastNote = LimitNote(s.LastNote + ((code & kRelativeDown) != 0 ? -change : change));
    step.Cell.Note = static_cast<int8_t>(s.LastNote);
    RepeatSQTEvent(step);
  } else if (code <= kLastSkipCode) {
    s.Skip = code & kLowNibble;
    if ((code & kRepeatNow) != 0) {
      s.RepeatOnSkip = s.Skip != 0;
      RepeatSQTEvent(step);
    }
  } else {
    s.SavedEvent = at;
    SetSQTSample(step, code & kSampleMask);
  }
}

void DecodeSQTChannelRow(TSQTReader& r, TPatternRow& row, int channel) {
  TSQTChannel& s = r.Channels[static_cast<size_t>(channel)];
  TSQTStep step{r, s, row, row.Channel[static_cast<size_t>(channel)], channel};
  if (s.Skip != 0) {
    --s.Skip;
    if (s.RepeatOnSkip) RepeatSQTEvent(step);
  } else {
    s.RepeatOnSkip = false;
    DecodeSQTCode(step);
  }
  if (s.Ornament >= 1 && s.Ornament < kOrnamentSlots && r.Companion[static_cast<size_t>(s.Ornament)] == 0) {
    r.Companion[static_cast<size_t>(s.Ornament)] = s.Sample;
  }
}

// The position's delay goes into row 0 as a speed command unless one is
// there: in the first free cell of A and B, else in C over what C holds
// (C keeps its command's delay field).
void PlaceStartSpeed(TPatternRow& row, uint8_t delay) {
  auto& cells = row.Channel;
  for (const TChannelLine& cell : cells) {
    if (cell.Command.Number == kCmdSpeed) return;
  }
  TAdditionalCommand* target = &cells[2].Command;
  for (int c = 0; c < 2; ++c) {
    if (cells[static_cast<size_t>(c)].Command.Number == kCmdNone) {
      target = &cells[static_cast<size_t>(c)].Command;
      break;
    }
  }
  target->Number = kCmdSpeed;
  target->Parameter = delay;
}

void BuildSQTPattern(TSQTReader& r, int32_t number, const TSQTCombination& position) {
  r.Module.PatternSlot(number) = NewPattern();
  TPattern& pattern = *r.Module.Pattern(number);
  const uint16_t table = r.Image.Word(kPatternTable);
  for (int c = 0; c < kChannels; ++c) {
    const uint32_t field = 2u * static_cast<uint32_t>(kChannels - 1 - c);   // C first
    const uint8_t head = position[field];
    const uint8_t volume = position[field + 1];
    TSQTChannel& s = r.Channels[static_cast<size_t>(c)];
    const int32_t savedEvent = s.SavedEvent;   // carried from pattern to pattern
    s = TSQTChannel{};
    s.SavedEvent = savedEvent;
    s.Stream = TStreamCursor(r.Image, r.Image.Word(table + 2u * (head & kPatternNumberMask)));
    s.Effects = (head & kEffectsSwitch) != 0;
    s.Transposition = Transposition(volume >> 4);
    r.VolumeCodes[static_cast<size_t>(c)] = volume & kLowNibble;
    pattern.Rows[0].Channel[static_cast<size_t>(c)].Volume = CellVolume(volume & kLowNibble);
  }
  // Channel C's pattern gives the length; every channel skips its own length byte.
  pattern.Length = r.Channels[2].Stream.Peek();
  for (TSQTChannel& s : r.Channels) s.Stream.SetOffset(static_cast<uint16_t>(s.Stream.Offset() + 1));
  r.Delay = position[kPositionDelay];
  for (int32_t row = 0; row < pattern.Length; ++row) {
    for (int c : kDecodeOrder) DecodeSQTChannelRow(r, pattern.Rows[static_cast<size_t>(row)], c);
  }
  PlaceStartSpeed(pattern.Rows[0], position[kPositionDelay]);
}

void ReadPositions(TSQTReader& r) {
  TModule& m = r.Module;
  TCombinationTable<TSQTCombination> combinations;
  const uint32_t list = r.Image.Word(kPositionList);
  const uint32_t loopEntry = r.Image.Word(kLoopEntry);
  for (uint32_t j = 0; j < kMaxPositions; ++j) {
    const uint32_t entry = list + kPositionSize * j;
    if (r.Image.Byte(entry) == 0) break;
    TSQTCombination position{};
    for (uint32_t b = 0; b < kPositionSize; ++b) position[b] = r.Image.Byte(entry + b);
    const auto found = combinations.FindOrAdd(position);
    if (!AppendPosition(m, found.Number)) break;
    if (entry == loopEntry) m.Positions.Loop = static_cast<int32_t>(j);
    if (m.InitialDelay == 0) m.InitialDelay = position[kPositionDelay];
    if (found.New) BuildSQTPattern(r, found.Number, position);
  }
}

void ReadInstruments(TSQTReader& r) {
  for (int32_t i = 1; i < kFileOrnaments; ++i) {
    const uint8_t number = r.Ornaments.Given(i);
    if (number == 0) continue;
    r.Module.OrnamentSlot(number) = std::make_unique<TOrnament>(ReadSQTOrnament(r.Image, i, r.Companion[number]));
  }
  for (int32_t i = 1; i < kFileSamples; ++i) {
    if (r.UsedSamples[static_cast<size_t>(i)]) r.Module.SampleSlot(i) = std::make_unique<TSample>(ReadSQTSample(r.Image, i));
  }
}

}  // namespace

bool LoadSQT(const TSpeccyModule& image, TModule& module) {
  ClearModuleSlots(module);
  module.Title.clear();
  module.Author.clear();
  module.NoteTable = 1;
  module.InitialDelay = 0;
  module.Positions = TPosition{};
  TSQTReader reader{image, module};
  ReadPositions(reader);
  ReadInstruments(reader);
  return FinishImport(module, true);
}
