// PSM pattern decoding. A PSM channel keeps its sample, mode, flags, row
// duration and volume from one pattern to the next (the patterns are decoded
// in the order the position list first names them); notes are steps down
// from the channel's previous note, the envelope follows notes and the
// channel volume, and code 0xF9 plays a run of cells from another address.
// Each sample is numbered once per volume at which it plays with the
// envelope (its variant: 0 without), ornaments in order of first use.
#pragma once
#include <array>
#include <cstdint>

#include "core/image.h"
#include "core/model.h"
#include "importers/first_use.h"
#include "importers/row_loop.h"

constexpr int kPSMSamples = 15;
constexpr int kPSMVariants = 16;    // variant = channel volume, 0 without the envelope
constexpr int kPSMOrnaments = 32;

// File-wide numbering: samples by (sample, variant), ornaments by number.
class TPSMNumbering {
 public:
  TPSMNumbering() { owners_.fill(kNoOwner); }

  // The module sample of `sample` played at `variant`, given now when new.
  // Once 31 are given, a new variant takes the number of the sample's
  // highest variant that has one (0 when none has).
  uint8_t SampleFor(int32_t sample, int32_t variant);
  // The sample and variant that module sample `number` was made for (a
  // variant that took another's number shares that one's sample); false
  // when the number was not given.
  bool SampleOwner(int32_t number, int32_t& sample, int32_t& variant) const;
  uint8_t OrnamentFor(int32_t ornament) { return ornaments_.NumberFor(ornament); }
  uint8_t GivenOrnament(int32_t ornament) const { return ornaments_.Given(ornament); }

 private:
  static constexpr int16_t kNoOwner = -1;
  TFirstUseNumbers<kPSMSamples * kPSMVariants> samples_{kSampleSlots};
  std::array<int16_t, kSampleSlots + 1> owners_{};   // by module number: sample * 16 + variant
  TFirstUseNumbers<kPSMOrnaments> ornaments_{kOrnamentSlots - 1};
};

constexpr int8_t kNoPSMSample = -1;
constexpr uint8_t kInitialMode = 0xFF;
constexpr uint8_t kInitialFlags = 0xFF;
constexpr uint8_t kInitialRowDuration = 255;
constexpr uint8_t kInitialVolume = 15;
// A note may carry the envelope before any envelope code was read (after
// code 0xFB); it then uses the first code of the envelope-after-note range.
constexpr uint8_t kInitialEnvelopeCode = 0xA1;

struct TPSMChannel {
  // Kept over the whole song.
  int8_t Sample = kNoPSMSample;
  uint8_t Mode = kInitialMode;
  uint8_t Flags = kInitialFlags;
  uint8_t RowDuration = kInitialRowDuration;
  uint8_t Volume = kInitialVolume;
  uint8_t EnvelopeCode = kInitialEnvelopeCode;
  uint8_t PeriodByte = 0;
  // Started again with each pattern.
  int8_t Note = kNoNote;   // negative: no note yet in this pattern
  bool EnvelopeLatch = false;
  uint8_t LastSample = 0;
  uint8_t RepeatCount = 0;
  uint16_t ReturnAddress = 0;
};

struct TPSMSong {
  explicit TPSMSong(const TSpeccyModule& image);

  const TSpeccyModule& Image;
  uint16_t PatternTable = 0;   // 7 bytes per pattern: speed, A, B, C stream pointers
  std::array<TPSMChannel, kChannels> Channels{};   // A, B, C
  TPSMNumbering Numbering;
};

// Ticks per row of PSM pattern `number`.
uint8_t PSMPatternSpeed(const TPSMSong& song, int32_t number);

// Decodes PSM pattern `number` moved by `transposition` into `pattern`: its
// rows, its length, and the speed command in row 0 of channel A. False when
// a channel stream never ends a cell.
bool DecodePSMPattern(TPSMSong& song, int32_t number, int32_t transposition, TPattern& pattern);
