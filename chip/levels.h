// Level tables: the output contribution of each channel, by stereo side and
// envelope index (0..31; a fixed amplitude N reads index 2N + 1), built from
// the chip's amplitude curve, the channel pans and the output bit depth. The
// mixer adds table entries instead of computing voltages on every tick.
// The divisor leaves room for two chips at full amplitude; a caller that
// mixes something else in (a beeper) passes its headroom and a gain factor.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "chip/amplitudes.h"

namespace ay {

constexpr int kLevelCount = 32;
using TLevelArray = std::array<int32_t, kLevelCount>;

// One channel's two arrays, right side first as in the chip's own layout.
struct TChannelLevels {
  TLevelArray Right{};
  TLevelArray Left{};
};

// RightA, LeftA, RightB, LeftB, RightC, LeftC.
struct TLevels {
  std::array<TChannelLevels, 3> Channel{};
};

// Weight of each channel on each side, 0..255.
struct TPans {
  uint8_t PanLeftA = 0, PanRightA = 0;
  uint8_t PanLeftB = 0, PanRightB = 0;
  uint8_t PanLeftC = 0, PanRightC = 0;
};

enum TChannelAllocation : int32_t {
  kAllocMono = 0, kAllocABC = 1, kAllocACB = 2, kAllocBAC = 3,
  kAllocBCA = 4, kAllocCAB = 5, kAllocCBA = 6,
};

// Sets the pans for an allocation 0..6 and returns its name ("Mono", "ABC",
// ...); any other allocation answers "???" and leaves the pans as they were.
std::string SetChannelAllocation(int32_t allocation, TChipTypes chip, TPans& pans);

struct TLevelSettings {
  TChipTypes Chip = YM_Chip;
  bool Stereo = true;           // channel count 2
  bool EightBit = false;        // 8 bits per sample: full scale 127
  double Factor = 1.0;          // gain applied to every level
  int32_t Headroom = 0;         // extra divisor room for a mixed-in source
};

// The divisor D: twice the larger side's weight sum (the mono weight of a
// channel is both its pans), or the weight sum plus the headroom when that is
// larger; never 0.
int32_t LevelDivisor(const TPans& pans, const TLevelSettings& settings);

// Full scale of the output: 127 or 32767.
int32_t FullScale(const TLevelSettings& settings);

// Integer part of full x ((t x (w / d)) / 65535) x factor + 0.5.
int32_t LevelOf(int32_t full, double t, double w, double d, double factor);

// Fills the tables for an AY or YM chip; any other chip type leaves them.
void CalculateLevelTables(const TPans& pans, const TLevelSettings& settings, TLevels& levels);

}  // namespace ay
