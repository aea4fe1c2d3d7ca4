// The options record of the core-based programs in its short form: the PT3
// reader takes the features level and the header kind from the file, and the
// player ticks at 50 Hz. The renderer's fuller settings are its own.
#pragma once
#include <cstdint>

constexpr int32_t kDefaultInterruptFrequency = 50000;  // thousandths of a hertz

struct TZTOptionsStub {
  bool DetectFeaturesLevel = true;
  bool DetectOwnHeader = true;
  int32_t InterruptFrequency = kDefaultInterruptFrequency;
};

// The one options record, filled at start-up.
extern TZTOptionsStub Options;
