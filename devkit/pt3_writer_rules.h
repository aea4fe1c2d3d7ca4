// The PT3 writer's rules that change what a module plays, applied to a
// module in memory, so that its frames can be compared with those of the
// module read back from its PT3 image.
#pragma once
#include <array>

#include "core/model.h"
#include "core/player.h"

// What the writer's rules change in what a module plays.
struct TWriterRules {
  bool droppedSample = false;  // a present sample other than 1 that no cell names
  bool silentSample = false;   // a sample that cells name but the module lacks
  bool ornamentZero = false;   // a present ornament 0
  bool Any() const { return droppedSample || silentSample || ornamentZero; }
};

// Applies the writer's rules to `m`, so that it plays as its PT3 image does:
// - only samples that a cell with a note or release names are written, and
//   sample 1, which the player's channel reset chooses, when a channel plays
//   it; so a sample other than 1 that no cell names is not in the image (no
//   channel can reach it, and sample 1 stays in the model: the image holds
//   it wherever it plays);
// - a named but absent sample is written silent (volume 0, tone, noise and
//   envelope off), where an absent sample sets no mixer bits;
// - ornament 0 is written as a single zero step, whatever the module holds.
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
  if (m.Ornament(0) != nullptr) {
    rules.ornamentZero = true;
    m.OrnamentSlot(0).reset();
  }
  return rules;
}
