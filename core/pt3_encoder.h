// PT3 channel stream encoder: turns one channel of one pattern into the PT3
// byte code that the PT3 reader decodes. It writes only what a PT3 player
// does not already keep from the entries before (sample, ornament, envelope
// state, volume, rows per entry, noise), folds runs of empty rows into the
// entry before them, and follows the channel's tone slides row by row so
// that a portamento entry carries the tone distance PT3 files store with it.
// The slide model is deliberately coarse (one step per row, no delay-0 step
// at the newest features level): other players read these bytes as they are.
// Out-of-range cell values are not expected (modules are normalised first);
// only the used-marks tables are guarded.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/model.h"

// Slide state of one channel; lives for one whole PT3 write and carries over
// from pattern to pattern in the order the writer encodes them.
struct TPT3SlideState {
  int32_t SlideDelay = 0;           // 0 none; > 0 tone slide; < 0 portamento of delay -SlideDelay
  int32_t SlideCounter = 0;         // rows left until the next slide step
  int32_t SlideStep = 0;            // signed period change per step
  int32_t PortamentoDistance = 0;   // signed tone distance still to go
  int32_t LastNote = 0;             // the note last written in this channel
};

// Which samples (1..31) and ornaments (0..15) the streams use.
struct TPT3UsedMarks {
  std::array<bool, kSampleSlots + 1> Samples{};   // [0] unused
  std::array<bool, kOrnamentSlots> Ornaments{};
};

// High bytes of the signed step words that follow slide commands.
constexpr uint8_t kPT3PositiveStep = 0x00;
constexpr uint8_t kPT3NegativeStep = 0xFF;

// Encodes channel `channel` (0 = A, 1 = B, 2 = C) of `pattern`. `lastNoise`
// is shared by the three channels of one pattern (0 at its start) and used
// by channel B only. The stream always ends with 0x00.
std::vector<uint8_t> EncodePT3ChannelStream(const TPattern& pattern, int channel,
                                            const TModule& module, TPT3SlideState& slide,
                                            uint8_t& lastNoise, TPT3UsedMarks& used);
