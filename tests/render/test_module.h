// Small modules built in code for the renderer's tests: tone, noise and
// envelope channels over a few rows, so that every generator sounds.
#pragma once
#include <cstdint>

#include "core/model.h"

namespace testmodule {

inline void SetTick(TSample& s, int i, uint8_t volume, bool tone, bool noise, int16_t shift = 0,
                    bool envelope = false) {
  TSampleTick& t = s.Ticks[static_cast<size_t>(i)];
  t.Volume = volume;
  t.ToneOn = tone;
  t.NoiseOn = noise;
  t.ToneShift = shift;
  t.EnvelopeOn = envelope;
}

// `rows` rows at speed `delay`; a different key per variant, so two
// modules played together differ.
inline ModulePtr Build(int rows = 16, uint8_t delay = 3, int variant = 0) {
  ModulePtr m = NewModule();
  m->InitialDelay = delay;
  m->Positions.Length = 1;
  m->Positions.Value[0] = 0;
  NewSample(1, *m);
  TSample& lead = *m->Sample(1);
  lead.Length = 4;
  lead.Loop = 0;
  for (int i = 0; i < 4; ++i) SetTick(lead, i, static_cast<uint8_t>(15 - i), true, false, static_cast<int16_t>(i));
  NewSample(2, *m);
  TSample& drum = *m->Sample(2);
  drum.Length = 3;
  drum.Loop = 2;
  SetTick(drum, 0, 15, true, true);
  SetTick(drum, 1, 10, false, true);
  SetTick(drum, 2, 0, false, false);
  NewSample(3, *m);
  TSample& bass = *m->Sample(3);
  bass.Length = 1;
  SetTick(bass, 0, 15, true, false, 0, true);
  EnsurePattern(0, *m);
  TPattern& p = *m->Pattern(0);
  p.Length = rows;
  for (int r = 0; r < rows; ++r) {
    TPatternRow& row = p.Rows[static_cast<size_t>(r)];
    if (r % 4 == 0) row.Channel[0] = {static_cast<int8_t>(36 + variant + (r / 4) % 3 * 2), 1, 0, 15, 0, {}};
    if (r % 2 == 1) row.Channel[1] = {static_cast<int8_t>(60 + variant), 2, 0, 12, 0, {}};
    if (r % 8 == 0) {
      row.Channel[2] = {static_cast<int8_t>(24 + variant), 3, 0, 15, 10, {}};
      row.Envelope = static_cast<uint16_t>(40 + r);
      row.Noise = static_cast<uint8_t>(r / 8);
    }
  }
  return m;
}

}  // namespace testmodule
