// A module whose sample 1 adds `shift` to the noise or envelope period on
// every tick, accumulating it, played by one note in channel A of a pattern
// of `rows` rows.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model.h"

inline ModulePtr ShiftingModule(int8_t shift, bool noise, int32_t rows = 4) {
  constexpr uint16_t kEnvelopePeriod = 0x100;
  constexpr int8_t kNote = 36;
  constexpr uint8_t kEnvelopeShape = 8;
  ModulePtr m = NewModule();
  EnsurePattern(0, *m);
  NewSample(1, *m);
  TSampleTick& tick = m->Sample(1)->Ticks[0];
  tick.Volume = 15;
  tick.EnvelopeOn = true;
  tick.NoiseOn = noise;
  tick.NoiseEnvelopeShift = shift;
  tick.NoiseEnvelopeAccumulate = true;
  TPattern& p = *m->Pattern(0);
  p.Length = rows;
  p.Rows[0].Envelope = kEnvelopePeriod;
  p.Rows[0].Channel[0] = {kNote, 1, 0, 0, kEnvelopeShape, {}};
  m->Positions.Length = 1;
  return m;
}

// The module above without a shift, its note played through an ornament 0
// of the given steps (ornament 0 is what a cell without one plays).
inline ModulePtr OrnamentZeroModule(const std::vector<int8_t>& steps) {
  ModulePtr m = ShiftingModule(0, false);
  m->OrnamentSlot(0) = std::make_unique<TOrnament>();
  m->Ornament(0)->Length = static_cast<int32_t>(steps.size());
  std::copy(steps.begin(), steps.end(), m->Ornament(0)->Steps.begin());
  return m;
}
