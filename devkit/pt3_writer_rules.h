// The PT3 writer's rules that change what a module plays, applied to a
// module in memory, so that its frames can be compared with those of the
// module read back from its PT3 image.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/model.h"
#include "core/player.h"

// What the writer's rules change in what a module plays.
struct TWriterRules {
  bool droppedSample = false;  // a present sample other than 1 that no cell names
  bool silentSample = false;   // a sample that cells name but the module lacks
  bool ornamentZero = false;   // a present ornament 0
  bool ornamentZeroMoves = false;   // ... that moves the note
  bool envelopeShiftFitted = false; // an envelope shift outside -16..15
  bool namedShiftFitted = false;    // ... in a sample that a cell names
  bool Any() const { return droppedSample || silentSample || ornamentZero || envelopeShiftFitted; }
  // Rules that change what the module plays, each of which the writer
  // counts as a changed value. (Sample 1 is written unnamed only when the
  // channel reset plays it, which this does not trace, so a shift fitted in
  // sample 1 unnamed is left out.)
  bool Audible() const { return ornamentZeroMoves || namedShiftFitted; }
};

// The writer's fits of sample ticks: a tick with noise off adds its shift to
// the envelope period, and the image holds -16..15 of it; a noise tick's
// shift keeps its five bits, all the player hears.
inline void FitEnvelopeShifts(TModule& m, const std::array<bool, kSampleSlots + 1>& named,
                              TWriterRules& rules) {
  constexpr int8_t kMinShift = -16;
  constexpr int8_t kMaxShift = 15;
  for (int s = 1; s <= kSampleSlots; ++s) {
    const PSample sample = m.Sample(s);
    if (sample == nullptr) continue;
    const int length = std::clamp<int>(sample->Length, 0, kSampleTicks);
    for (int i = 0; i < length; ++i) {
      TSampleTick& tick = sample->Ticks[static_cast<size_t>(i)];
      if (tick.NoiseOn) continue;
      const int8_t shift = std::clamp(tick.NoiseEnvelopeShift, kMinShift, kMaxShift);
      if (shift == tick.NoiseEnvelopeShift) continue;
      rules.envelopeShiftFitted = true;
      rules.namedShiftFitted = rules.namedShiftFitted || named[static_cast<size_t>(s)];
      tick.NoiseEnvelopeShift = shift;
    }
  }
}

// Applies the writer's rules to `m`, so that it plays as its PT3 image does:
// - only samples that a cell with a note or release names are written, and
//   sample 1, which the player's channel reset chooses, when a channel plays
//   it; so a sample other than 1 that no cell names is not in the image (no
//   channel can reach it, and sample 1 stays in the model: the image holds
//   it wherever it plays);
// - a named but absent sample is written silent (volume 0, tone, noise and
//   envelope off), where an absent sample sets no mixer bits;
// - ornament 0 is written as a single zero step, whatever the module holds;
// - an envelope shift of a sample tick is written as the nearest of -16..15.
inline TWriterRules ApplyWriterRules(TModule& m) {
  std::array<bool, kSampleSlots + 1> named{};
  for (int i = 0; i < m.Positions.Length; ++i) {
    const PPattern p = m.Pattern(m.Positions.Value[i]);
    if (p == nullptr) continue;
    for (int r = 0; r < p->Length; ++r) {
      for (const TChannelLine& c : p->Rows[r].Channel) {
        if (c.Note != kNoNote && c.Sample >= 1 && c.Sample <= kSampleSlots) named[c.Sample] = true;
      }
    }
  }
  TWriterRules rules;
  for (int s = 1; s <= kSampleSlots; ++s) {
    if (named[s] && m.Sample(s) == nullptr) {
      rules.silentSample = true;
      NewSample(s, m);   // length 1, one tick with everything off
    } else if (!named[s] && s != kResetSample && m.Sample(s) != nullptr) {
      rules.droppedSample = true;
      m.SampleSlot(s).reset();
    }
  }
  FitEnvelopeShifts(m, named, rules);
  if (m.Ornament(0) != nullptr) {
    rules.ornamentZero = true;
    rules.ornamentZeroMoves = MovesNote(*m.Ornament(0));
    m.OrnamentSlot(0).reset();
  }
  return rules;
}
