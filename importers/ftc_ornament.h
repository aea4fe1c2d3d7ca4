// FTC ornaments: steps stored either as a value (0..255) or as a signed
// change to the previous step's value. The unroller turns them into the
// model's absolute steps: it plays the ornament through once, then plays its
// loop part again and again, accumulating, until the value comes back to
// what it was before the loop was entered, leaves -95..95, or 255 steps are
// made. The loop step is where the last pass entered the loop part.
#pragma once
#include <array>
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

constexpr int32_t kFTCOrnamentLimit = 95;   // an unrolled value stays within -95..95

struct TFTCOrnament {
  std::array<int8_t, kOrnamentSteps> Steps{};
  int32_t Length = 0;      // 0 when the first change already leaves the range
  int32_t Loop = 0;        // 0 when the loop step is never reached
  int32_t LastValue = 0;   // the running value when unrolling ended
};

// The ornament whose record starts at `pointer` (loop step at +1, last step
// index at +2, two bytes per step from +3).
TFTCOrnament UnrollFTCOrnament(const TSpeccyModule& image, uint16_t pointer);

// True for an ornament that does nothing: one step, ending on value 0.
bool IsEmptyFTCOrnament(const TFTCOrnament& ornament);

// The model's ornament: an ornament without steps becomes one step of 0.
TOrnament FTCModuleOrnament(const TFTCOrnament& ornament);
