// The FLS importer on files built here (no public FLS file is known): the
// file reader's search for the base and the rebasing, the channel codes,
// samples and ornaments with the repeat rule and the companion sample, and
// the end of the position list at a pattern the model cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "frontend/load_module.h"
#include "importers/fls_reader.h"
#include "support/fls_image.h"
#include "support/import_checks.h"
#include "support/temp_file.h"

namespace {

// Channel A picks sample 1 with 0x60, plays note 0x30 and ends the pattern with 0xFF; channels B
// and C each hold one rest (0x81).
const std::array<TBytes, 3> kOneNote = {TBytes{0x60, 0x30, 0xFF}, TBytes{0x81, 0xFF}, TBytes{0x81, 0xFF}};

// Builds two patterns rather than one, because the base search never finds a one-pattern file (see
// AOnePatternFileIsNotFound).
TFlsModule TwoPatterns() {
  TFlsModule m;
  m.Positions = {1};
  m.Patterns = {kOneNote, kOneNote};
  return m;
}

// The file loaded as the programs load it: read, rebased, imported.
ModulePtr LoadFls(const TFlsModule& fls) {
  // Goes through LoadModuleFile, so the base search and the rebasing run just as they do in the
  // programs, and the detected type must come back as FLSFile.
  TTempFile file("song.fls", BuildFls(fls));
  TLoadedModules loaded;
  EXPECT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.Type1, FLSFile);
  return std::move(loaded.M1);
}

TEST(FLSReader, BaseIsFoundAndEveryAddressRebased) {
  // All three bases, one of them odd, must yield the same module, so every address in the file has
  // to be found relative to the base.
  for (const uint16_t base : {uint16_t{0}, uint16_t{0x5B00}, uint16_t{0xC123}}) {
    SCOPED_TRACE(base);
    TFlsModule fls = TwoPatterns();
    fls.Base = base;
    fls.Delay = 7;
    // Position bytes count patterns from 1: byte 2 names Patterns[1], which the model keeps as
    // pattern 2, and Samples[1] and Ornaments[1] likewise become sample 2 and ornament 2.
    fls.Positions = {2, 1, 2};
    fls.Patterns[1] = {TBytes{0x61, 0x72, 0x24, 0xFF}, TBytes{0x81}, TBytes{0x81}};
    fls.Samples[1] = {3, 2, {{0x0C, 0x00, 0x10}}};
    fls.Ornaments[1] = {0, 5, 9};
    ModulePtr m = LoadFls(fls);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->InitialDelay, 7);
    EXPECT_EQ(m->NoteTable, 1);
    EXPECT_EQ(m->Title, "");
    ASSERT_EQ(m->Positions.Length, 3);
    EXPECT_EQ(m->Positions.Value[0], 2);
    EXPECT_EQ(m->Positions.Value[1], 1);
    EXPECT_EQ(m->Positions.Loop, 0);
    // 0x61 picks sample 2 and 0x72 ornament 2; the ornament code also writes envelope 15 into the
    // cell's fifth field, as the ornament cases in ChannelCodes show.
    EXPECT_EQ(m->Pattern(2)->Rows[0].Channel[0], (TChannelLine{0x24, 2, 2, 0, 15, {}}));
    EXPECT_EQ(m->Pattern(1)->Rows[0].Channel[0].Note, 0x30);
    ASSERT_NE(m->Sample(2), nullptr);
    // The tick's second byte 0x00 makes the shift 0x10 negative; with 0x20, as in SampleLoops, the
    // shift stays positive.
    EXPECT_EQ(m->Sample(2)->Ticks[0].ToneShift, -0x10);
    EXPECT_EQ(m->Sample(2)->Ticks[0].Volume, 12);
    ASSERT_NE(m->Ornament(2), nullptr);
    EXPECT_EQ(m->Ornament(2)->Steps[2], 9);
  }
}

TEST(FLSReader, AOnePatternFileIsNotFound) {
  // With one pattern the ornament table sits at 12, and the search for the
  // base starts 16 bytes below its address: never at the base itself.
  TFlsModule fls;
  fls.Positions = {1};
  fls.Patterns = {kOneNote};
  TTempFile file("one.fls", BuildFls(fls));
  TLoadedModules loaded;
  EXPECT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Unknown);
}

// period is the envelope period the row is expected to carry, 0 when none is set. length defaults
// to 1: the case's single row, followed by the 0xFF that ends channel A.
struct TCodeCase {
  const char* name;
  TBytes stream;
  TChannelLine cell;
  uint16_t period;
  int32_t length = 1;
};

TEST(FLSReader, ChannelCodes) {
  // 0x60 to 0x6F pick samples 1 to 16 and 0x70 to 0x7F ornaments 0 to 15. 0x82 and 0x8E set
  // envelope shapes 2 and 14 and take the next byte as the row's period. An 0xFF that follows a
  // sample code is a skip, not the end, so the one note occupies 1 + 94 = 95 rows.
  const TCodeCase cases[] = {
      {"note, as it stands", {0x5F}, {95, 0, 0, 0, 0, {}}, 0},
      {"sample 1", {0x60, 0x30}, {48, 1, 0, 0, 0, {}}, 0},
      {"sample 16", {0x6F, 0x30}, {48, 16, 0, 0, 0, {}}, 0},
      {"ornament 0", {0x70, 0x30}, {48, 0, 0, 0, 15, {}}, 0},
      {"ornament 15", {0x7F, 0x30}, {48, 0, 15, 0, 15, {}}, 0},
      {"release", {0x80}, {kReleaseNote, 0, 0, 0, 0, {}}, 0},
      {"rest", {0x81}, {kNoNote, 0, 0, 0, 0, {}}, 0},
      {"0x82 is envelope shape 2", {0x73, 0x82, 0x44, 0x30}, {48, 0, 0, 0, 2, {}}, 0x44},
      {"envelope 14", {0x8E, 0x09, 0x81}, {kNoNote, 0, 0, 0, 14, {}}, 0x09},
      {"0xFF inside a row is a skip", {0x62, 0xFF, 0x30}, {48, 3, 0, 0, 0, {}}, 0, 95},
  };
  for (const TCodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFlsModule fls = TwoPatterns();
    fls.Positions = {2};
    TBytes a = c.stream;
    // The appended 0xFF ends channel A after the case's codes, so any row count beyond 1 comes
    // from the case itself.
    a.push_back(0xFF);
    fls.Patterns[1] = {a, TBytes{0x81}, TBytes{0x81}};
    ModulePtr m = LoadFls(fls);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->Pattern(2), nullptr);
    EXPECT_EQ(m->Pattern(2)->Rows[0].Channel[0], c.cell);
    EXPECT_EQ(m->Pattern(2)->Rows[0].Envelope, c.period);
    EXPECT_EQ(m->Pattern(2)->Length, c.length);
  }
}

TEST(FLSReader, SkipsAndTheEndCode) {
  struct TCase {
    const char* name;
    std::array<TBytes, 3> streams;
    int32_t length;
    std::vector<int> rowsA;
    std::vector<int> rowsB;
  };
  // 0xA1 puts notes on consecutive rows and 0xA3 three rows apart (rows 0 and 3, length 6); 0x90
  // also spaces them by one row. In channel B an 0xFF is a skip of 94 (notes at 0, 95 and 190),
  // and channel A's 300 notes without an end stop at 256 rows. An 0xFF first in channel A gives
  // length 0.
  const TCase cases[] = {
      {"0xA1: every row", {TBytes{0xA1, 0x30, 0x31, 0xFF}, TBytes{0x81}, TBytes{0x81}}, 2, {0, 1}, {}},
      {"0xA3: every third row", {TBytes{0xA3, 0x30, 0x31, 0xFF}, TBytes{0x81}, TBytes{0x81}}, 6, {0, 3}, {}},
      {"0x90: every row", {TBytes{0x90, 0x30, 0x31, 0xFF}, TBytes{0x81}, TBytes{0x81}}, 2, {0, 1}, {}},
      {"0xFF in channel B is a skip of 94",
       {TBytes(300, 0x30), TBytes{0xFF, 0x31, 0x32, 0x33}, TBytes{0xFF, 0x81}}, 256, {}, {0, 95, 190}},
      {"0xFF first ends the pattern at once", {TBytes{0xFF}, TBytes{0x31}, TBytes{0x81}}, 0, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFlsModule fls = TwoPatterns();
    fls.Positions = {2};
    fls.Patterns[1] = c.streams;
    ModulePtr m = LoadFls(fls);
    ASSERT_NE(m, nullptr);
    const TPattern& p = *m->Pattern(2);
    EXPECT_EQ(p.Length, c.length);
    std::vector<int> a, b;
    // Note rows are gathered only when a case expects some; a note of 0 or more marks a row that
    // holds a note.
    for (int r = 0; r < p.Length && !c.rowsA.empty(); ++r) {
      if (p.Rows[r].Channel[0].Note >= 0) a.push_back(r);
    }
    for (int r = 0; r < p.Length && !c.rowsB.empty(); ++r) {
      if (p.Rows[r].Channel[1].Note >= 0) b.push_back(r);
    }
    EXPECT_EQ(a, c.rowsA);
    EXPECT_EQ(b, c.rowsB);
  }
}

TEST(FLSReader, SampleLoops) {
  struct TCase {
    uint8_t loop, length;
    int32_t sampleLength, sampleLoop, copyFrom;   // -1: tick 32 silent or none
  };
  const TCase cases[] = {
      {5, 8, 40, 32, 4},      // ticks 32..39 copy 4..11
      {5, 28, 32, 4, -1},
      {5, 40, 32, 4, -1},
      {2, 0, 33, 32, 0},      // length 1 at first, so loop 0; tick 32 copies tick 0
      {0, 9, 33, 32, -1},     // no loop: a silent 33rd tick
      {200, 60, 33, 32, 2},   // 259 wraps to 3 for a sample
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.loop) + "/" + std::to_string(c.length));
    TFlsModule fls = TwoPatterns();
    std::vector<TStcTick> ticks;
    // Tick j has volume j % 16 and shift +j (second byte 0x20), so ToneShift 5 at tick 5 shows the
    // ticks kept their order, and any tick past 32 can be matched to the one it copies.
    for (uint8_t j = 0; j < 32; ++j) ticks.push_back({static_cast<uint8_t>(j % 16), 0x20, j});
    fls.Samples[0] = {c.loop, c.length, ticks};
    ModulePtr m = LoadFls(fls);
    ASSERT_NE(m, nullptr);
    const PSample s = m->Sample(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Length, c.sampleLength);
    EXPECT_EQ(s->Loop, c.sampleLoop);
    EXPECT_EQ(s->Ticks[5].ToneShift, 5);
    // Past tick 32, each tick must equal the looped tick it repeats, or the empty tick when the
    // case expects no copy.
    for (int j = 32; j < s->Length; ++j) {
      if (c.copyFrom < 0) {
        EXPECT_EQ(s->Ticks[j], EmptySampleTick) << j;
      } else {
        EXPECT_EQ(s->Ticks[j], s->Ticks[c.copyFrom + j - 32]) << j;
      }
    }
  }
}

TEST(FLSReader, OrnamentLoopsWithItsFirstSample) {
  TFlsModule fls = TwoPatterns();
  fls.Positions = {2};
  fls.Samples[0] = {0, 0, {}};      // sample 1: no loop
  fls.Samples[1] = {5, 8, {}};      // sample 2: loop 4, 8 ticks
  fls.Samples[2] = {200, 60, {}};   // sample 3: the ornament's end does not wrap
  std::vector<int8_t> steps;
  for (int8_t j = 0; j < 32; ++j) steps.push_back(static_cast<int8_t>(j + 1));
  for (auto& ornament : fls.Ornaments) ornament = steps;
  // Channel A: ornament 4 replaced by 1 within the row (4 never meets a
  // sample), ornament 1 with no sample, then with sample 2, then sample 1.
  // Channel B: ornament 2 with sample 1 first, later with 2. Channel C:
  // ornament 3 with sample 3, then ornament 0.
  fls.Patterns[1] = {TBytes{0xA1, 0x74, 0x71, 0x30, 0x61, 0x30, 0x60, 0x30, 0xFF},
                     TBytes{0x60, 0x72, 0x30, 0x61, 0x30, 0x81},
                     TBytes{0x62, 0x73, 0x30, 0x70, 0x81}};
  ModulePtr m = LoadFls(fls);
  ASSERT_NE(m, nullptr);
  struct TCase {
    int ornament;
    int32_t length, loop;
  };
  // Each ornament takes the loop of the first sample it sounds with. Ornament 1 first meets sample
  // 2, so it gets 40 steps looping at 32. Ornament 2 meets the loopless sample 1, and ornament 4
  // meets no sample at all, so both stay 32 long and loop at 0. Ornament 3, with sample 3, loops
  // at 31.
  const TCase cases[] = {{1, 40, 32}, {2, 32, 0}, {3, 32, 31}, {4, 32, 0}};
  for (const TCase& c : cases) {
    const POrnament o = m->Ornament(c.ornament);
    ASSERT_NE(o, nullptr) << c.ornament;
    EXPECT_EQ(o->Length, c.length) << c.ornament;
    EXPECT_EQ(o->Loop, c.loop) << c.ornament;
  }
  // Steps 32 to 39 of ornament 1 repeat steps 4 to 11, the same span by which sample 2's loop
  // lengthens that sample.
  for (int j = 32; j < 40; ++j) EXPECT_EQ(m->Ornament(1)->Steps[j], m->Ornament(1)->Steps[j - 28]) << j;
  // Ornament 5 is never named in a row, and number 0 gets no ornament even though channel C names
  // it.
  EXPECT_EQ(m->Ornament(5), nullptr);
  EXPECT_EQ(m->Ornament(0), nullptr);
}

TEST(FLSReader, PositionLists) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> positions;
    int32_t length;
  };
  const TCase cases[] = {
      {"first byte 0: nothing", {}, 0},
      {"pattern 84 has a slot", {1, 2, 84, 1}, 4},
      {"pattern 85 ends the list", {1, 2, 85, 1}, 2},
      {"256 positions at most", std::vector<uint8_t>(300, 1), 256},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFlsModule fls = TwoPatterns();
    fls.Positions = c.positions;
    // Patterns 2 to 84 each play sample 1 and note 0x31, and pattern 1 is kOneNote, so every
    // position byte from 1 to 84 names a pattern the file holds.
    std::vector<std::array<TBytes, 3>> patterns(84, std::array<TBytes, 3>{TBytes{0x60, 0x31, 0xFF}, TBytes{0x81}, TBytes{0x81}});
    patterns[0] = kOneNote;
    fls.Patterns = patterns;
    ModulePtr m = LoadFls(fls);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Positions.Length, c.length);
    if (c.length == 0) {
      // With no positions nothing is imported: every pattern slot up to kMaxPattern and every
      // sample slot stays empty.
      for (int p = 0; p <= kMaxPattern; ++p) EXPECT_EQ(m->Pattern(p), nullptr) << p;
      for (int s = 1; s <= kSampleSlots; ++s) EXPECT_EQ(m->Sample(s), nullptr) << s;
    } else {
      EXPECT_NE(m->Sample(1), nullptr);
      EXPECT_EQ(m->Pattern(3), nullptr);   // no position names it
    }
  }
}

TEST(FLSReader, FixtureUsingEveryCodePlaysAndRoundTrips) {
  TFlsModule fls;
  fls.Delay = 4;
  std::vector<TStcTick> ticks;
  // Tick j has volume 15 - j / 3, a second byte alternating between 0x25 and 0x80, and a third
  // byte of j × 3, so neighbouring ticks always differ.
  for (uint8_t j = 0; j < 32; ++j) {
    ticks.push_back({static_cast<uint8_t>(15 - j / 3), static_cast<uint8_t>(j % 2 ? 0x25 : 0x80), static_cast<uint8_t>(j * 3)});
  }
  // Sample 1 loops from byte 9, sample 2 has no loop, and sample 16, the one that 0x6F picks, has
  // loop byte 1 and length 31.
  fls.Samples[0] = {9, 6, ticks};
  fls.Samples[1] = {0, 0, ticks};
  fls.Samples[15] = {1, 31, ticks};
  for (int8_t j = 0; j < 32; ++j) fls.Ornaments[0].push_back(static_cast<int8_t>(j % 3 * 4));
  fls.Ornaments[1] = {0, 7, 12};
  // The positions play pattern 1, then 2, then 1 again, then 3, so pattern 1 is reached twice.
  fls.Positions = {1, 2, 1, 3};
  // The streams mix sample codes at both ends of their range, ornaments 0 and 1, envelope codes
  // 0x82, 0x8A and 0x8C with their period bytes, releases, rests and the skips 0xA1 to 0xA3, so a
  // single playback and round-trip check covers them all together.
  fls.Patterns = {
      {TBytes{0xA1, 0x60, 0x71, 0x30, 0x32, 0x70, 0x34, 0x61, 0x8A, 0x20, 0x35, 0xA3, 0x80, 0x81, 0xFF},
       TBytes{0x61, 0x40, 0x8C, 0x08, 0x42, 0x82, 0x30, 0x44, 0x80}, TBytes{0xA2, 0x6F, 0x24, 0x8F, 0x25, 0x26, 0x81}},
      {TBytes{0x60, 0x20, 0x21, 0x22, 0x23, 0xFF}, TBytes{0x61, 0x72, 0x38, 0x80}, TBytes{0xFF, 0x81}},
      {TBytes{0x6F, 0x50, 0x4F, 0x4E, 0xFF}, TBytes{0x81}, TBytes{0x81}},
  };
  ModulePtr m = LoadFls(fls);
  ASSERT_NE(m, nullptr);
  ExpectPlaysAndRoundTrips(*m, "FLS fixture");
}

}  // namespace
