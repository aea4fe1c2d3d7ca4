// STF pattern cells to STP channel codes. Per channel the encoder remembers
// the last sample, ornament and volume written and leaves out repeats; an
// ornament is written again after an envelope or a glide, since in the STP
// code an ornament is what turns those off. Sample numbers go out only with
// a note. Runs of empty rows become the skip code.
#include "importers/stf_streams.h"

#include <algorithm>

#include "core/model.h"
#include "importers/empty_row_skip.h"
#include "importers/fields.h"

namespace {

using namespace stf;

// Marks "nothing written yet" for the last sample, ornament and volume, so a stream's first value
// always differs and is written. In a cell it means no ornament was asked for.
constexpr int32_t kNone = -1;
constexpr uint8_t kEnvelopeVolume = 15;

// What one cell asks for.
struct TSTFCell {
  int8_t Note = kNoNote;       // 0..95, kNoNote or kReleaseNote
  uint8_t Sample = 0;          // 0: none
  int32_t Ornament = kNone;
  bool Glide = false;
  // For a glide down, 256 - parameter: parameter 5 gives 0xFB, and parameter 0 wraps to 0.
  uint8_t GlideByte = 0;       // + parameter, or 256 - parameter
  uint8_t Shape = 0;           // 0: no envelope
  uint8_t Period = 0;
  // Effect 0 with a zero volume nibble therefore writes no volume code.
  int32_t Volume = 0;          // 0: unchanged
};

bool DecodeNote(uint8_t b0, int8_t& note) {
  // Release is tested first because its high nibble is nonzero and would otherwise go to
  // LetterNote.
  if (b0 >= kReleaseFirst && b0 <= kReleaseLast) {
    note = kReleaseNote;
    return true;
  }
  if ((b0 >> 4) == 0) {
    note = kNoNote;
    return true;
  }
  // A false from LetterNote makes the whole encoding fail.
  return LetterNote(b0, note);
}

bool DecodeCell(const TSpeccyModule& stf, int pattern, int row, int channel, TSTFCell& cell) {
  const uint32_t at = CellOffset(pattern, row, channel);
  const uint8_t b1 = stf.Byte(at + 1);
  const uint8_t parameter = stf.Byte(at + 2);
  // The low nibble of byte 1 picks the effect, and the high nibble of the parameter is the volume.
  // Effects 3..7 mean ornament 0 plus volume, 8..14 mean envelope shape plus a full-byte period,
  // and 15 means the ornament in the parameter's low nibble plus volume.
  const auto effect = static_cast<uint8_t>(b1 & 0x0F);
  const int32_t volume = parameter >> 4;
  cell.Sample = static_cast<uint8_t>(b1 >> 4);
  if (effect == kEffectVolume) {
    cell.Volume = volume;
  } else if (effect == kEffectGlideUp || effect == kEffectGlideDown) {
    cell.Glide = true;
    cell.GlideByte = effect == kEffectGlideUp ? parameter : static_cast<uint8_t>(0x100 - parameter);
  } else if (effect <= kEffectLastOrnament0) {
    cell.Ornament = 0;
    cell.Volume = volume;
  } else if (effect <= kEffectLastEnvelope) {
    cell.Shape = effect;
    cell.Period = parameter;
  } else {
    cell.Ornament = parameter & 0x0F;
    cell.Volume = volume;
  }
  return DecodeNote(stf.Byte(at), cell.Note);
}

// No note letter, no effect, no volume.
bool IsEmptyRow(const TSpeccyModule& stf, int pattern, int row, int channel) {
  const uint32_t at = CellOffset(pattern, row, channel);
  // Tests the same three fields DecodeCell reads. A sample nibble alone still counts as empty,
  // since a sample is written only with a note.
  return (stf.Byte(at) & 0xF0) == 0 && (stf.Byte(at + 1) & 0x0F) == 0 && (stf.Byte(at + 2) & 0xF0) == 0;
}

// Built anew for each pattern channel, so every stream starts with no remembered sample, ornament
// or volume and writes its first settings in full.
class TChannelEncoder {
 public:
  TChannelEncoder(const TSpeccyModule& stf, TSTFStreams& out) : stf_(stf), out_(out) {}

  // The stream of one channel of one pattern, or false for a bad note.
  bool Encode(int pattern, int channel, int32_t rows, TBlock& stream) {
    // Each row writes its settings, then the empty-row skip for the rows that follow, then its
    // note. The loop then jumps over the rows the skip covers.
    for (int32_t row = 0; row < rows;) {
      TSTFCell cell;
      if (!DecodeCell(stf_, pattern, row, channel, cell)) return false;
      PutSettings(cell, stream);
      const auto empty = [&](int32_t r) { return IsEmptyRow(stf_, pattern, r, channel); };
      const int32_t skip = CountEmptyRows(skip_, stream, row, rows, empty);
      PutNote(cell.Note, stream);
      row += skip + 1;
    }
    stream.push_back(stp::kEndOfPattern);
    return true;
  }

 private:
  void PutSettings(TSTFCell& cell, TBlock& stream) {
    const bool note = cell.Note >= 0;
    // Set before the ornament test, so the next ornament a later cell asks for is written even
    // when it repeats the last one.
    if (cell.Shape != 0) envelopeSent_ = true;
    // Notes are 0..95 and the no-note and release values fail the `>= 0` test. A sample without a
    // note is dropped and does not update lastSample_.
    if (cell.Sample != 0 && cell.Sample != lastSample_ && note) {
      stream.push_back(static_cast<uint8_t>(stp::kSampleBase + cell.Sample));
      lastSample_ = cell.Sample;
      out_.SampleUsed[cell.Sample] = true;
    }
    if (cell.Ornament != kNone && (cell.Ornament != lastOrnament_ || glideSent_ || envelopeSent_)) {
      stream.push_back(static_cast<uint8_t>(stp::kOrnamentBase + cell.Ornament));
      glideSent_ = envelopeSent_ = false;
      lastOrnament_ = cell.Ornament;
      out_.OrnamentUsed[static_cast<size_t>(cell.Ornament)] = true;
    }
    if (cell.Shape != 0) {
      stream.push_back(static_cast<uint8_t>(stp::kEnvelopeBase + cell.Shape));
      stream.push_back(cell.Period);
    }
    if (cell.Glide) {
      stream.push_back(stp::kGlideCode);
      stream.push_back(cell.GlideByte);
      glideSent_ = true;
    }
    // A note with an envelope forces volume 15. An envelope cell without a note keeps Volume 0 and
    // writes no volume code.
    if (note && cell.Shape != 0) cell.Volume = kEnvelopeVolume;
    if (cell.Volume > 0 && cell.Volume != lastVolume_) {
      // The code counts down from kVolumeCodeTop: volume 15 gives kVolumeCodeTop - 15. A volume
      // equal to the last one written is left out.
      stream.push_back(static_cast<uint8_t>(stp::kVolumeCodeTop - static_cast<uint32_t>(cell.Volume)));
      lastVolume_ = cell.Volume;
    }
  }

  static void PutNote(int8_t note, TBlock& stream) {
    if (note == kReleaseNote) {
      stream.push_back(stp::kReleaseCode);
    } else if (note == kNoNote) {
      stream.push_back(stp::kEmptyRowCode);
    } else {
      stream.push_back(static_cast<uint8_t>(stp::kNoteBase + note));
    }
  }

  const TSpeccyModule& stf_;
  TSTFStreams& out_;
  TEmptyRowSkip skip_{-1, stp::kSkipBase};
  int32_t lastSample_ = kNone;
  int32_t lastOrnament_ = kNone;
  int32_t lastVolume_ = kNone;
  bool envelopeSent_ = false;
  bool glideSent_ = false;
};

int PositionPattern(const TSpeccyModule& image, int index) {
  return image.Byte(kPositions + kPositionEntrySize * static_cast<uint32_t>(index));
}

}  // namespace

// Every position entry is checked, not only the played ones, and the distinct patterns are
// counted. Three patterns, for example, need 3·576 = 1728 bytes after 3065, so length ≥ 4793.
bool ExpandSTFPatterns(const TSpeccyModule& source, int32_t length, TSpeccyModule& work) {
  std::array<bool, kPatterns + 1> named{};
  int32_t blocks = 0;
  for (int k = 0; k < kPositionCount; ++k) {
    const int p = PositionPattern(source, k);
    if (p < 1 || p > kPatterns) return false;
    if (!named[static_cast<size_t>(p)]) ++blocks;
    named[static_cast<size_t>(p)] = true;
  }
  if (blocks * static_cast<int32_t>(kPatternSize) > length - static_cast<int32_t>(kPatternData)) return false;
  // Reading blocks from `source` while writing into `work` matters: a block's slot can lie over a
  // packed block not yet read.
  work = source;
  uint32_t from = kPatternData;
  for (int p = 1; p <= kPatterns; ++p) {
    if (!named[static_cast<size_t>(p)]) continue;
    const uint32_t to = CellOffset(p, 0, 0);
    std::copy_n(source.Bytes.begin() + from, kPatternSize, work.Bytes.begin() + to);
    from += kPatternSize;
  }
  return true;
}

bool EncodeSTFStreams(const TSpeccyModule& stf, int32_t positions, TSTFStreams& out) {
  // Ornament 0 is always marked used.
  out.OrnamentUsed[0] = true;
  for (int k = 0; k < positions; ++k) {
    // Pattern numbers are not range-checked here; ExpandSTFPatterns must have run first, having
    // rejected any outside 1..31.
    const int p = PositionPattern(stf, k);
    out.Played[static_cast<size_t>(p)] = true;
    out.HighestPlayed = std::max(out.HighestPlayed, p);
  }
  for (int p = 1; p <= kPatterns; ++p) {
    if (!out.Played[static_cast<size_t>(p)]) continue;
    const int32_t rows = stf.Byte(kPatternRows + static_cast<uint32_t>(p));
    if (rows < 1 || rows > kMaxRows) return false;
    for (int c = 0; c < kChannels; ++c) {
      TBlock stream;
      TChannelEncoder encoder(stf, out);
      if (!encoder.Encode(p, c, rows, stream)) return false;
      // Identical streams are stored once, and the offset recorded per pattern and channel points
      // at the shared block.
      out.Offsets[static_cast<size_t>(p)][static_cast<size_t>(c)] = out.Blocks.AddUniqueBlock(stream);
    }
  }
  return true;
}
