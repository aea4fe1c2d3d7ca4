// Round trips through the text module format over generated modules:
// module -> text -> module keeps every value the format carries, and
// text -> module -> text gives the same bytes.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "core/textreader.h"
#include "core/textwriter.h"

namespace {

// Builds a random module from a seeded mt19937, so on a given build each seed gives the same
// module; every value is drawn from a range the text form holds.
class TModuleMaker {
 public:
  explicit TModuleMaker(uint32_t seed) : rng_(seed) {}

  ModulePtr Make() {
    ModulePtr m = NewModule();
    m->Title = Text(Range(0, 32));
    m->Author = Text(Range(0, 32));
    m->NoteTable = static_cast<uint8_t>(Range(0, 3));
    m->InitialDelay = static_cast<uint8_t>(Range(0, 255));
    m->FeaturesLevel = Range(0, 2);
    m->OwnHeader = Coin();
    // Sample slots run from 1 to kSampleSlots but ornament slots stop below kOrnamentSlots, the
    // same bounds ExpectSameModule walks.
    for (int n = 1; n <= kSampleSlots; ++n) {
      if (Coin()) m->SampleSlot(n) = Sample();
    }
    for (int n = 1; n < kOrnamentSlots; ++n) {
      if (Coin()) m->OrnamentSlot(n) = Ornament();
    }
    for (int n = 0; n <= kMaxPattern; ++n) {
      // About one pattern slot in four is filled.
      if (Range(0, 3) == 0) m->PatternSlot(n) = Pattern();
    }
    TPosition& p = m->Positions;
    // One time in four the list is the full kMaxPositions long, otherwise 0 to 20 entries; Loop
    // lies inside the list, or is 0 when the list is empty.
    p.Length = Range(0, 3) == 0 ? kMaxPositions : Range(0, 20);
    p.Loop = p.Length > 0 ? Range(0, p.Length - 1) : 0;
    for (int32_t i = 0; i < p.Length; ++i) {
      p.Value[static_cast<size_t>(i)] = Range(0, kMaxPattern);
      // The reader creates a pattern for each played number, so every played number gets one here
      // too, or the presence check in ExpectSameModule would differ.
      EnsurePattern(p.Value[static_cast<size_t>(i)], *m);
    }
    return m;
  }

 private:
  int32_t Range(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(rng_); }
  bool Coin() { return Range(0, 1) == 1; }

  // Printable text without blanks at its ends.
  std::string Text(int32_t length) {
    std::string s;
    // Range 33..255 leaves out control bytes and the blank, which the writer would change; setting
    // s[1] to a blank when there are more than two characters puts a blank inside the text, never
    // at either end.
    for (int32_t i = 0; i < length; ++i) s += static_cast<char>(Range(33, 255));
    if (s.size() > 2) s[1] = ' ';
    return s;
  }

  std::unique_ptr<TSample> Sample() {
    auto s = std::make_unique<TSample>();
    s->Length = static_cast<uint8_t>(Range(1, kSampleTicks));
    // Length is at least 1, so the loop always names an existing tick.
    s->Loop = static_cast<uint8_t>(Range(0, s->Length - 1));
    for (int i = 0; i < s->Length; ++i) {
      TSampleTick& t = s->Ticks[static_cast<size_t>(i)];
      t.ToneShift = static_cast<int16_t>(Range(-32768, 32767));
      t.ToneAccumulate = Coin();
      t.Volume = static_cast<uint8_t>(Range(0, 15));
      t.VolumeSlide = Coin();
      // VolumeSlideUp is set only together with VolumeSlide, since one character after the volume
      // carries both flags (+, - or _).
      t.VolumeSlideUp = t.VolumeSlide && Coin();
      t.EnvelopeOn = Coin();
      t.NoiseEnvelopeAccumulate = Coin();
      // -16..15 is what the five-bit shift field holds.
      t.NoiseEnvelopeShift = static_cast<int8_t>(Range(-16, 15));
      t.ToneOn = Coin();
      t.NoiseOn = Coin();
    }
    return s;
  }

  std::unique_ptr<TOrnament> Ornament() {
    auto o = std::make_unique<TOrnament>();
    // Length is at least 1, so Range(0, Length - 1) for the loop is never empty.
    o->Length = Range(0, 3) == 0 ? kOrnamentSteps : Range(1, 40);
    o->Loop = Range(0, o->Length - 1);
    for (int32_t i = 0; i < o->Length; ++i) o->Steps[static_cast<size_t>(i)] = static_cast<int8_t>(Range(-128, 127));
    return o;
  }

  std::unique_ptr<TPattern> Pattern() {
    auto p = NewPattern();
    p->Length = Range(0, 3) == 0 ? kMaxPatternRows : Range(1, 80);
    for (int32_t r = 0; r < p->Length; ++r) {
      TPatternRow& row = p->Rows[static_cast<size_t>(r)];
      row.Envelope = static_cast<uint16_t>(Range(0, 65535));
      row.Noise = static_cast<uint8_t>(Range(0, 31));
      for (TChannelLine& c : row.Channel) {
        // -2 and -1 are the two special note values; 0..95 runs from C-1 to B-8.
        c.Note = static_cast<int8_t>(Range(-2, 95));
        c.Sample = static_cast<uint8_t>(Range(0, 31));
        c.Ornament = static_cast<uint8_t>(Range(0, 15));
        c.Volume = static_cast<int8_t>(Range(0, 15));
        c.Envelope = static_cast<uint8_t>(Range(0, 15));
        // The command number goes up to kCmdSpeed, with the delay kept to 0..15 and the parameter
        // to 0..255.
        c.Command = {static_cast<uint8_t>(Range(0, kCmdSpeed)), static_cast<uint8_t>(Range(0, 15)),
                     static_cast<uint8_t>(Range(0, 255))};
      }
    }
    return p;
  }

  std::mt19937 rng_;
};

std::string Write(const TModule& m) {
  std::ostringstream out;
  WriteTextModule(out, m);
  return out.str();
}

ModulePtr Read(const std::string& text, int32_t& code) {
  std::istringstream in(text);
  ModulePtr m = NewModule();
  ModulePtr m2;
  code = ReadTextModule(in, *m, m2);
  // The text holds one module, so m2 must stay null.
  EXPECT_EQ(m2, nullptr);
  return m;
}

// Every value the text format carries; absent samples and ornaments read
// back as their placeholders.
void ExpectSameModule(const TModule& a, const TModule& b) {
  EXPECT_EQ(a.Title, b.Title);
  EXPECT_EQ(a.Author, b.Author);
  EXPECT_EQ(a.NoteTable, b.NoteTable);
  EXPECT_EQ(a.InitialDelay, b.InitialDelay);
  EXPECT_EQ(a.FeaturesLevel, b.FeaturesLevel);
  EXPECT_EQ(a.OwnHeader, b.OwnHeader);
  ASSERT_EQ(a.Positions.Length, b.Positions.Length);
  EXPECT_EQ(a.Positions.Loop, b.Positions.Loop);
  for (int32_t i = 0; i < a.Positions.Length; ++i) {
    EXPECT_EQ(a.Positions.Value[static_cast<size_t>(i)], b.Positions.Value[static_cast<size_t>(i)]) << i;
  }
  const TSample placeholderSample;
  for (int n = 1; n <= kSampleSlots; ++n) {
    // A sample absent from a is compared as a default TSample, since b must hold one in every
    // slot.
    const TSample& s = a.Sample(n) ? *a.Sample(n) : placeholderSample;
    ASSERT_NE(b.Sample(n), nullptr) << n;
    const TSample& t = *b.Sample(n);
    ASSERT_EQ(s.Length, t.Length) << n;
    EXPECT_EQ(s.Loop, t.Loop) << n;
    for (int i = 0; i < s.Length; ++i) EXPECT_EQ(s.Ticks[static_cast<size_t>(i)], t.Ticks[static_cast<size_t>(i)]) << n;
  }
  const TOrnament placeholderOrnament;
  for (int n = 1; n < kOrnamentSlots; ++n) {
    const TOrnament& o = a.Ornament(n) ? *a.Ornament(n) : placeholderOrnament;
    ASSERT_NE(b.Ornament(n), nullptr) << n;
    const TOrnament& q = *b.Ornament(n);
    ASSERT_EQ(o.Length, q.Length) << n;
    EXPECT_EQ(o.Loop, q.Loop) << n;
    for (int32_t i = 0; i < o.Length; ++i) EXPECT_EQ(o.Steps[static_cast<size_t>(i)], q.Steps[static_cast<size_t>(i)]) << n;
  }
  for (int n = 0; n <= kMaxPattern; ++n) {
    // Patterns, unlike samples and ornaments, must be present on both sides or absent on both.
    ASSERT_EQ(a.Pattern(n) != nullptr, b.Pattern(n) != nullptr) << n;
    if (!a.Pattern(n)) continue;
    const TPattern& p = *a.Pattern(n);
    const TPattern& q = *b.Pattern(n);
    ASSERT_EQ(p.Length, q.Length) << n;
    for (int32_t r = 0; r < p.Length; ++r) EXPECT_EQ(p.Rows[static_cast<size_t>(r)], q.Rows[static_cast<size_t>(r)]) << n << " " << r;
  }
}

TEST(TextRoundTrip, GeneratedModules) {
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    ModulePtr original = TModuleMaker(seed).Make();
    const std::string text = Write(*original);
    int32_t code = -1;
    ModulePtr back = Read(text, code);
    ASSERT_EQ(code, 0);
    ExpectSameModule(*original, *back);
    // Writing the read-back module must reproduce the first text byte for byte.
    EXPECT_EQ(Write(*back), text);
  }
}

TEST(TextRoundTrip, TwoModulesInOneText) {
  ModulePtr a = TModuleMaker(101).Make();
  ModulePtr b = TModuleMaker(202).Make();
  // Two writes joined give two [Module] blocks, which the reader splits into m and m2.
  const std::string text = Write(*a) + Write(*b);
  std::istringstream in(text);
  ModulePtr m = NewModule();
  ModulePtr m2;
  ASSERT_EQ(ReadTextModule(in, *m, m2), 0);
  ASSERT_NE(m2, nullptr);
  ExpectSameModule(*a, *m);
  ExpectSameModule(*b, *m2);
  EXPECT_EQ(Write(*m) + Write(*m2), text);
}

}  // namespace
