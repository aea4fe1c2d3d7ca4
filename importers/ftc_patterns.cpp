// The FTC channel byte code. Each decoded cell runs to its ending code and
// leaves the channel's read offset after it; the empty-rows count it sets is
// the row loop's skip. A cell carries one effect: a later effect code
// replaces the number and parameter of an earlier one (a slide's delay
// stays), and a portamento still pending at the cell's end replaces them
// all. Not modelled: nothing checks the stream pointers against the file.
#include "importers/ftc_patterns.h"

#include <algorithm>
#include <array>

#include "importers/fields.h"
#include "importers/row_loop.h"

namespace {

constexpr uint32_t kPatternEntrySize = 6;
constexpr uint8_t kEndOfPattern = 0xFF;

// Code ranges of the channel streams.
constexpr uint8_t kLastSampleCode = 0x1F;
constexpr uint8_t kVolumeCode = 0x20;
constexpr uint8_t kLastVolumeCode = 0x2F;
constexpr uint8_t kReleaseCode = 0x30;
constexpr uint8_t kLastEnvelopeCode = 0x3E;
constexpr uint8_t kEnvelopeOffCode = 0x3F;
constexpr uint8_t kEmptyRowsCode = 0x40;
constexpr uint8_t kLastEmptyRowsCode = 0x5F;
constexpr uint8_t kNoteCode = 0x60;
constexpr uint8_t kLastNoteCode = 0xCB;
constexpr uint8_t kOrnamentCode = 0xCC;
constexpr uint8_t kLastOrnamentCode = 0xEC;
constexpr uint8_t kSlideCode = 0xED;
constexpr uint8_t kPortamentoCode = 0xEE;
constexpr uint8_t kNoiseCode = 0xEF;

constexpr uint8_t kNoiseMask = 0x1F;
constexpr uint8_t kEnvelopeRepeat = 0xFE;   // noise operand of versions 8 and 9
constexpr int32_t kFirstRepeatVersion = 8;
constexpr uint8_t kEnvelopeOff = 15;
constexpr uint8_t kNoOrnamentNumber = 1;    // cell value of an ornament without a number
constexpr int kNoChannel = -1;

struct TFTCChannel {
  uint8_t Ornament = kNoOrnamentNumber;   // cell value of the current ornament
  uint8_t EnvelopeShape = 0;              // 0: off
  uint8_t PortamentoSpeed = 0;
};

struct TFTCPatternDecoder {
  const TFTCSong& Song;
  int32_t Transposition;
  TFTCNumbering& Numbering;
  TPattern& Pattern;
  std::array<TRowChannel, kChannels> Streams{};
  std::array<TFTCChannel, kChannels> Channels{};
  uint8_t Noise = 0;
  uint16_t LastEnvelopePeriod = 0;
  int EnvelopeRepeat = kNoChannel;   // the channel that asked in this row

  void DecodeChannel(int c, int32_t row);
  void EndRow(int32_t row);
};

void ApplySlide(TChannelLine& cell, int16_t step) {
  const int32_t magnitude = step >= 0 ? step : -static_cast<int32_t>(step);
  cell.Command.Number = step >= 0 ? kCmdSlideDown : kCmdSlideUp;
  cell.Command.Parameter = static_cast<uint8_t>(magnitude & 0xFF);
  cell.Command.Delay = 1;
}

void TFTCPatternDecoder::DecodeChannel(int c, int32_t row) {
  TPatternRow& line = Pattern.Rows[static_cast<size_t>(row)];
  TChannelLine& cell = line.Channel[static_cast<size_t>(c)];
  TRowChannel& stream = Streams[static_cast<size_t>(c)];
  TStreamCursor& in = stream.Stream;
  TFTCChannel& channel = Channels[static_cast<size_t>(c)];
  bool portamento = false;
  for (;;) {
    const uint8_t code = in.Byte();
    if (in.Exhausted()) return;
    if (code <= kLastSampleCode) {
      cell.Sample = Numbering.Samples.NumberFor(code);
    } else if (code <= kLastVolumeCode) {
      cell.Volume = static_cast<int8_t>(std::max(code - kVolumeCode, 1));
    } else if (code == kReleaseCode) {
      cell.Note = kReleaseNote;
      stream.Skip = 0;
      break;
    } else if (code <= kLastEnvelopeCode) {
      channel.EnvelopeShape = static_cast<uint8_t>(code - kReleaseCode);
      cell.Envelope = channel.EnvelopeShape;
      cell.Ornament = channel.Ornament;
      LastEnvelopePeriod = in.Word();
      line.Envelope = LastEnvelopePeriod;
    } else if (code == kEnvelopeOffCode) {
      channel.EnvelopeShape = 0;
      cell.Envelope = kEnvelopeOff;
      cell.Ornament = channel.Ornament;
    } else if (code <= kLastEmptyRowsCode) {
      stream.Skip = code - kEmptyRowsCode;
      portamento = false;
      break;
    } else if (code <= kLastNoteCode) {
      cell.Note = TransposedNote(code - kNoteCode, Transposition);
      stream.Skip = 0;
      break;
    } else if (code <= kLastOrnamentCode) {
      channel.Ornament = static_cast<uint8_t>(Numbering.Ornaments.NumberFor(code - kOrnamentCode) + 1);
      cell.Ornament = channel.Ornament;
    } else if (code == kSlideCode) {
      ApplySlide(cell, static_cast<int16_t>(in.Word()));
      portamento = false;
    } else if (code == kPortamentoCode) {
      channel.PortamentoSpeed = in.Byte();
      portamento = true;
    } else if (code == kNoiseCode) {
      const uint8_t noise = in.Byte();
      if (Song.Version >= kFirstRepeatVersion && noise == kEnvelopeRepeat) {
        EnvelopeRepeat = c;
      } else {
        Noise = noise & kNoiseMask;
      }
    } else {   // 0xF0-0xFF: speed
      cell.Command.Number = kCmdSpeed;
      cell.Command.Parameter = in.Byte();
    }
  }
  if (portamento) cell.Command = TAdditionalCommand{kCmdPortamento, 1, channel.PortamentoSpeed};
}

void TFTCPatternDecoder::EndRow(int32_t row) {
  TPatternRow& line = Pattern.Rows[static_cast<size_t>(row)];
  line.Noise = Noise;
  if (EnvelopeRepeat == kNoChannel) return;
  const TFTCChannel& channel = Channels[static_cast<size_t>(EnvelopeRepeat)];
  if (channel.EnvelopeShape != 0) {
    TChannelLine& cell = line.Channel[static_cast<size_t>(EnvelopeRepeat)];
    cell.Envelope = channel.EnvelopeShape;
    cell.Ornament = channel.Ornament;
    line.Envelope = LastEnvelopePeriod;
  }
  EnvelopeRepeat = kNoChannel;
}

}  // namespace

bool DecodeFTCPattern(const TFTCSong& song, int32_t number, int32_t transposition,
                      TFTCNumbering& numbering, TPattern& pattern) {
  TFTCPatternDecoder decoder{song, transposition, numbering, pattern};
  const uint32_t entry = song.PatternTable + kPatternEntrySize * static_cast<uint32_t>(number);
  for (int c = 0; c < kChannels; ++c) {
    StartRowChannel(decoder.Streams[static_cast<size_t>(c)], song.Image,
                    song.Image.Word(entry + 2u * static_cast<uint32_t>(c)));
  }
  const int32_t rows = RunPatternRows(decoder.Streams, kEndOfPattern, decoder);
  if (rows == kRowsFailed) return false;
  pattern.Length = rows;
  return true;
}
