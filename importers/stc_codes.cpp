// The Sound Tracker channel code shared by STC and FLS, and their 3-byte
// sample ticks and 32-step ornaments.
#include "importers/stc_codes.h"

#include "core/wrap.h"
#include "importers/fields.h"
#include "importers/stc_format.h"

namespace {

using namespace stc;

// Row decoder for one DecodeStcPattern call. It only borrows the channel cursors, the pattern
// being filled and the decode state that carries over between patterns; it owns none of them.
struct TStcRows {
  std::array<TRowChannel, kChannels>& Channels;
  TPattern& Pattern;
  int32_t Transposition;
  TStcDecodeState& State;

  // One code of channel `c`; true when it ends the channel's row.
  bool DecodeCode(uint8_t code, int c, TPatternRow& line) {
    TChannelLine& cell = line.Channel[static_cast<size_t>(c)];
    const auto channel = static_cast<size_t>(c);
    // The ranges are tested in ascending order, so each `<=` test only sees codes above the
    // previous range. Notes 0x00-0x5F end the channel's row.
    if (code <= kLastNote) {
      cell.Note = TransposedNote(code, Transposition);
      return true;
    }
    if (code <= kLastSample) {
      // 0x60 gives sample 1 and 0x6F gives 16, which matches SampleUsed's indices 1..16.
      const int32_t sample = code - kSampleCodeBase;
      State.CurrentSample[channel] = sample;
      State.SampleUsed[static_cast<size_t>(sample)] = true;
      cell.Sample = static_cast<uint8_t>(sample);
      return false;
    }
    if (code <= kLastOrnament) {
      // Choosing an ornament also sets the cell's envelope to off (15), so an ornament code
      // cancels an envelope given earlier in the same cell.
      const int32_t ornament = code - kFirstOrnament;
      State.CurrentOrnament[channel] = ornament;
      State.OrnamentUsed[static_cast<size_t>(ornament)] = true;
      cell.Ornament = static_cast<uint8_t>(ornament);
      cell.Envelope = kModelEnvelopeOff;
      return false;
    }
    if (code == kRelease) {
      cell.Note = kReleaseNote;
      return true;
    }
    if (code == kRest) return true;
    // In FLS, 0x82 is not caught here and falls to the envelope branch below as shape 2, with its
    // period byte.
    if (code == kEnvelopeOff && State.Dialect == TStcDialect::STC) {
      cell.Ornament = 0;
      cell.Envelope = kModelEnvelopeOff;
      return false;
    }
    // Shape is code - 0x80; for example, 0x8A gives shape 10. The next stream byte is the period.
    // It is stored on the row, not the cell, so a later channel's envelope in the same row
    // overwrites it.
    if (code <= kLastEnvelope) {
      cell.Envelope = static_cast<uint8_t>(code - kEnvelopeBase);
      cell.Ornament = 0;
      line.Envelope = Channels[channel].Stream.Byte();
      return false;
    }
    // Codes below 0xA1 give a negative skip: the channel is due every row.
    Channels[channel].Skip = WrapS8(code - kSkipBase);
    return false;
  }

  void DecodeChannel(int c, int32_t row) {
    TStreamCursor& stream = Channels[static_cast<size_t>(c)].Stream;
    TPatternRow& line = Pattern.Rows[static_cast<size_t>(row)];
    for (;;) {
      const uint8_t code = stream.Byte();
      // A byte read past the cursor's budget is discarded, and the row is left unfinished without
      // noting a companion.
      if (stream.Exhausted()) return;
      if (DecodeCode(code, c, line)) break;
    }
    const auto channel = static_cast<size_t>(c);
    // Pairs the channel's current ornament with its current sample after each finished row; the
    // STC reader later takes an ornament's repeat from this companion.
    State.Companions.Note(State.CurrentOrnament[channel], State.CurrentSample[channel]);
  }
};

}  // namespace

int32_t DecodeStcPattern(const TSpeccyModule& image, const std::array<uint16_t, kChannels>& streams,
                         int32_t transposition, TStcDecodeState& state, TPattern& pattern) {
  std::array<TRowChannel, kChannels> channels;
  for (int c = 0; c < kChannels; ++c) {
    StartRowChannel(channels[static_cast<size_t>(c)], image, streams[static_cast<size_t>(c)]);
  }
  TStcRows rows{channels, pattern, transposition, state};
  const int32_t made = RunPatternRows(channels, kPatternEnd, rows);
  // The length is set only on success; on failure the pattern's previous length stays.
  if (made != kRowsFailed) pattern.Length = made;
  return made;
}

TSampleTick StcSampleTick(uint8_t b0, uint8_t b1, uint8_t b2) {
  TSampleTick tick = EmptySampleTick;
  tick.NoiseOn = (b1 & kTickNoiseOff) == 0;
  // Noise comes from the low five bits of b1, sign-extended, and only when the noise-off bit 0x80
  // is clear.
  if (tick.NoiseOn) tick.NoiseEnvelopeShift = SignExtend5(b1);
  tick.ToneOn = (b1 & kTickToneOff) == 0;
  tick.Volume = b0 & kTickVolume;
  // For example, b0 = 0x3A and b2 = 0x10 give volume 10 and tone magnitude 0x310; b1's 0x20 bit
  // makes it positive.
  tick.ToneShift = SignedMagnitude12(static_cast<uint32_t>((b0 >> 4) << 8) | b2, (b1 & kTickTonePositive) != 0);
  tick.EnvelopeOn = true;
  return tick;
}

void FillStcSample(TSample& sample, const TSpeccyModule& image, uint32_t ticks, const TRepeatLayout& layout) {
  sample.Length = static_cast<uint8_t>(layout.Length);
  sample.Loop = static_cast<uint8_t>(layout.Loop);
  for (int32_t j = 0; j < kRepeatStoredEntries; ++j) {
    // Tick j starts 3·j bytes after `ticks`; tick 2, for example, is at ticks + 6.
    const uint32_t at = ticks + static_cast<uint32_t>(j) * kSampleTickSize;
    sample.Ticks[static_cast<size_t>(j)] = StcSampleTick(image.Byte(at), image.Byte(at + 1), image.Byte(at + 2));
  }
  CopyRepeatTail(sample.Ticks, layout);
}

void FillStcOrnament(TOrnament& ornament, const TSpeccyModule& image, uint32_t steps,
                     const TRepeatLayout& layout) {
  ornament.Length = layout.Length;
  ornament.Loop = layout.Loop;
  for (int32_t j = 0; j < kRepeatStoredEntries; ++j) {
    // One signed byte per step, with no size field between steps.
    ornament.Steps[static_cast<size_t>(j)] = image.SignedByte(steps + static_cast<uint32_t>(j));
  }
  CopyRepeatTail(ornament.Steps, layout);
}
