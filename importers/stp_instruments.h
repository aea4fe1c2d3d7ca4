// STP samples and ornaments: read after the patterns, only those that the
// decoded rows name.
#pragma once
#include <array>

#include "core/image.h"
#include "core/model.h"
#include "importers/stp_format.h"

struct TSTPUsed {
  std::array<bool, stp::kOrnaments> Ornaments{};   // 0..15 (0 is never read)
  std::array<bool, stp::kSamples + 1> Samples{};   // 1..15
};

// Makes the used samples 1..15 and ornaments 1..15 from the image's tables.
// A sample holds at most 64 ticks: longer ones are cut. A negative loop
// byte means no loop: the sample ends on a silent tick that then repeats
// (at tick 63 when the ticks fill the model). Lengths of 0 and loops at or
// past the length are left to the normaliser.
void ReadSTPInstruments(const TSpeccyModule& image, const TSTPUsed& used, TModule& module);
