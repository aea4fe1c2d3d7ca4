/*
 * Fills the per-channel level tables. SetChannelAllocation turns an allocation into pans, and
 * LevelDivisor derives one common divisor from those pans. CalculateLevelTables then scales each
 * amplitude of the chip's curve by a channel's pan weight over that divisor. Set the pans before
 * the tables are built, since both later steps read them.
 */
#include "chip/levels.h"

#include <algorithm>

namespace ay {

namespace {

constexpr uint8_t kFull = 255;
constexpr uint8_t kMiddle = 170;
constexpr uint8_t kSideAY = 85;
constexpr uint8_t kSideYM = 13;

struct TPlacement {
  const char* Name;
  // Position of channels A, B, C from left (0) to right (2).
  int Place[3];
};

// Indexed by allocation value, so the order must follow TChannelAllocation 0..6; Mono's −1 places
// fall to PlaceChannel's default.
constexpr TPlacement kPlacements[] = {
    {"Mono", {-1, -1, -1}}, {"ABC", {0, 1, 2}}, {"ACB", {0, 2, 1}},
    {"BAC", {1, 0, 2}},     {"BCA", {2, 0, 1}}, {"CAB", {1, 2, 0}},
    {"CBA", {2, 1, 0}},
};

// An edge channel gets kFull on its own side and the chip's side weight on the other, the middle
// one gets kMiddle on both, and Mono gets full on both.
void PlaceChannel(int place, uint8_t side, uint8_t& left, uint8_t& right) {
  switch (place) {
    case 0: left = kFull; right = side; break;
    case 1: left = kMiddle; right = kMiddle; break;
    case 2: left = side; right = kFull; break;
    default: left = kFull; right = kFull; break;
  }
}

}  // namespace

std::string SetChannelAllocation(int32_t allocation, TChipTypes chip, TPans& pans) {
  if (allocation < kAllocMono || allocation > kAllocCBA) return "???";
  const TPlacement& p = kPlacements[allocation];
  const uint8_t side = chip == AY_Chip ? kSideAY : kSideYM;
  PlaceChannel(p.Place[0], side, pans.PanLeftA, pans.PanRightA);
  PlaceChannel(p.Place[1], side, pans.PanLeftB, pans.PanRightB);
  PlaceChannel(p.Place[2], side, pans.PanLeftC, pans.PanRightC);
  return p.Name;
}

int32_t LevelDivisor(const TPans& pans, const TLevelSettings& settings) {
  int32_t d;
  if (settings.Stereo) {
    const int32_t left = pans.PanLeftA + pans.PanLeftB + pans.PanLeftC;
    const int32_t right = pans.PanRightA + pans.PanRightB + pans.PanRightC;
    // Example: ABC on an AY gives 510 on each side, so with no headroom D is 1020.
    d = std::max({left + settings.Headroom, right + settings.Headroom, 2 * left, 2 * right});
  } else {
    const int32_t sum = pans.PanLeftA + pans.PanRightA + pans.PanLeftB + pans.PanRightB +
                        pans.PanLeftC + pans.PanRightC;
    d = std::max(sum + settings.Headroom, 2 * sum);
  }
  // Only all-zero pans with no positive headroom give 0; 1 keeps the division in LevelOf defined.
  return d == 0 ? 1 : d;
}

int32_t FullScale(const TLevelSettings& settings) { return settings.EightBit ? 127 : 32767; }

int32_t LevelOf(int32_t full, double t, double w, double d, double factor) {
  // Example: full 32767, t 65535, w 510, d 1020, factor 1 gives 16383.5 + 0.5, so 16384; the added
  // 0.5 rounds non-negative values to nearest.
  const double v = full * ((t * (w / d)) / 65535.0) * factor + 0.5;
  return static_cast<int32_t>(v);
}

void CalculateLevelTables(const TPans& pans, const TLevelSettings& settings, TLevels& levels) {
  if (settings.Chip != AY_Chip && settings.Chip != YM_Chip) return;
  const double d = LevelDivisor(pans, settings);
  const int32_t full = FullScale(settings);
  // Mono carries both pans of a channel on the left arrays.
  const auto weight = [&](uint8_t l, uint8_t r) {
    return settings.Stereo ? static_cast<int32_t>(l) : static_cast<int32_t>(l) + r;
  };
  const int32_t wLeft[3] = {weight(pans.PanLeftA, pans.PanRightA),
                            weight(pans.PanLeftB, pans.PanRightB),
                            weight(pans.PanLeftC, pans.PanRightC)};
  // Right arrays take the right pans alone, even in mono.
  const int32_t wRight[3] = {pans.PanRightA, pans.PanRightB, pans.PanRightC};
  const auto fill = [&](int index, double t) {
    for (int ch = 0; ch < 3; ++ch) {
      levels.Channel[ch].Left[index] = LevelOf(full, t, wLeft[ch], d, settings.Factor);
      levels.Channel[ch].Right[index] = LevelOf(full, t, wRight[ch], d, settings.Factor);
    }
  };
  if (settings.Chip == AY_Chip) {
    // Each of the 16 amplitudes stands twice, at 2i and 2i + 1.
    for (int i = 0; i < 16; ++i) {
      fill(2 * i, AYVolumeTable[i]);
      fill(2 * i + 1, AYVolumeTable[i]);
    }
  } else {
    // The YM curve supplies one amplitude per index, 32 in all.
    for (int i = 0; i < kLevelCount; ++i) fill(i, YMVolumeTable[i]);
  }
}

}  // namespace ay
