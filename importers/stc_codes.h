// The parts of the Sound Tracker byte code that STC (with the ST1 and ST3
// images rewritten into it) and FLS share: the channel decoder, which also
// keeps each channel's current sample and ornament and so each ornament's
// companion sample, and the 3-byte sample ticks and 32-step ornaments,
// filled out by the repeat rule. The one code the two read differently is
// 0x82: envelope off in STC, envelope shape 2 with a period byte in FLS.
#pragma once
#include <array>
#include <cstdint>

#include "core/image.h"
#include "core/model.h"
#include "importers/companion_samples.h"
#include "importers/repeat_rule.h"
#include "importers/row_loop.h"

enum class TStcDialect : uint8_t { STC, FLS };

constexpr int kStcSamples = 16;   // sample codes give 1..16

// What decoding keeps from one pattern to the next within a module.
struct TStcDecodeState {
  TStcDialect Dialect = TStcDialect::STC;
  std::array<int32_t, kChannels> CurrentSample{};     // 0 none, 1..16
  std::array<int32_t, kChannels> CurrentOrnament{};   // 0..15
  std::array<bool, kStcSamples + 1> SampleUsed{};     // [1..16]
  std::array<bool, kOrnamentSlots> OrnamentUsed{};
  TCompanionSamples Companions;
};

// Decodes the pattern whose channel streams start at `streams` into
// `pattern` (rows and length), its notes moved by `transposition`. Channel
// A's 0xFF where it is due ends the pattern; at most 256 rows. Answers the
// rows made, or kRowsFailed when a row never ends.
int32_t DecodeStcPattern(const TSpeccyModule& image, const std::array<uint16_t, kChannels>& streams,
                         int32_t transposition, TStcDecodeState& state, TPattern& pattern);

// A sample tick from its bytes b0 (volume, tone shift bits 8-11), b1 (noise,
// tone sign, tone and noise off) and b2 (tone shift bits 0-7).
TSampleTick StcSampleTick(uint8_t b0, uint8_t b1, uint8_t b2);

// A sample from the 32 three-byte ticks at `ticks`, with the repeat laid
// out by `layout` (ticks past the stored ones are silent or copies).
void FillStcSample(TSample& sample, const TSpeccyModule& image, uint32_t ticks, const TRepeatLayout& layout);

// An ornament from the 32 signed steps at `steps`, laid out by `layout`.
void FillStcOrnament(TOrnament& ornament, const TSpeccyModule& image, uint32_t steps,
                     const TRepeatLayout& layout);
