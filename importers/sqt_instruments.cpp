#include "importers/sqt_instruments.h"

#include <algorithm>

#include "importers/fields.h"

namespace {

constexpr uint32_t kSampleTable = 2;
constexpr uint32_t kOrnamentTable = 4;
constexpr int32_t kListEntries = 32;     // ticks of a sample, steps of an ornament
constexpr uint32_t kListStart = 2;       // after the loop start and loop length bytes
constexpr uint32_t kTickSize = 3;
constexpr int32_t kOrnamentFallbackLoop = kListEntries - 1;

// Tick bytes.
constexpr uint8_t kVolumeMask = 0x0F;
constexpr uint8_t kNoiseHighBits = 0xF0;   // b0: bits 1-4 of the noise shift
constexpr uint8_t kNoiseLowBit = 0x80;     // b1: bit 0 of the noise shift
constexpr uint8_t kToneOn = 0x40;
constexpr uint8_t kNoiseOn = 0x20;
constexpr uint8_t kTonePositive = 0x10;
constexpr uint8_t kToneHighBits = 0x0F;

uint16_t ListOffset(const TSpeccyModule& image, uint32_t table, int32_t number) {
  return image.Word(image.Word(table) + 2u * static_cast<uint32_t>(number));
}

// The loop part [Start, End) of a list, both limited to 32; Start 32: none.
struct TLoopPart {
  int32_t Start = kListEntries;
  int32_t End = kListEntries;
  bool None() const { return Start >= kListEntries; }
};

TLoopPart ReadLoopPart(const TSpeccyModule& image, uint16_t offset) {
  TLoopPart part;
  part.Start = std::min<int32_t>(image.Byte(offset), kListEntries);
  if (!part.None()) part.End = std::min<int32_t>(part.Start + image.Byte(offset + 1u), kListEntries);
  return part;
}

// Loop and length of the 32 entries with the loop part copied behind them:
// a loop part that reaches the last entry loops in place. (A loop part of
// no entries gives a loop equal to the length; the normaliser moves it onto
// the last entry.)
template <typename TList>
void PlaceLoop(const TLoopPart& part, TList& list) {
  if (part.End == kListEntries) {
    list.Loop = static_cast<decltype(list.Loop)>(part.Start);
    list.Length = kListEntries;
  } else {
    list.Loop = kListEntries;
    list.Length = static_cast<decltype(list.Length)>(kListEntries + part.End - part.Start);
  }
}

// The loop part copied behind the 32 entries, up to the list's length.
template <typename TEntries>
void CopyLoopPart(TEntries& entries, const TLoopPart& part, int32_t length) {
  for (int32_t j = kListEntries; j < length; ++j) {
    entries[static_cast<size_t>(j)] = entries[static_cast<size_t>(j - kListEntries + part.Start)];
  }
}

TSampleTick ReadTick(const TSpeccyModule& image, uint32_t offset) {
  const uint8_t b0 = image.Byte(offset);
  const uint8_t b1 = image.Byte(offset + 1);
  const uint8_t b2 = image.Byte(offset + 2);
  TSampleTick tick;
  tick.Volume = static_cast<uint8_t>(b0 & kVolumeMask);
  tick.EnvelopeOn = tick.Volume == 0;
  tick.NoiseOn = (b1 & kNoiseOn) != 0;
  tick.ToneOn = (b1 & kToneOn) != 0;
  if (tick.NoiseOn) {
    tick.NoiseEnvelopeShift = SignExtend5(static_cast<uint32_t>(((b0 & kNoiseHighBits) >> 3) | ((b1 & kNoiseLowBit) >> 7)));
  }
  tick.ToneShift = SignedMagnitude12(static_cast<uint32_t>((b1 & kToneHighBits) << 8 | b2), (b1 & kTonePositive) != 0);
  return tick;
}

}  // namespace

TSample ReadSQTSample(const TSpeccyModule& image, int32_t number) {
  const uint16_t offset = ListOffset(image, kSampleTable, number);
  TSample sample;
  for (int32_t j = 0; j < kListEntries; ++j) {
    sample.Ticks[static_cast<size_t>(j)] = ReadTick(image, offset + kListStart + kTickSize * static_cast<uint32_t>(j));
  }
  const TLoopPart part = ReadLoopPart(image, offset);
  if (part.None()) {
    // Played through once, then silence.
    sample.Ticks[kListEntries] = EmptySampleTick;
    sample.Loop = kListEntries;
    sample.Length = kListEntries + 1;
    return sample;
  }
  PlaceLoop(part, sample);
  CopyLoopPart(sample.Ticks, part, sample.Length);
  return sample;
}

TOrnament ReadSQTOrnament(const TSpeccyModule& image, int32_t number, int32_t companionSample) {
  const uint16_t offset = ListOffset(image, kOrnamentTable, number);
  TOrnament ornament;
  for (int32_t j = 0; j < kListEntries; ++j) {
    ornament.Steps[static_cast<size_t>(j)] = image.SignedByte(offset + kListStart + static_cast<uint32_t>(j));
  }
  TLoopPart part = ReadLoopPart(image, offset);
  if (part.None() && companionSample != 0) part = ReadLoopPart(image, ListOffset(image, kSampleTable, companionSample));
  if (part.None()) {
    ornament.Loop = kOrnamentFallbackLoop;
    ornament.Length = kListEntries;
    return ornament;
  }
  PlaceLoop(part, ornament);
  CopyLoopPart(ornament.Steps, part, ornament.Length);
  return ornament;
}
