// The sample and ornament numbering of the formats that number 32 samples
// and 32 ornaments of their own in order of first use (ASC, PSC): samples
// get 1..31, ornaments 1..16, and at the end the ornaments are unrolled and
// their numbering cleaned up to the model's 1..15 before both go into the
// module.
#pragma once
#include <cstdint>
#include <memory>

#include "core/model.h"
#include "importers/first_use.h"
#include "importers/ornament_cleanup.h"

struct TFirstUseInstruments {
  static constexpr int kFileNumbers = 32;
  TFirstUseNumbers<kFileNumbers> Samples{kSampleSlots};
  TFirstUseNumbers<kFileNumbers> Ornaments{kOrnamentSlots};

  // `readSample(code)` and `unrollOrnament(code)` read the file's sample
  // and ornament `code`; each is asked once for each code with a number.
  template <typename TReadSample, typename TUnroll>
  void Store(TReadSample&& readSample, TUnroll&& unrollOrnament, TModule& module) {
    StoreUnrolledOrnaments(Ornaments, unrollOrnament, module);
    for (int32_t code = 0; code < kFileNumbers; ++code) {
      if (const uint8_t number = Samples.Given(code); number != 0) {
        module.SampleSlot(number) = std::make_unique<TSample>(readSample(code));
      }
    }
  }
};
