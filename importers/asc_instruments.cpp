/*
 * Reads ASC samples and ornaments from a module image into the model's TSample and TOrnament. Both
 * find their list through two levels: a word at a fixed image offset gives a table, and the
 * table's entry for the number gives the list's offset from that table. Each entry is decoded in a
 * callback that ReadFlaggedTicks or UnrollOrnament calls with an entry index. The flags the
 * callback returns mark the loop start and the last entry.
 */
#include "importers/asc_instruments.h"

#include "importers/fields.h"
#include "importers/ornament_unroll.h"
#include "importers/sample_ticks.h"

namespace {

constexpr uint32_t kSampleTable = 4;
constexpr uint32_t kOrnamentTable = 6;
constexpr uint32_t kTickSize = 3;
constexpr uint32_t kStepSize = 2;

// Flags of b0 (ticks) and f (steps).
constexpr uint8_t kLoopStart = 0x80;
constexpr uint8_t kLast = 0x40;
constexpr uint8_t kLastWithoutLoop = 0x20;   // sample ticks only

// b2 of a tick.
constexpr uint8_t kToneOff = 0x01;
constexpr uint8_t kNoiseOff = 0x08;
constexpr uint8_t kModeShift = 1;
constexpr uint8_t kModeMask = 0x03;
constexpr uint8_t kModeEnvelope = 1;
constexpr uint8_t kModeSlideDown = 2;
constexpr uint8_t kModeSlideUp = 3;
constexpr uint8_t kVolumeShift = 4;

// Example: if the word at offset 4 holds 0x0120 and number 2's entry at 0x0124 holds 0x0030, the
// list starts at 0x0150.
uint32_t ListStart(const TSpeccyModule& image, uint32_t tableWord, int32_t number) {
  const uint16_t table = image.Word(tableWord);
  return table + image.Word(table + 2u * static_cast<uint32_t>(number));
}

}  // namespace

TSample ReadASCSample(const TSpeccyModule& image, int32_t number) {
  const uint32_t start = ListStart(image, kSampleTable, number);
  return ReadFlaggedTicks([&](int32_t index, TSampleTick& tick) {
    const uint32_t at = start + kTickSize * static_cast<uint32_t>(index);
    const uint8_t b0 = image.Byte(at);
    const uint8_t b2 = image.Byte(at + 2);
    // Example: b2 = 0x56 gives mode 3 (slide up), volume 5, and tone and noise on, because bits 0
    // and 3 are clear.
    const uint8_t mode = (b2 >> kModeShift) & kModeMask;
    tick = EmptySampleTick;
    tick.ToneAccumulate = true;
    tick.ToneShift = image.SignedByte(at + 1);
    tick.ToneOn = (b2 & kToneOff) == 0;
    tick.NoiseOn = (b2 & kNoiseOff) == 0;
    tick.EnvelopeOn = mode == kModeEnvelope;
    tick.VolumeSlide = mode == kModeSlideDown || mode == kModeSlideUp;
    tick.VolumeSlideUp = mode == kModeSlideUp;
    tick.Volume = static_cast<uint8_t>(b2 >> kVolumeShift);
    tick.NoiseEnvelopeAccumulate = true;
    // The shift is set only when the envelope or noise is on; otherwise it keeps EmptySampleTick's
    // value.
    if (tick.EnvelopeOn || tick.NoiseOn) tick.NoiseEnvelopeShift = SignExtend5(b0);
    TListFlags flags;
    flags.LoopStart = (b0 & kLoopStart) != 0;
    // Either 0x40 or 0x20 ends the list. A tick with only 0x20 set also gets LastWithoutLoop.
    flags.Last = (b0 & (kLast | kLastWithoutLoop)) != 0;
    flags.LastWithoutLoop = (b0 & kLast) == 0;
    return flags;
  });
}

TOrnament ReadASCOrnament(const TSpeccyModule& image, int32_t number) {
  const uint32_t start = ListStart(image, kOrnamentTable, number);
  return UnrollOrnament([&](int32_t index) {
    const uint32_t at = start + kStepSize * static_cast<uint32_t>(index);
    const uint8_t f = image.Byte(at);
    TOrnamentStep step;
    step.Change = image.SignedByte(at + 1);
    step.Flags.LoopStart = (f & kLoopStart) != 0;
    step.Flags.Last = (f & kLast) != 0;
    return step;
  });
}
