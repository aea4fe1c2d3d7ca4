// Samples and ornaments as most formats store them: a run of fixed-size
// ticks or of signed semitone steps at an image offset, with a length and a
// loop that each format finds in its own place. The model holds 64 ticks
// and 255 steps: a longer length is cut to them here, and the normaliser
// brings loops below lengths and a length of 0 up to one empty (silent)
// tick or one zero step. Ticks and steps past the length stay empty.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/image.h"
#include "core/model.h"

// A sample of `length` ticks with loop `loop`; tick j is what
// decode(image, firstTick + tickSize * j) answers (a TSampleTick).
template <typename TDecodeTick>
std::unique_ptr<TSample> ReadSample(const TSpeccyModule& image, uint32_t firstTick, uint32_t tickSize,
                                    uint32_t length, uint8_t loop, TDecodeTick decode) {
  auto sample = std::make_unique<TSample>();
  sample->Length = static_cast<uint8_t>(std::min<uint32_t>(length, kSampleTicks));
  sample->Loop = loop;
  sample->Enabled = true;
  for (uint32_t j = 0; j < sample->Length; ++j) {
    sample->Ticks[j] = decode(image, firstTick + tickSize * j);
  }
  return sample;
}

// An ornament of `length` signed steps from `firstStep`, with loop `loop`.
inline std::unique_ptr<TOrnament> ReadOrnament(const TSpeccyModule& image, uint32_t firstStep,
                                               int32_t length, int32_t loop) {
  auto ornament = std::make_unique<TOrnament>();
  ornament->Length = std::clamp(length, 0, kOrnamentSteps);
  ornament->Loop = loop;
  for (int32_t j = 0; j < ornament->Length; ++j) {
    ornament->Steps[static_cast<size_t>(j)] = image.SignedByte(firstStep + static_cast<uint32_t>(j));
  }
  return ornament;
}
