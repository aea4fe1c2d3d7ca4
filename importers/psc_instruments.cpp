/*
 * Reads PSC samples and ornaments through their offset tables; ListStart turns a table word into
 * an image offset according to the version digit. Sample ticks are decoded into the model's tick
 * fields, where a set flag bit means that part is off, and ReadFlaggedTicks takes the decoded
 * ticks together with their list flags. Ornament steps are handed to UnrollOrnament as changes
 * with flags. PSCSampleUsesNoise walks the same ticks as ReadPSCSample but reads only each tick's
 * flag byte.
 */
#include "importers/psc_instruments.h"

#include "importers/ornament_unroll.h"
#include "importers/sample_ticks.h"

namespace {

constexpr uint32_t kVersionDigit = 8;
constexpr uint32_t kOrnamentTable = 74;
constexpr uint32_t kSampleTable = 76;
constexpr uint32_t kTickSize = 6;
constexpr uint32_t kStepSize = 2;

// The flag byte of ticks and steps.
constexpr uint8_t kLoopMark = 0x80;     // clear at the loop start
constexpr uint8_t kEndShift = 5;
constexpr uint8_t kEndMask = 0x03;
constexpr uint8_t kMoreFollow = 0x03;
constexpr uint8_t kEndWithoutLoop = 0x02;

// Tick bytes and the rest of its flags.
constexpr uint32_t kTickNoiseShift = 2;
constexpr uint32_t kTickVolume = 3;
constexpr uint32_t kTickFlags = 4;
constexpr uint8_t kVolumeMask = 0x0F;
constexpr uint8_t kEnvelopeOff = 0x10;
constexpr uint8_t kNoiseOff = 0x08;
constexpr uint8_t kSlideShift = 1;
constexpr uint8_t kSlideMask = 0x03;
constexpr uint8_t kSlideUp = 0x01;
constexpr uint8_t kSlideDown = 0x02;
constexpr uint8_t kToneOff = 0x01;

bool EarlyVersion(const TSpeccyModule& image) {
  const uint8_t digit = image.Byte(kVersionDigit);
  // The byte at offset 8 is compared as an ASCII digit.
  return digit >= '0' && digit <= '3';
}

// Where entry `number` of a table starts.
uint32_t ListStart(const TSpeccyModule& image, uint32_t table, int32_t number) {
  const uint16_t word = image.Word(table + 2u * static_cast<uint32_t>(number));
  // In later versions, a word of 0x20 in the table at 76 gives 76 + 32 = 108. Early versions take
  // the word itself as the image offset.
  return EarlyVersion(image) ? word : table + word;
}

TListFlags PSCListFlags(uint8_t f) {
  const uint8_t end = (f >> kEndShift) & kEndMask;
  // Take 0x40: bit 7 is clear, so it marks the loop start, and end bits 10 give Last and
  // LastWithoutLoop. With 0x60, the end bits are 11, so more entries follow.
  return TListFlags{(f & kLoopMark) == 0, end != kMoreFollow, end == kEndWithoutLoop};
}

uint32_t SampleStart(const TSpeccyModule& image, int32_t number) { return ListStart(image, kSampleTable, number); }

}  // namespace

TSample ReadPSCSample(const TSpeccyModule& image, int32_t number) {
  const uint32_t start = SampleStart(image, number);
  return ReadFlaggedTicks([&](int32_t index, TSampleTick& tick) {
    const uint32_t at = start + kTickSize * static_cast<uint32_t>(index);
    const uint8_t flags = image.Byte(at + kTickFlags);
    const uint8_t slide = (flags >> kSlideShift) & kSlideMask;
    // Starting from the empty tick keeps every field not set below at its default.
    tick = EmptySampleTick;
    tick.ToneAccumulate = true;
    tick.ToneShift = static_cast<int16_t>(image.Word(at));
    tick.ToneOn = (flags & kToneOff) == 0;
    tick.NoiseOn = (flags & kNoiseOff) == 0;
    tick.EnvelopeOn = (flags & kEnvelopeOff) == 0;
    // Slide bits 00 and 11 both leave the slide off.
    tick.VolumeSlide = slide == kSlideUp || slide == kSlideDown;
    tick.VolumeSlideUp = slide == kSlideUp;
    tick.Volume = static_cast<uint8_t>(image.Byte(at + kTickVolume) & kVolumeMask);
    tick.NoiseEnvelopeAccumulate = true;
    if (tick.EnvelopeOn || tick.NoiseOn) tick.NoiseEnvelopeShift = image.SignedByte(at + kTickNoiseShift);
    return PSCListFlags(flags);
  });
}

TOrnament ReadPSCOrnament(const TSpeccyModule& image, int32_t number) {
  // The ornament table lies where the header word at 74 points, unlike the sample table, which
  // starts at 76 itself.
  const uint32_t start = ListStart(image, image.Word(kOrnamentTable), number);
  return UnrollOrnament([&](int32_t index) {
    const uint32_t at = start + kStepSize * static_cast<uint32_t>(index);
    return TOrnamentStep{image.SignedByte(at + 1), PSCListFlags(image.Byte(at))};
  });
}

bool PSCSampleUsesNoise(const TSpeccyModule& image, int32_t number) {
  const uint32_t start = SampleStart(image, number);
  for (uint32_t j = 0; j < kSampleTicks; ++j) {
    const uint8_t flags = image.Byte(start + kTickSize * j + kTickFlags);
    if ((flags & kNoiseOff) == 0) return true;
    // The Last test comes after the noise test, so the final tick still counts.
    if (PSCListFlags(flags).Last) break;
  }
  return false;
}
