// STF to STP: the STP image is assembled in a byte sink in its own order:
// header, optional title, channel streams, ornament and sample records,
// position list, pattern table, ornament table, sample table. Every size
// limit is the sink's: an image that would pass 65,536 bytes is refused.
// A table entry of an ornament or sample that is not used points where the
// next record starts.
#include "importers/stf_to_stp.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/image_text.h"
#include "importers/fields.h"
#include "importers/stf_format.h"
#include "importers/stf_streams.h"
#include "importers/stp_format.h"

namespace {

using namespace stf;

constexpr int32_t kMaxSTPPositions = 255;     // the STP position count is a byte
constexpr int32_t kPatternSizeBase = 31;      // header byte 9: 3 x highest pattern + 31
constexpr int32_t kPatternSizeStep = 3;
constexpr uint8_t kSTPToneOff = 0x10;
constexpr uint8_t kSTPNoiseOff = 0x80;

bool PutOrnament(const TSpeccyModule& stf, int number, TByteSink& out) {
  const uint32_t at = kOrnaments + kOrnamentSize * static_cast<uint32_t>(number);
  const uint8_t loop = stf.Byte(at + kOrnamentLoop);
  const uint8_t last = stf.Byte(at + kOrnamentLast);
  if (last > kMaxOrnamentLast || last < loop) return false;
  out.Put(loop);
  out.Put(static_cast<uint8_t>(last + 1));
  for (uint32_t j = 0; j <= last; ++j) {
    const int8_t step = stf.SignedByte(at + kOrnamentFirstStep + j);
    if (step < kMinOrnamentStep || step > kMaxOrnamentStep) return false;
    out.Put(static_cast<uint8_t>(step));
  }
  return true;
}

// Repeat position 0: 32 ticks without a loop (loop byte 0xFF). Otherwise
// the repeat position counts from 1 and the repeat ends the sample.
bool SampleTicks(uint8_t repeat, uint8_t repeatLength, int32_t& ticks) {
  ticks = kSampleTickCount;
  if (repeat == 0) return true;
  ticks = repeat + repeatLength;
  return repeat <= kSampleTickCount && ticks <= kSampleTickCount;
}

bool PutSample(const TSpeccyModule& stf, int number, TByteSink& out) {
  const uint32_t at = kSamples + kSampleSize * static_cast<uint32_t>(number - 1);
  const uint8_t repeat = stf.Byte(at + kSampleRepeat);
  int32_t ticks = 0;
  if (!SampleTicks(repeat, stf.Byte(at + kSampleRepeatLength), ticks)) return false;
  out.Put(static_cast<uint8_t>(repeat - 1));
  out.Put(static_cast<uint8_t>(ticks));
  for (uint32_t j = 0; j < static_cast<uint32_t>(ticks); ++j) {
    const uint8_t volume = stf.Byte(at + kSampleVolumes + j);
    const uint8_t noise = stf.Byte(at + kSampleNoise + j);
    const uint16_t tone = stf.Word(at + kSampleTones + 2 * j);
    if (volume > kMaxVolume || (tone & kToneUnused) != 0) return false;
    uint8_t b0 = volume;
    if ((noise & kNoiseNoiseOff) != 0) b0 |= kSTPNoiseOff;
    if ((noise & kNoiseToneOff) != 0) b0 |= kSTPToneOff;
    const auto b1 = static_cast<uint8_t>(((noise & kNoiseEnvelopeOn) != 0 ? stp::kTickEnvelopeOn : 0) |
                                         ((noise & kNoiseValueMask) << 1));
    out.Put(b0);
    out.Put(b1);
    out.PutWord(static_cast<uint16_t>(SignedMagnitude12(tone, (tone & kTonePositive) != 0)));
  }
  return true;
}

void PutTitle(const TSpeccyModule& stf, TByteSink& out) {
  const std::string title = ImageText(stf, kTitle, kTitleWidth);
  if (TrimText(title).empty()) return;
  for (char c : stp::kCompilationId) out.Put(static_cast<uint8_t>(c));
  for (char c : title) out.Put(static_cast<uint8_t>(c));
}

void PutPositions(const TSpeccyModule& stf, int32_t positions, TByteSink& out) {
  out.Put(static_cast<uint8_t>(positions));
  out.Put(stf.Byte(kLoopPosition));
  for (int32_t k = 0; k < positions; ++k) {
    const uint32_t entry = kPositions + kPositionEntrySize * static_cast<uint32_t>(k);
    out.Put(static_cast<uint8_t>((stf.Byte(entry) - 1) * stp::kPatternStep));
    out.Put(stf.Byte(entry + 1));
  }
}

// Patterns 1..P as STP patterns 0..P-1; those not played point at the
// first stream.
void PutPatternTable(const TSTFStreams& streams, uint32_t streamBase, TByteSink& out) {
  for (int p = 1; p <= streams.HighestPlayed; ++p) {
    for (uint32_t offset : streams.Offsets[static_cast<size_t>(p)]) {
      out.PutWord(static_cast<uint16_t>(streamBase + (streams.Played[static_cast<size_t>(p)] ? offset : 0)));
    }
  }
}

template <size_t kCount>
void PutTable(const std::array<uint32_t, kCount>& offsets, TByteSink& out) {
  for (uint32_t offset : offsets) out.PutWord(static_cast<uint16_t>(offset));
}

bool Assemble(const TSpeccyModule& stf, int32_t positions, const TSTFStreams& streams, TByteSink& out) {
  out.Put(stf.Byte(kDelay));
  for (int i = 0; i < 4; ++i) out.PutWord(0);   // the four table offsets, filled in below
  out.Put(static_cast<uint8_t>(kPatternSizeStep * streams.HighestPlayed + kPatternSizeBase));
  PutTitle(stf, out);
  const uint32_t streamBase = out.Size();
  out.Append(streams.Blocks.Bytes());
  std::array<uint32_t, stp::kOrnaments> ornamentAt{};
  for (int i = 0; i < stp::kOrnaments; ++i) {
    ornamentAt[static_cast<size_t>(i)] = out.Size();
    if (streams.OrnamentUsed[static_cast<size_t>(i)] && !PutOrnament(stf, i, out)) return false;
  }
  std::array<uint32_t, stp::kSamples> sampleAt{};
  for (int i = 1; i <= stp::kSamples; ++i) {
    sampleAt[static_cast<size_t>(i - 1)] = out.Size();
    if (streams.SampleUsed[static_cast<size_t>(i)] && !PutSample(stf, i, out)) return false;
  }
  out.PatchWord(stp::kPositionsOffset, static_cast<uint16_t>(out.Size()));
  PutPositions(stf, positions, out);
  out.PatchWord(stp::kPatternsOffset, static_cast<uint16_t>(out.Size()));
  PutPatternTable(streams, streamBase, out);
  out.PatchWord(stp::kOrnamentsOffset, static_cast<uint16_t>(out.Size()));
  PutTable(ornamentAt, out);
  out.PatchWord(stp::kSamplesOffset, static_cast<uint16_t>(out.Size()));
  PutTable(sampleAt, out);
  return !out.Overflowed();
}

}  // namespace

bool ConvertSTFToSTP(TSpeccyModule& image, int32_t& length) {
  if (length < kMinLength) return false;
  auto stf = std::make_unique<TSpeccyModule>();
  if (!ExpandSTFPatterns(image, length, *stf)) return false;
  const int32_t positions = std::min<int32_t>(stf->Byte(kLastPosition) + 1, kMaxSTPPositions);
  auto streams = std::make_unique<TSTFStreams>();
  if (!EncodeSTFStreams(*stf, positions, *streams)) return false;
  TByteSink out;
  if (!Assemble(*stf, positions, *streams, out)) return false;
  out.CopyTo(image);
  length = static_cast<int32_t>(out.Size());
  return true;
}
