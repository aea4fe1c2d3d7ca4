// The STC importer: channel byte codes, (pattern, transposition) pairs,
// the title rules, samples and ornaments with the repeat rule and the
// companion sample, the bounded searches, and real files.
#include <gtest/gtest.h>

#include <string>

#include "frontend/load_module.h"
#include "importers/stc_reader.h"
#include "support/import_checks.h"
#include "support/stc_image.h"
#include "support/temp_file.h"

namespace {

ModulePtr Load(TStcImage& stc, bool expected = true) {
  ModulePtr m = NewModule();
  EXPECT_EQ(LoadSTC(stc.Image(), stc.Length(), *m), expected);
  return m;
}

const TPattern& PatternOf(const TModule& m, int slot) {
  const PPattern p = m.Pattern(slot);
  EXPECT_NE(p, nullptr) << "pattern " << slot;
  static const TPattern kNone{};
  return p != nullptr ? *p : kNone;
}

TChannelLine Cell(int8_t note, uint8_t sample = 0, uint8_t ornament = 0, uint8_t envelope = 0) {
  TChannelLine cell;
  cell.Note = note;
  cell.Sample = sample;
  cell.Ornament = ornament;
  cell.Envelope = envelope;
  return cell;
}

// Channel A's codes for row 0 (then the pattern's end), and what they make.
struct TCodeCase {
  const char* name;
  TBytes stream;
  int8_t transposition;
  TChannelLine cell;
  uint16_t period;
};

TEST(STCReader, ChannelCodes) {
  const TCodeCase cases[] = {
      {"note", {0x30}, 0, Cell(48), 0},
      {"note transposed down", {0x50}, -16, Cell(64), 0},
      {"sum of 128 wraps to 0", {0x5F}, 33, Cell(0), 0},
      {"note clamped to 95", {0x5F}, 10, Cell(95), 0},
      {"sample 1", {0x60, 0x30}, 0, Cell(48, 1), 0},
      {"sample 16", {0x6F, 0x30}, 0, Cell(48, 16), 0},
      {"ornament switches the envelope off", {0x75, 0x30}, 0, Cell(48, 0, 5, 15), 0},
      {"ornament 0", {0x70, 0x30}, 0, Cell(48, 0, 0, 15), 0},
      {"release", {0x80}, 0, Cell(kReleaseNote), 0},
      {"rest", {0x81}, 0, Cell(kNoNote), 0},
      {"envelope off", {0x75, 0x82, 0x30}, 0, Cell(48, 0, 0, 15), 0},
      {"envelope 3", {0x83, 0x12, 0x30}, 0, Cell(48, 0, 0, 3), 0x12},
      {"envelope 14 clears the ornament", {0x75, 0x8E, 0x40, 0x81}, 0, Cell(kNoNote, 0, 0, 14), 0x40},
      {"0xFF inside a row is a skip", {0x63, 0xFF, 0x30}, 0, Cell(48, 4), 0},
  };
  for (const TCodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStcImage stc;
    stc.Positions({{1, c.transposition}});
    TBytes a = c.stream;
    a.push_back(0xFF);
    stc.Pattern(1, a);
    ModulePtr m = Load(stc);
    const TPattern& p = PatternOf(*m, 0);
    EXPECT_EQ(p.Rows[0].Channel[0], c.cell);
    EXPECT_EQ(p.Rows[0].Envelope, c.period);
  }
}

// Which rows channel A decodes, and where the pattern ends.
TEST(STCReader, SkipsAndPatternEnd) {
  struct TCase {
    const char* name;
    TBytes a;
    std::vector<int> noteRows;
    int32_t length;
  };
  const TCase cases[] = {
      {"skip 2: every third row", {0xA3, 0x30, 0x31, 0xFF}, {0, 3}, 6},
      {"0x8F: every row", {0x8F, 0x30, 0x31, 0xFF}, {0, 1}, 2},
      {"0xA0: every row", {0xA0, 0x30, 0x31, 0xFF}, {0, 1}, 2},
      {"0xA1: every row", {0xA1, 0x30, 0x31, 0x32, 0xFF}, {0, 1, 2}, 3},
      {"0xFF first: no rows", {0xFF}, {}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStcImage stc;
    stc.Positions({{1, 0}});
    stc.Pattern(1, c.a);
    ModulePtr m = Load(stc);
    const TPattern& p = PatternOf(*m, 0);
    EXPECT_EQ(p.Length, c.length);
    std::vector<int> rows;
    for (int r = 0; r < kMaxPatternRows; ++r) {
      if (p.Rows[r].Channel[0].Note >= 0) rows.push_back(r);
    }
    EXPECT_EQ(rows, c.noteRows);
  }
}

TEST(STCReader, ZeroBytesEndOnlyChannelAWhereItIsDue) {
  // 0xFF in channels B and C is a skip of 94; channel A without an end
  // code runs to 256 rows.
  TStcImage stc;
  stc.Positions({{1, 0}});
  TBytes notes(300, 0x30);
  stc.Pattern(1, notes, {0xFF, 0x31, 0x32}, {0x33, 0xFF, 0x34});
  ModulePtr m = Load(stc);
  const TPattern& p = PatternOf(*m, 0);
  EXPECT_EQ(p.Length, kMaxPatternRows);
  EXPECT_EQ(p.Rows[0].Channel[1].Note, 0x31);
  EXPECT_EQ(p.Rows[95].Channel[1].Note, 0x32);
  EXPECT_EQ(p.Rows[0].Channel[2].Note, 0x33);
  EXPECT_EQ(p.Rows[1].Channel[2].Note, 0x34);
  EXPECT_EQ(p.Rows[2].Channel[2].Note, kNoNote);
}

TEST(STCReader, PairsOfPatternAndTransposition) {
  TStcImage stc(6);
  stc.Positions({{2, 0}, {2, 12}, {2, 0}, {1, 12}, {2, 12}});
  stc.Pattern(1, {0x20, 0xFF});
  stc.Pattern(2, {0x30, 0xFF});
  ModulePtr m = Load(stc);
  EXPECT_EQ(m->InitialDelay, 6);
  EXPECT_EQ(m->NoteTable, 1);
  EXPECT_EQ(m->Positions.Loop, 0);
  ASSERT_EQ(m->Positions.Length, 5);
  const int expected[] = {0, 1, 0, 2, 1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(m->Positions.Value[k], expected[k]) << k;
  EXPECT_EQ(PatternOf(*m, 0).Rows[0].Channel[0].Note, 0x30);
  EXPECT_EQ(PatternOf(*m, 1).Rows[0].Channel[0].Note, 0x30 + 12);
  EXPECT_EQ(PatternOf(*m, 2).Rows[0].Channel[0].Note, 0x20 + 12);
  EXPECT_EQ(m->Pattern(3), nullptr);
}

TEST(STCReader, An86thPairEndsThePositionList) {
  TStcImage stc;
  std::vector<std::pair<uint8_t, int8_t>> positions;
  for (int t = 0; t < 86; ++t) positions.push_back({1, static_cast<int8_t>(t)});
  positions.push_back({1, 0});   // known, but after the list has ended
  stc.Positions(positions);
  stc.Pattern(1, {0x00, 0xFF});
  ModulePtr m = Load(stc);
  ASSERT_EQ(m->Positions.Length, 85);
  EXPECT_EQ(m->Positions.Value[84], 84);
  EXPECT_EQ(PatternOf(*m, 84).Rows[0].Channel[0].Note, 84);
}

TEST(STCReader, APatternMissingFromTheTableStaysEmpty) {
  // The search for pattern 9 runs to the image's end, through a table
  // placed near it, and finds nothing.
  TStcImage stc;
  stc.Positions({{9, 0}});
  stc.B.Word(stc::kPatternTable, 0xFFF0);
  stc.B.Bytes(0xFFF0, TBytes(16, 0x07));
  ModulePtr m = Load(stc);
  ASSERT_EQ(m->Positions.Length, 1);
  const TPattern& p = PatternOf(*m, 0);
  EXPECT_EQ(p.Length, kDefaultPatternRows);
  EXPECT_EQ(p.Rows[0].Channel[0], EmptyChannelLine);
}

TEST(STCReader, ARowThatNeverEndsIsRefused) {
  // Every byte is sample code 0x60: the header points into the same bytes,
  // and channel A's row never ends, however far it is read.
  TBytes endless(kImageSize, 0x60);
  TSpeccyModule image;
  std::copy(endless.begin(), endless.end(), image.Bytes.begin());
  ModulePtr m = NewModule();
  EXPECT_FALSE(LoadSTC(image, static_cast<int32_t>(kImageSize), *m));

  TTempFile file("endless.stc", endless);
  TLoadedModules loaded;
  EXPECT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::NoConvert);
  TTempFile out("out");
  const TRun run = RunProgram("moddump", out.Folder(), Quoted(file.Path()) + " " + Quoted(out.Path()));
  EXPECT_EQ(run.Out, "NOCONVERT\n");
  EXPECT_EQ(run.Code, 3);
}

// Title field, size field and compilation block.
struct TTitleCase {
  const char* name;
  std::string field;       // 18 bytes at 7
  bool sizeMatches;        // the size field equals the length
  uint16_t sizeBytes;      // otherwise its value
  std::string block;       // 55 bytes before the pattern table, or empty
  std::string title;
  std::string author;
};

std::string StcBlock(const std::string& name10, const std::string& author12) {
  std::string block = "SOUND TRACKER COMPILATION OF " + name10;
  block.resize(43, ' ');
  return block + author12;
}

std::string KsaBlock(const std::string& name27) { return "KSA SOFTWARE COMPILATION OF " + name27; }

TEST(STCReader, TitleAndAuthor) {
  const TTitleCase cases[] = {
      {"identifier, size differs", "SONG BY ST COMPILE", false, 0x4142, "", "", ""},
      {"identifier ending in 0x7F", "S.T.FULL EDITION \x7F", false, 0x4142, "", "", ""},
      {"size bytes appended", "ABCDEFGHIJKLMNOPQR", false, 0x5453, "", "ABCDEFGHIJKLMNOPQRST", ""},
      {"size equal to the length", "ABCDEFGHIJKLMNOPQR", true, 0, "", "ABCDEFGHIJKLMNOPQR", ""},
      {"second size byte only after the first", "ABCDEFGHIJKLMNOPQR", false, 0x5301, "",
       "ABCDEFGHIJKLMNOPQR", ""},
      {"second size byte not printable", "ABCDEFGHIJKLMNOPQR", false, 0x0153, "", "ABCDEFGHIJKLMNOPQRS", ""},
      {"blanks trimmed, nothing appended", std::string("TUNE") + std::string(14, ' '), true, 0, "", "TUNE", ""},
      {"blanks trimmed after appending", std::string("TUNE") + std::string(14, ' '), false, 0x2020, "", "TUNE",
       ""},
      {"block name replaces an empty title", "SONG BY ST COMPILE", true, 0,
       StcBlock("  NAME    ", "SOMEBODY    "), "NAME", "SOMEBODY    "},
      {"title equal to the name", std::string("NAME") + std::string(14, ' '), true, 0,
       StcBlock("NAME      ", "SOMEBODY    "), "NAME", "SOMEBODY    "},
      {"short title joins the name", std::string("TUNE") + std::string(14, ' '), true, 0,
       StcBlock("NAME      ", "SOMEBODY    "), "NAME (TUNE)", "SOMEBODY    "},
      {"long title moves into the author", "ABCDEFGHIJKLMNOPQR", false, 0x5453, StcBlock("NAMENAMENA", " SOMEBODY   "),
       "NAMENAMENA", "SOMEBODY (ABCDEFGHIJKLMNOPQRST)"},
      {"long title with a blank author", "ABCDEFGHIJKLMNOPQR", false, 0x5453, StcBlock("NAMENAMENA", std::string(12, ' ')),
       "NAMENAMENA", "ABCDEFGHIJKLMNOPQRST"},
      {"KSA block", "SONG BY ST COMPILE", true, 0, KsaBlock(" A KSA NAME" + std::string(16, ' ')), "A KSA NAME", ""},
  };
  for (const TTitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStcImage stc;
    stc.Positions({{1, 0}});
    stc.Pattern(1, {0x30, 0xFF});
    stc.B.Text(stc::kIdentifier, c.field);
    if (!c.block.empty()) stc.B.Text(TStcImage::kTableAt - 55, c.block);
    if (c.sizeMatches) {
      stc.SizeFieldMatches();
    } else {
      stc.B.Word(stc::kSizeField, c.sizeBytes);
    }
    ModulePtr m = Load(stc);
    EXPECT_EQ(m->Title, c.title);
    EXPECT_EQ(m->Author, c.author);
  }
}

TEST(STCReader, NoBlockBelowOffset82) {
  // A table at 81 leaves no room for the 55-byte block before it.
  TStcImage stc;
  stc.B.Text(26, KsaBlock("NAME"));
  stc.B.Word(stc::kPatternTable, 81);
  stc.SizeFieldMatches();
  stc.Positions({{1, 0}});
  ModulePtr m = Load(stc);
  EXPECT_EQ(m->Title, "");
}

TEST(STCReader, SampleTicks) {
  TStcImage stc;
  stc.Sample(3, 3, {{0xA7, 0x35, 0x34}, {0x5F, 0xC0, 0x01}, {0x00, 0x1F, 0x00}});
  stc.Positions({{1, 0}});
  stc.Pattern(1, {0x63, 0x30, 0xFF});
  ModulePtr m = Load(stc);
  const PSample s = m->Sample(4);
  ASSERT_NE(s, nullptr);
  const TSampleTick& t0 = s->Ticks[0];
  EXPECT_EQ(t0.Volume, 7);
  EXPECT_EQ(t0.ToneShift, 0xA34);
  EXPECT_TRUE(t0.ToneOn);
  EXPECT_TRUE(t0.NoiseOn);
  EXPECT_EQ(t0.NoiseEnvelopeShift, -11);   // 0x15 has bit 4 set
  EXPECT_TRUE(t0.EnvelopeOn);
  const TSampleTick& t1 = s->Ticks[1];
  EXPECT_EQ(t1.Volume, 15);
  EXPECT_EQ(t1.ToneShift, -0x501);
  EXPECT_FALSE(t1.ToneOn);
  EXPECT_FALSE(t1.NoiseOn);
  EXPECT_EQ(t1.NoiseEnvelopeShift, 0);
  EXPECT_EQ(s->Ticks[2].NoiseEnvelopeShift, -1);
  EXPECT_EQ(s->Ticks[2].ToneShift, 0);
}

// The repeat rule on samples (record bytes 97 and 98).
TEST(STCReader, SampleRepeat) {
  struct TCase {
    uint8_t repeat, length;
    int32_t sampleLength, loop, copyFrom;   // copyFrom -1: tick 32 silent or none
  };
  const TCase cases[] = {
      {0, 0, 33, 32, -1},       // no repeat: silent 33rd tick
      {5, 4, 37, 32, 4},        // ticks 32..36 copy 4..8
      {1, 31, 32, 0, -1},       // the whole sample repeats in place
      {32, 0, 32, 31, -1},      // the last tick repeats
      {40, 3, 32, 31, -1},      // loop held to 31
      {10, 0, 33, 32, 9},       // end 10, loop 9: one tick repeats
      {200, 60, 33, 32, 3},     // 260 wraps to 4 for a sample: loop 3
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.repeat) + "/" + std::to_string(c.length));
    TStcImage stc;
    std::vector<TStcTick> ticks;
    for (uint8_t j = 0; j < 32; ++j) ticks.push_back({static_cast<uint8_t>(j % 16), 0, j});
    stc.Sample(0, 0, ticks, c.repeat, c.length);
    stc.Positions({{1, 0}});
    stc.Pattern(1, {0x60, 0x30, 0xFF});
    ModulePtr m = Load(stc);
    const PSample s = m->Sample(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Length, c.sampleLength);
    EXPECT_EQ(s->Loop, c.loop);
    for (int j = 32; j < s->Length; ++j) {
      if (c.copyFrom < 0) {
        EXPECT_EQ(s->Ticks[j], EmptySampleTick) << j;
      } else {
        EXPECT_EQ(s->Ticks[j], s->Ticks[c.copyFrom + j - 32]) << j;
      }
    }
  }
}

// An ornament repeats with its companion: the first sample that is current
// on a channel at the end of a row in which the ornament is current.
TEST(STCReader, OrnamentTakesItsCompanionSamplesRepeat) {
  TStcImage stc;
  stc.Sample(0, 0, {}, 0, 0);   // sample 1: no repeat
  stc.Sample(1, 1, {}, 5, 4);   // sample 2: repeat 5, length 4
  std::vector<int8_t> steps;
  for (int8_t j = 0; j < 32; ++j) steps.push_back(static_cast<int8_t>(j - 10));
  stc.Ornament(3, 3, steps);
  stc.Ornament(4, 4, steps);
  stc.Ornament(6, 6, steps);
  // Row 0: ornament 3 with no current sample (sets nothing); row 1: sample
  // 2 with it; row 2: sample 1 with it (too late). Ornament 4 meets sample
  // 1 first. Ornament 6 is current but never with a sample... until the
  // second pattern, which carries the channel's current sample over.
  stc.Positions({{1, 0}, {2, 0}});
  stc.Pattern(1, {0xA1, 0x73, 0x30, 0x61, 0x30, 0x60, 0x30, 0x74, 0x30, 0xFF},
              {0xA1, 0x76, 0x30, 0x81, 0x81, 0x81, 0x81});
  stc.Pattern(2, {0x30, 0xFF});
  ModulePtr m = Load(stc);
  const POrnament o3 = m->Ornament(3);
  ASSERT_NE(o3, nullptr);
  EXPECT_EQ(o3->Length, 37);
  EXPECT_EQ(o3->Loop, 32);
  for (int j = 0; j < 32; ++j) EXPECT_EQ(o3->Steps[j], j - 10);
  for (int j = 32; j < 37; ++j) EXPECT_EQ(o3->Steps[j], o3->Steps[j - 28]) << j;
  const POrnament o4 = m->Ornament(4);
  ASSERT_NE(o4, nullptr);
  EXPECT_EQ(o4->Length, 32);
  EXPECT_EQ(o4->Loop, 0);
  const POrnament o6 = m->Ornament(6);
  ASSERT_NE(o6, nullptr);
  EXPECT_EQ(o6->Length, 32);   // channel B never had a sample
  EXPECT_EQ(o6->Loop, 0);
}

// An ornament's repeat in further cases: one sample record, ornament 1.
TEST(STCReader, OrnamentRepeatCases) {
  struct TCase {
    const char* name;
    uint8_t record, number, repeat, length;   // the sample record
    std::vector<TBytes> patterns;             // channel A of patterns 1, 2, ...
    int32_t ornamentLength, loop;
  };
  const TCase cases[] = {
      // The channel's current sample carries over from pattern 1.
      {"sample from the pattern before", 1, 1, 5, 4, {{0x61, 0x30, 0xFF}, {0x71, 0x30, 0xFF}}, 37, 32},
      // Repeat 200 and length 60: a sample's end wraps to 4, an ornament's
      // stays 260 and is held to 32.
      {"end not wrapped as a byte", 0, 0, 200, 60, {{0x60, 0x71, 0x30, 0xFF}}, 32, 31},
      // Sample 7 has no record anywhere: the search runs to the image's end.
      {"companion without a record", 6, 12, 5, 4, {{0x66, 0x71, 0x30, 0xFF}}, 32, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStcImage stc;
    stc.Sample(c.record, c.number, {}, c.repeat, c.length);
    stc.Ornament(1, 1, std::vector<int8_t>(32, 2));
    std::vector<std::pair<uint8_t, int8_t>> positions;
    for (size_t p = 0; p < c.patterns.size(); ++p) {
      positions.push_back({static_cast<uint8_t>(p + 1), 0});
      stc.Pattern(static_cast<uint8_t>(p + 1), c.patterns[p]);
    }
    stc.Positions(positions);
    ModulePtr m = Load(stc);
    ASSERT_NE(m->Ornament(1), nullptr);
    EXPECT_EQ(m->Ornament(1)->Length, c.ornamentLength);
    EXPECT_EQ(m->Ornament(1)->Loop, c.loop);
  }
}

TEST(STCReader, OnlyUsedSamplesAndOrnamentsAreMade) {
  TStcImage stc;
  stc.Sample(2, 9, {{0x0F, 0, 0}});   // record 2 holds sample 10
  stc.Sample(5, 9, {{0x01, 0, 0}});   // a second record for it is skipped
  stc.Ornament(0, 4, std::vector<int8_t>(32, 5));
  stc.Ornament(1, 4, std::vector<int8_t>(32, 6));
  stc.Positions({{1, 0}});
  stc.Pattern(1, {0x69, 0x74, 0x30, 0xFF});
  ModulePtr m = Load(stc);
  for (int i = 1; i <= kSampleSlots; ++i) EXPECT_EQ(m->Sample(i) != nullptr, i == 10) << i;
  for (int i = 0; i < kOrnamentSlots; ++i) EXPECT_EQ(m->Ornament(i) != nullptr, i == 4) << i;
  EXPECT_EQ(m->Sample(10)->Ticks[0].Volume, 15);
  EXPECT_EQ(m->Ornament(4)->Steps[0], 5);
}

TEST(STCReader, FixtureUsingEveryCodePlaysAndRoundTrips) {
  TStcImage stc(4);
  std::vector<TStcTick> ticks;
  for (uint8_t j = 0; j < 32; ++j) {
    ticks.push_back({static_cast<uint8_t>(15 - j / 3), static_cast<uint8_t>(j % 2 ? 0x25 : 0x80), static_cast<uint8_t>(j * 3)});
  }
  stc.Sample(0, 0, ticks, 9, 6);
  stc.Sample(1, 1, ticks, 0, 0);
  std::vector<int8_t> steps;
  for (int8_t j = 0; j < 32; ++j) steps.push_back(static_cast<int8_t>(j % 3 * 4));
  stc.Ornament(1, 1, steps);
  stc.Positions({{1, 0}, {2, 3}, {1, -2}, {2, 3}});
  stc.Pattern(1, {0xA1, 0x60, 0x71, 0x30, 0x32, 0x82, 0x34, 0x61, 0x8A, 0x20, 0x35, 0xA3, 0x80, 0x81, 0xFF},
              {0x61, 0x40, 0x8C, 0x08, 0x42, 0x70, 0x44, 0x80},
              {0xA2, 0x60, 0x24, 0x8F, 0x25, 0x26, 0x81});
  stc.Pattern(2, {0x60, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0xFF}, {0x61, 0x71, 0x38, 0x80}, kStcQuiet);
  ModulePtr m = Load(stc);
  ExpectPlaysAndRoundTrips(*m, "STC fixture");
}

TEST(STCReader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/stc", STCFile); }

}  // namespace
