// The PSM channel byte code. Channels are decoded C, B, A in every row, and
// channel C's 0xFF ends the pattern, so the row loop runs over the streams
// in that order. A channel's row counter counts down to 0 and then decodes
// a cell; the cell sets it again from the channel's row duration (the row
// loop's skip is one less). Not modelled: nothing checks the stream
// pointers or the 0xF9 targets against the file.
#include "importers/psm_patterns.h"

#include <algorithm>

#include "core/notetables.h"
#include "core/wrap.h"

namespace {

constexpr uint32_t kPatternEntrySize = 7;
constexpr uint32_t kFirstStreamPointer = 1;   // A, B, C from byte 1 of the entry
constexpr uint8_t kEndOfPattern = 0xFF;

// Code ranges of the channel streams.
constexpr uint8_t kLastNoteCode = 0x5F;
constexpr uint8_t kReleaseCode = 0x60;
constexpr uint8_t kSampleCode = 0x61;
constexpr uint8_t kLastSampleCode = 0x6F;
constexpr uint8_t kOrnamentCode = 0x70;
constexpr uint8_t kLastOrnamentCode = 0x8F;
constexpr uint8_t kNoNoteCode = 0x90;
constexpr uint8_t kVolumeBase = 0x90;
constexpr uint8_t kLastVolumeCode = 0x9F;
constexpr uint8_t kEnvelopeOffCode = 0xA0;
constexpr uint8_t kNoteEnvelopeCode = 0xA1;    // 0xA1-0xB0: envelope that follows the note
constexpr uint8_t kLastNoteEnvelopeCode = 0xB0;
constexpr uint8_t kPeriodEnvelopeCode = 0xB1;  // 0xB1-0xB7: envelope with a period byte
constexpr uint8_t kLastPeriodEnvelopeCode = 0xB7;
constexpr uint8_t kLastDurationCode = 0xF8;
constexpr uint8_t kRepeatCode = 0xF9;
constexpr uint8_t kModeCode = 0xFA;            // 0xFA, 0xFB: modes 0x20, 0x21
constexpr uint8_t kLastModeCode = 0xFB;

// Code 0xF9: target word at +1, count at +3, four bytes in all.
constexpr uint16_t kRepeatCodeSize = 4;

constexpr uint8_t kModeEnvelopeNote = 0x21;
constexpr uint8_t kModeBase = 0x20;
constexpr uint8_t kFlagEnvelope = 0x40;
constexpr uint8_t kFlagKeep = 0x80;            // notes keep bits 5-7 when set, 6-7 otherwise
constexpr uint8_t kFlagsKeptWide = 0xE0;
constexpr uint8_t kFlagsKeptNarrow = 0xC0;
constexpr uint8_t kFlagsEnvelopeOff = 0xA0;
constexpr uint8_t kEnvelopeOff = 15;
constexpr uint8_t kFullVolume = 15;

constexpr int32_t kNoteBase = 48;              // first note of a pattern: transposition + 48 - step
constexpr int32_t kNoteWrap = 96;
constexpr int32_t kCellNoteOffset = 2;

// Envelope periods: a period byte from 0xF1 gives (byte AND 0x0F) * 256.
constexpr uint8_t kHighPeriodByte = 0xF1;
constexpr uint8_t kLowNibble = 0x0F;
constexpr uint8_t kFirstPeriodShape = 8;
// Envelope that follows the note: a note of note table 1 from entry 50.
constexpr int kEnvelopeNoteTable = 1;
constexpr int32_t kEnvelopeNoteFirst = 50;
constexpr int32_t kEnvelopeNoteSpan = 48;
constexpr int32_t kEnvelopeNoteLast = 45;

struct TPSMPatternDecoder {
  TPSMSong& Song;
  int32_t Transposition;
  TPattern& Pattern;
  std::array<TRowChannel, kChannels> Streams{};   // C, B, A

  void DecodeChannel(int stream, int32_t row);
  void PlayNote(TPSMChannel& channel, uint8_t step, TPatternRow& line, TChannelLine& cell);
  void EndCell(TPSMChannel& channel, TChannelLine& cell);
};

// The module channel (A = 0) of row-loop stream `stream` (C first).
int ChannelOfStream(int stream) { return kChannels - 1 - stream; }

void SetPeriodEnvelope(const TPSMChannel& channel, TPatternRow& line, TChannelLine& cell) {
  cell.Envelope = static_cast<uint8_t>(channel.EnvelopeCode - kPeriodEnvelopeCode + kFirstPeriodShape);
  const uint8_t period = channel.PeriodByte;
  line.Envelope = period >= kHighPeriodByte ? static_cast<uint16_t>((period & kLowNibble) << 8) : period;
}

// The envelope of codes 0xA1-0xB0: saw-tooth or triangle shapes, the period
// of the note moved by 0, 12, 24 or 36 semitones, folded into 0..45.
void SetNoteEnvelope(const TPSMChannel& channel, TPatternRow& line, TChannelLine& cell) {
  const int32_t x = channel.EnvelopeCode - kNoteEnvelopeCode;
  cell.Envelope = static_cast<uint8_t>(kFirstPeriodShape + 2 * (x & 3));
  int32_t y = WrapU8(channel.Note + 3 * (x & 12));
  if (y >= kEnvelopeNoteSpan) y -= kEnvelopeNoteSpan;
  if (y >= kEnvelopeNoteSpan) y -= kEnvelopeNoteSpan;
  y = std::min(y, kEnvelopeNoteLast);
  line.Envelope = NotePeriod(kEnvelopeNoteTable, y + kEnvelopeNoteFirst);
}

void TPSMPatternDecoder::PlayNote(TPSMChannel& channel, uint8_t step, TPatternRow& line, TChannelLine& cell) {
  int8_t note = channel.Note < 0 ? WrapS8(Transposition + kNoteBase - step) : WrapS8(channel.Note - step);
  if (note < 0) note = WrapS8(note + kNoteWrap);
  channel.Note = note;
  cell.Note = static_cast<int8_t>(std::clamp<int32_t>(WrapS8(note + kCellNoteOffset), 0, kNoteCount - 1));
  channel.Flags &= (channel.Flags & kFlagKeep) != 0 ? kFlagsKeptWide : kFlagsKeptNarrow;
  if ((channel.Flags & kFlagEnvelope) == 0 || channel.Mode != kModeEnvelopeNote) return;
  channel.EnvelopeLatch = true;
  cell.Volume = kFullVolume;
  if (channel.EnvelopeCode >= kPeriodEnvelopeCode) {
    SetPeriodEnvelope(channel, line, cell);
  } else {
    SetNoteEnvelope(channel, line, cell);
  }
}

void TPSMPatternDecoder::EndCell(TPSMChannel& channel, TChannelLine& cell) {
  if (channel.Sample != kNoPSMSample) {
    const int32_t variant = (channel.Flags & kFlagEnvelope) != 0 ? channel.Volume : 0;
    const uint8_t number = Song.Numbering.SampleFor(channel.Sample, variant);
    if (cell.Note != kNoNote && number != channel.LastSample) {
      cell.Sample = number;
      channel.LastSample = number;
    }
  }
  if (channel.EnvelopeLatch && (channel.Flags & kFlagEnvelope) == 0) {
    channel.EnvelopeLatch = false;
    cell.Volume = static_cast<int8_t>(channel.Volume);
  }
}

void TPSMPatternDecoder::DecodeChannel(int stream, int32_t row) {
  const int c = ChannelOfStream(stream);
  TPSMChannel& channel = Song.Channels[static_cast<size_t>(c)];
  TRowChannel& rows = Streams[static_cast<size_t>(stream)];
  TStreamCursor& in = rows.Stream;
  TPatternRow& line = Pattern.Rows[static_cast<size_t>(row)];
  TChannelLine& cell = line.Channel[static_cast<size_t>(c)];
  if (channel.RepeatCount != 0 && --channel.RepeatCount == 0) in.SetOffset(channel.ReturnAddress);
  for (;;) {
    const uint16_t at = in.Offset();
    const uint8_t code = in.Byte();
    if (in.Exhausted()) return;
    if (code <= kLastNoteCode) {
      PlayNote(channel, code, line, cell);
      break;
    }
    if (code == kReleaseCode) {
      cell.Note = kReleaseNote;
      break;
    }
    if (code == kNoNoteCode || code > kLastModeCode) break;   // 0x90, 0xFC-0xFF
    if (code <= kLastSampleCode) {
      channel.Sample = static_cast<int8_t>(code - kSampleCode);
    } else if (code <= kLastOrnamentCode) {
      const int32_t ornament = code - kOrnamentCode;
      channel.Mode = static_cast<uint8_t>(ornament);
      channel.Flags = 0;
      cell.Envelope = kEnvelopeOff;
      cell.Ornament = Song.Numbering.OrnamentFor(ornament);
    } else if (code <= kLastVolumeCode) {
      channel.Volume = static_cast<uint8_t>(code - kVolumeBase);
      cell.Volume = static_cast<int8_t>(channel.Volume);
    } else if (code == kEnvelopeOffCode) {
      channel.Flags = kFlagsEnvelopeOff;
      cell.Envelope = kEnvelopeOff;
      cell.Ornament = 0;
    } else if (code <= kLastNoteEnvelopeCode) {
      channel.Mode = kModeEnvelopeNote;
      channel.Flags |= kFlagEnvelope;
      channel.EnvelopeCode = code;
    } else if (code <= kLastPeriodEnvelopeCode) {
      channel.EnvelopeLatch = true;
      cell.Volume = kFullVolume;
      channel.EnvelopeCode = code;
      channel.PeriodByte = in.Byte();
      SetPeriodEnvelope(channel, line, cell);
      channel.Flags |= kFlagEnvelope;
    } else if (code <= kLastDurationCode) {
      channel.RowDuration = static_cast<uint8_t>(code - kLastPeriodEnvelopeCode);
    } else if (code == kRepeatCode) {
      const uint16_t target = in.Word();
      channel.RepeatCount = in.Byte();
      channel.ReturnAddress = static_cast<uint16_t>(at + kRepeatCodeSize);
      in.SetOffset(target);
    } else {   // 0xFA, 0xFB
      channel.Mode = static_cast<uint8_t>(kModeBase + (code - kModeCode));
    }
  }
  if (in.Exhausted()) return;
  EndCell(channel, cell);
  rows.Skip = channel.RowDuration - 1;
}

}  // namespace

uint8_t TPSMNumbering::SampleFor(int32_t sample, int32_t variant) {
  const int32_t code = sample * kPSMVariants + variant;
  const int32_t given = samples_.Count();
  uint8_t number = samples_.NumberFor(code);
  if (samples_.Count() != given) owners_[number] = static_cast<int16_t>(code);
  if (number != 0) return number;
  for (int32_t v = kPSMVariants - 1; v >= 0; --v) {
    number = samples_.Given(sample * kPSMVariants + v);
    if (number != 0) {
      samples_.Renumber(code, number);
      return number;
    }
  }
  return 0;
}

bool TPSMNumbering::SampleOwner(int32_t number, int32_t& sample, int32_t& variant) const {
  if (number < 1 || number > kSampleSlots || owners_[static_cast<size_t>(number)] == kNoOwner) return false;
  sample = owners_[static_cast<size_t>(number)] / kPSMVariants;
  variant = owners_[static_cast<size_t>(number)] % kPSMVariants;
  return true;
}

TPSMSong::TPSMSong(const TSpeccyModule& image) : Image(image) {}

uint8_t PSMPatternSpeed(const TPSMSong& song, int32_t number) {
  return song.Image.Byte(song.PatternTable + kPatternEntrySize * static_cast<uint32_t>(number));
}

bool DecodePSMPattern(TPSMSong& song, int32_t number, int32_t transposition, TPattern& pattern) {
  for (TPSMChannel& channel : song.Channels) {
    channel.Note = kNoNote;
    channel.EnvelopeLatch = false;
    channel.LastSample = 0;
    channel.RepeatCount = 0;
  }
  TPSMPatternDecoder decoder{song, transposition, pattern};
  const uint32_t entry = song.PatternTable + kPatternEntrySize * static_cast<uint32_t>(number);
  for (int stream = 0; stream < kChannels; ++stream) {
    const auto c = static_cast<uint32_t>(ChannelOfStream(stream));
    StartRowChannel(decoder.Streams[static_cast<size_t>(stream)], song.Image,
                    song.Image.Word(entry + kFirstStreamPointer + 2 * c));
  }
  const int32_t rows = RunPatternRows(decoder.Streams, kEndOfPattern, decoder);
  if (rows == kRowsFailed) return false;
  pattern.Length = rows;
  TAdditionalCommand& speed = pattern.Rows[0].Channel[kChannelA].Command;
  speed.Number = kCmdSpeed;
  speed.Parameter = PSMPatternSpeed(song, number);
  return true;
}
