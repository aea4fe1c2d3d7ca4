// Random modules for round-trip properties: every field inside the model's
// ranges (what a normalised module holds), drawn from a seeded generator so
// that a failing seed can be replayed.
//
// Canonical modules leave out what the PT3 writer folds or drops, so that
// writing them, reading the image back and writing again gives the same
// bytes: no absent patterns, no present ornament 0, volumes only on cells
// with a note or release, no portamento without a note, no reserved command
// numbers. Free modules may hold all of those, and name absent samples.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "core/model.h"

class TRandomModule {
 public:
  TRandomModule(uint32_t seed, bool canonical) : rng_(seed), canonical_(canonical) {}

  ModulePtr Make() {
    ModulePtr m = NewModule();
    m->Title = Text();
    m->Author = Text();
    m->NoteTable = static_cast<uint8_t>(Below(4));
    m->InitialDelay = static_cast<uint8_t>(1 + Below(5));
    m->FeaturesLevel = static_cast<int32_t>(Below(3));
    m->OwnHeader = Chance(50);
    const int patterns = 1 + Below(5);
    const int samples = 1 + Below(6);
    const int ornaments = Below(5);
    for (int s = 1; s <= samples; ++s) m->SampleSlot(s) = Sample();
    for (int o = 1; o <= ornaments; ++o) m->OrnamentSlot(o) = Ornament();
    if (!canonical_ && Chance(30)) m->OrnamentSlot(0) = Ornament();
    const int positions = 1 + Below(8);
    for (int i = 0; i < positions; ++i) {
      m->Positions.Value[i] = Below(canonical_ ? patterns : patterns + 1);
    }
    m->Positions.Length = positions;
    m->Positions.Loop = Below(positions);
    const int sampleRange = canonical_ ? samples : samples + 2;
    for (int p = 0; p < patterns; ++p) {
      m->PatternSlot(p) = Pattern(sampleRange, ornaments);
    }
    return m;
  }

 private:
  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  int Between(int low, int high) { return low + Below(high - low + 1); }

  std::string Text() {
    std::string s;
    const int n = Below(33);
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + Below(26)));
    return s;
  }

  std::unique_ptr<TSample> Sample() {
    auto s = std::make_unique<TSample>();
    s->Length = static_cast<uint8_t>(Between(1, Chance(20) ? kSampleTicks : 8));
    s->Loop = static_cast<uint8_t>(Below(s->Length));
    for (int t = 0; t < s->Length; ++t) {
      TSampleTick& k = s->Ticks[t];
      k.ToneShift = static_cast<int16_t>(Chance(50) ? Between(-40, 40) : Between(-32768, 32767));
      k.ToneAccumulate = Chance(30);
      k.Volume = static_cast<uint8_t>(Below(16));
      k.VolumeSlide = Chance(20);
      k.VolumeSlideUp = Chance(50);
      k.EnvelopeOn = Chance(40);
      k.NoiseEnvelopeAccumulate = Chance(30);
      k.NoiseEnvelopeShift = static_cast<int8_t>(Between(-16, 15));
      k.ToneOn = Chance(80);
      k.NoiseOn = Chance(30);
    }
    return s;
  }

  std::unique_ptr<TOrnament> Ornament() {
    auto o = std::make_unique<TOrnament>();
    o->Length = Between(1, Chance(10) ? kOrnamentSteps : 12);
    o->Loop = Below(o->Length);
    for (int i = 0; i < o->Length; ++i) o->Steps[i] = static_cast<int8_t>(Between(-24, 24));
    return o;
  }

  TAdditionalCommand Command(const TChannelLine& cell) {
    static constexpr uint8_t kNumbers[] = {kCmdSlideDown,        kCmdSlideUp,       kCmdPortamento,
                                           kCmdSamplePosition,   kCmdOrnamentPosition, kCmdOnOff,
                                           kCmdEnvelopeSlideUp,  kCmdEnvelopeSlideDown, kCmdSpeed,
                                           7,                    8};
    const int choices = canonical_ ? 9 : 11;
    TAdditionalCommand c;
    c.Number = kNumbers[Below(choices)];
    c.Delay = static_cast<uint8_t>(Below(4));
    c.Parameter = static_cast<uint8_t>(Chance(70) ? Below(16) : Below(256));
    if (c.Number == kCmdSpeed) c.Parameter = static_cast<uint8_t>(Below(5));
    // The writer drops a portamento without a note (at level 0, or on a release).
    if (canonical_ && c.Number == kCmdPortamento && cell.Note < 0) c.Number = kCmdSlideDown;
    return c;
  }

  TChannelLine Cell(int sampleRange, int ornaments) {
    TChannelLine c;
    if (Chance(45)) c.Note = static_cast<int8_t>(Chance(10) ? kReleaseNote : Below(kNoteCount));
    if (Chance(40)) c.Sample = static_cast<uint8_t>(1 + Below(sampleRange));
    if (Chance(20)) c.Ornament = static_cast<uint8_t>(Below(ornaments + 1));
    if (Chance(20)) c.Envelope = static_cast<uint8_t>(Chance(50) ? 15 : Between(1, 14));
    const bool volumeAllowed = !canonical_ || c.Note != kNoNote;
    if (volumeAllowed && Chance(30)) c.Volume = static_cast<int8_t>(Between(1, 15));
    if (Chance(20)) c.Command = Command(c);
    return c;
  }

  std::unique_ptr<TPattern> Pattern(int sampleRange, int ornaments) {
    auto p = NewPattern();
    p->Length = Chance(10) ? Below(kMaxPatternRows + 1) : Between(1, 32);
    uint8_t noise = 0;
    for (int r = 0; r < p->Length; ++r) {
      TPatternRow& row = p->Rows[r];
      if (Chance(10)) noise = static_cast<uint8_t>(Below(32));
      row.Noise = noise;
      row.Envelope = static_cast<uint16_t>(Chance(50) ? Below(256) : Below(65536));
      for (TChannelLine& cell : row.Channel) {
        if (Chance(50)) cell = Cell(sampleRange, ornaments);
      }
    }
    return p;
  }

  std::mt19937 rng_;
  bool canonical_;
};
