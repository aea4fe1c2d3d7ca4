// FXM instruments as module samples and ornaments. Each combination of the
// table (from entry 1) is played out for 64 ticks: its sample data give the
// volume of each tick, its ornament data a note offset and a tone shift per
// tick (and may switch tone and noise), and its mixer the tone and noise
// flags. The ticks become a module sample (volumes, tone shifts that
// accumulate, mixer flags) and, when some note offset is not 0, a module
// ornament. Equal samples and equal ornaments are made once: at most 31
// samples and 15 ornaments, after which further shapes get number 0.
//
// Volumes above 15, which the data can give, are held to 15: the model's
// volumes are 4-bit. Sample or ornament data that read more than
// kDataBytesPerTick bytes in one tick (jumps without data) read no further.
#pragma once
#include <array>
#include <cstdint>

#include "core/image.h"
#include "core/model.h"
#include "importers/fxm_statistics.h"

namespace fxm {

constexpr int kInstrumentTicks = 64;
constexpr int kMaxFXMSamples = 31;
constexpr int kMaxFXMOrnaments = 15;
constexpr uint32_t kDataBytesPerTick = 16;

// The 64 ticks of one combination before they are stored.
struct TInstrumentTicks {
  std::array<TSampleTick, kInstrumentTicks> Ticks{};
  std::array<int8_t, kInstrumentTicks> NoteOffsets{};
  int32_t SampleLength = 0;
  int32_t SampleLoop = 0;
  int32_t OrnamentLength = 0;
  int32_t OrnamentLoop = 0;
};

TInstrumentTicks PlayInstrument(const TSpeccyModule& image, const TInstrumentKey& key);

// Gives every combination from entry 1 its sample and ornament numbers,
// making the module's samples and ornaments from 1 upwards.
void MakeFXMInstruments(const TSpeccyModule& image, TCombinationTable& combinations, TModule& module);

}  // namespace fxm
