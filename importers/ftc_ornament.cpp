// The FTC ornament unroller. Addresses are kept as whole numbers, so that a
// record near the end of the image compares its loop and end addresses
// without wrapping; the bytes themselves are read through the wrapping image.
#include "importers/ftc_ornament.h"

#include "core/wrap.h"

namespace {

constexpr uint32_t kLoopStepByte = 1;
constexpr uint32_t kLastStepByte = 2;
constexpr uint32_t kFirstStep = 3;
constexpr int32_t kStepSize = 2;
constexpr uint8_t kRelativeStep = 0x40;

bool InRange(int32_t value) { return value >= -kFTCOrnamentLimit && value <= kFTCOrnamentLimit; }

}  // namespace

TFTCOrnament UnrollFTCOrnament(const TSpeccyModule& image, uint16_t pointer) {
  const int32_t first = pointer + static_cast<int32_t>(kFirstStep);
  const int32_t loopAt = first + kStepSize * image.Byte(pointer + kLoopStepByte);
  const int32_t end = first + kStepSize * (image.Byte(pointer + kLastStepByte) + 1);
  TFTCOrnament ornament;
  int32_t value = 0;
  int32_t beforeLoop = 0;
  int32_t at = first;
  // Every turn makes a step or ends, so at most 255 turns are taken.
  for (;;) {
    const int32_t old = value;
    const auto address = static_cast<uint32_t>(at);
    if ((image.Byte(address) & kRelativeStep) != 0) {
      value += image.SignedByte(address + 1);
      if (!InRange(value)) break;
    } else {
      value = image.Byte(address + 1);
    }
    if (at == loopAt) {
      ornament.Loop = ornament.Length;
      beforeLoop = old;
    }
    ornament.Steps[static_cast<size_t>(ornament.Length++)] = WrapS8(value);
    at += kStepSize;
    if (ornament.Length == kOrnamentSteps) break;
    if (at < end) continue;
    // The end of the record: the loop part is played again while it still
    // moves the value and the value stays in range.
    at = loopAt;
    if (value == beforeLoop || !InRange(value)) break;
  }
  ornament.LastValue = value;
  return ornament;
}

bool IsEmptyFTCOrnament(const TFTCOrnament& ornament) {
  return ornament.Length == 1 && ornament.LastValue == 0;
}

TOrnament FTCModuleOrnament(const TFTCOrnament& ornament) {
  TOrnament made;
  made.Steps = ornament.Steps;   // steps past the length are 0
  made.Length = ornament.Length == 0 ? 1 : ornament.Length;
  made.Loop = ornament.Loop;
  return made;
}
