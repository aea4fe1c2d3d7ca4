// PSM sample and ornament records. Volumes are worked in whole numbers
// while the loop is written out and only then brought into the model's
// 0..15 (and the envelope flag), so that no repeat wraps around.
#include "importers/psm_instruments.h"

#include <algorithm>
#include <array>

#include "importers/fields.h"

namespace {

// Sample record: byte 0 = last tick index (bits 0-4), repeat step (bits
// 6-7, negative with bit 5); byte 1 = repeat count (bits 5-7) and loop tick
// (bits 0-4); three bytes per tick from byte 2.
constexpr uint32_t kSampleLoopByte = 1;
constexpr uint32_t kFirstTick = 2;
constexpr uint32_t kTickSize = 3;
constexpr uint8_t kIndexMask = 0x1F;
constexpr uint8_t kStepNegative = 0x20;
constexpr int kStepShift = 6;
constexpr int kCountShift = 5;
constexpr uint8_t kVolumeMask = 0x0F;      // b0
constexpr uint8_t kToneOff = 0x10;         // b0
constexpr uint8_t kNoiseOff = 0x80;        // b0
constexpr uint8_t kToneHighMask = 0x07;    // b1
constexpr int kNoiseShiftShift = 3;        // b1 bits 3-7
constexpr int kToneShiftBits = 11;
constexpr int32_t kEnvelopeVariantVolume = 16;
constexpr int32_t kMaxVolume = 15;
constexpr int32_t kLastTick = kSampleTicks - 1;

// Ornament record: byte 0 = last step index (bits 0-4); byte 1 = loop
// (bit 7) and loop step (bits 0-4); one signed byte per step from byte 2.
constexpr uint32_t kOrnamentLoopByte = 1;
constexpr uint32_t kFirstStep = 2;
constexpr uint8_t kOrnamentLoops = 0x80;

struct TWorkSample {
  std::array<TSampleTick, kSampleTicks> Ticks{};
  std::array<int32_t, kSampleTicks> Volumes{};   // before the variant is mixed in
  int32_t Last = 0;                              // last tick index
  int32_t Loop = 0;
};

int32_t RepeatStep(uint8_t head) {
  const int32_t step = head >> kStepShift;
  return (head & kStepNegative) != 0 ? -(step + 1) : step;
}

void ReadTicks(const TSpeccyModule& image, uint16_t pointer, int32_t variant, TWorkSample& work) {
  for (int32_t t = 0; t <= work.Last; ++t) {
    const uint32_t at = pointer + kFirstTick + kTickSize * static_cast<uint32_t>(t);
    const uint8_t b0 = image.Byte(at);
    const uint8_t b1 = image.Byte(at + 1);
    const uint8_t b2 = image.Byte(at + 2);
    TSampleTick& tick = work.Ticks[static_cast<size_t>(t)];
    tick.ToneShift = static_cast<int16_t>(SignExtend(static_cast<uint32_t>(b1 & kToneHighMask) << 8 | b2, kToneShiftBits));
    tick.ToneAccumulate = true;
    tick.NoiseOn = (b0 & kNoiseOff) == 0;
    tick.ToneOn = (b0 & kToneOff) == 0;
    if (tick.NoiseOn) tick.NoiseEnvelopeShift = static_cast<int8_t>(b1 >> kNoiseShiftShift);
    work.Volumes[static_cast<size_t>(t)] = (b0 & kVolumeMask) + (variant > 0 ? kEnvelopeVariantVolume : 0);
  }
}

// A repeated tick's volume: with the envelope the step is added as it is;
// without it a step of 2 or more stays within 0..15 and a step of 1 is left
// to a volume slide.
int32_t RepeatedVolume(int32_t volume, int32_t step, int32_t variant) {
  if (variant > 0) return volume + step;
  if (step <= -2) return std::max(volume + step, 0);
  if (step >= 2) return std::min(volume + step, kMaxVolume);
  return volume;
}

// Writes the loop part out in passes while the sample has room: each pass
// appends `count` copies of the loop part with the volume stepped once, and
// its first new tick starts the next pass's loop part.
void UnrollLoop(int32_t count, int32_t step, int32_t variant, TWorkSample& work) {
  const int32_t span = work.Last - work.Loop;
  const bool slides = variant == 0 && (step == 1 || step == -1);
  while (work.Last < kLastTick) {
    const int32_t first = work.Last + 1;
    for (int32_t copy = 0; copy < count && work.Last < kLastTick; ++copy) {
      for (int32_t t = work.Loop; t <= work.Loop + span && work.Last < kLastTick; ++t) {
        const auto to = static_cast<size_t>(++work.Last);
        work.Ticks[to] = work.Ticks[static_cast<size_t>(t)];
        work.Volumes[to] = RepeatedVolume(work.Volumes[static_cast<size_t>(t)], step, variant);
      }
    }
    work.Loop = first;   // every pass appends at least one tick
    if (slides) {
      work.Ticks[static_cast<size_t>(first)].VolumeSlide = true;
      work.Ticks[static_cast<size_t>(first)].VolumeSlideUp = step > 0;
      return;
    }
  }
}

// The variant's volume mixed in: what reaches 16 is played through the
// envelope at 15.
void SetVolumes(int32_t variant, TWorkSample& work) {
  for (int32_t t = 0; t <= work.Last; ++t) {
    TSampleTick& tick = work.Ticks[static_cast<size_t>(t)];
    int32_t volume = work.Volumes[static_cast<size_t>(t)];
    if (variant > 0) volume += variant - kMaxVolume;
    if (volume > kMaxVolume) {
      volume = kMaxVolume;
      tick.EnvelopeOn = true;
    }
    tick.Volume = static_cast<uint8_t>(std::clamp(volume, 0, kMaxVolume));
  }
}

}  // namespace

TSample MakePSMSample(const TSpeccyModule& image, uint16_t pointer, int32_t variant) {
  const uint8_t head = image.Byte(pointer);
  const uint8_t loopByte = image.Byte(pointer + kSampleLoopByte);
  const int32_t count = loopByte >> kCountShift;
  const int32_t step = RepeatStep(head);
  TWorkSample work;
  work.Last = head & kIndexMask;
  ReadTicks(image, pointer, variant, work);
  if (count == 0) {
    // No loop: the sample ends on a silent tick that it holds.
    ++work.Last;
    work.Ticks[static_cast<size_t>(work.Last)] = EmptySampleTick;
    work.Volumes[static_cast<size_t>(work.Last)] = 0;
    work.Loop = work.Last;
  } else {
    work.Loop = loopByte & kIndexMask;
    // A loop tick past the last tick has no loop part to repeat.
    if (step != 0 && work.Loop <= work.Last) UnrollLoop(count, step, variant, work);
  }
  SetVolumes(variant, work);
  TSample sample;
  sample.Length = static_cast<uint8_t>(work.Last + 1);
  sample.Loop = static_cast<uint8_t>(std::min(work.Loop, work.Last));
  sample.Ticks = work.Ticks;
  return sample;
}

TOrnament MakePSMOrnament(const TSpeccyModule& image, uint16_t pointer) {
  const int32_t last = image.Byte(pointer) & kIndexMask;
  const uint8_t loopByte = image.Byte(pointer + kOrnamentLoopByte);
  TOrnament ornament;
  for (int32_t s = 0; s <= last; ++s) {
    ornament.Steps[static_cast<size_t>(s)] = image.SignedByte(pointer + kFirstStep + static_cast<uint32_t>(s));
  }
  if ((loopByte & kOrnamentLoops) != 0) {
    ornament.Length = last + 1;
    ornament.Loop = std::min<int32_t>(loopByte & kIndexMask, last);
  } else {
    // Without a loop the ornament ends on a held 0 step (Steps is 0 past `last`).
    ornament.Length = last + 2;
    ornament.Loop = last + 1;
  }
  return ornament;
}
