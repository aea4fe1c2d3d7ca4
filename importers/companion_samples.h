// Ornaments that have no loop of their own (STC, FLS, PT1): an ornament
// runs in step with the sample played with it, and the first sample that a
// channel plays with it (its companion) decides its loop for the whole
// module. Importers note each channel's ornament and sample as it decodes
// and ask for the companion when they build the ornament.
#pragma once
#include <array>
#include <cstdint>

#include "core/model.h"

class TCompanionSamples {
 public:
  static constexpr int32_t kNone = 0;

  // A channel played `sample` with `ornament` (either 0: none); only the
  // first sample an ornament meets is kept.
  void Note(int32_t ornament, int32_t sample) {
    if (ornament <= 0 || ornament >= kOrnamentSlots || sample == kNone) return;
    int32_t& companion = companions_[static_cast<size_t>(ornament)];
    if (companion == kNone) companion = sample;
  }
  // The ornament's companion sample, kNone when it never met one.
  int32_t Of(int32_t ornament) const {
    return ornament > 0 && ornament < kOrnamentSlots ? companions_[static_cast<size_t>(ornament)] : kNone;
  }

 private:
  std::array<int32_t, kOrnamentSlots> companions_{};
};
