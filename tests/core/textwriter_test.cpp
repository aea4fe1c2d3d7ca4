/*
 * Checks the text writer and the formatting helpers it uses. WriteTextModule emits a [Module]
 * header block with the play order, a section for every ornament and sample slot and sections only
 * for the patterns present, and it returns how many values it had to change to fit the text form.
 * File saving and appending run in a per-test temporary directory, and each Format helper is
 * pinned field by field. The last test checks that changed values read back and write again
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/textformat.h"
#include "core/textreader.h"
#include "core/textwriter.h"
#include "runtime/run_error.h"

namespace {

constexpr const char* kEmptyRow = "....|..|--- .... ....|--- .... ....|--- .... ....";

// expectedChanges is the count WriteTextModule must return; 0 means every value fitted the text
// form as it was.
std::string Write(const TModule& m, int32_t expectedChanges = 0) {
  std::ostringstream out;
  EXPECT_EQ(WriteTextModule(out, m), expectedChanges);
  return out.str();
}

// The lines of `text` (without their LF).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TextWriter, NewModule) {
  ModulePtr m = NewModule();
  // A fresh module writes own header 1, Version 3.6, note table 2 and speed 3 with an empty
  // PlayOrder, then ornaments 1-15 and samples 1-31 each as a one-line placeholder; it has no
  // patterns, so no pattern sections follow.
  std::string expected =
      "[Module]\nZalbonTrackerII=1\nVersion=3.6\nTitle=\nAuthor=\nNoteTable=2\nSpeed=3\nPlayOrder=\n\n";
  for (int n = 1; n <= 15; ++n) expected += "[Ornament" + std::to_string(n) + "]\nL0\n\n";
  for (int n = 1; n <= 31; ++n) expected += "[Sample" + std::to_string(n) + "]\ntne +000_ +00_ 0_ L\n\n";
  EXPECT_EQ(Write(*m), expected);
}

TEST(TextWriter, HeaderValues) {
  struct {
    int32_t features;
    bool ownHeader;
    const char* version;
    const char* own;
  } cases[] = {{0, true, "Version=3.5", "ZalbonTrackerII=1"},
               {1, false, "Version=3.6", "ZalbonTrackerII=0"},
               {2, true, "Version=3.7", "ZalbonTrackerII=1"}};
  for (const auto& c : cases) {
    ModulePtr m = NewModule();
    m->FeaturesLevel = c.features;
    m->OwnHeader = c.ownHeader;
    m->NoteTable = 0;
    m->InitialDelay = 255;
    const auto lines = Lines(Write(*m));
    // Features levels 0, 1 and 2 map to versions 3.5, 3.6 and 3.7, and OwnHeader maps to 1 or 0;
    // the own-header line comes before Version, and NoteTable and Speed follow Title and Author.
    EXPECT_EQ(lines[1], c.own);
    EXPECT_EQ(lines[2], c.version);
    EXPECT_EQ(lines[5], "NoteTable=0");
    EXPECT_EQ(lines[6], "Speed=255");
  }
}

TEST(TextWriter, PlayOrderLoopMark) {
  struct {
    int32_t loop;
    const char* line;
  } cases[] = {{1, "PlayOrder=0,L1,2"}, {0, "PlayOrder=L0,1,2"}, {3, "PlayOrder=0,1,2"}};
  for (const auto& c : cases) {
    ModulePtr m = NewModule();
    m->Positions.Length = 3;
    m->Positions.Value = {0, 1, 2};
    m->Positions.Loop = c.loop;
    // The L goes before the entry at Loop; a Loop of 3 on a three-entry list has no entry to mark,
    // so no L appears.
    EXPECT_EQ(Lines(Write(*m))[7], c.line);
  }
}

TEST(TextWriter, ControlBytesInTitleBecomeBlanks) {
  ModulePtr m = NewModule();
  // The literal is split after \x1f so that the hex escape does not swallow the d.
  m->Title = "a\nb\rc\x1f" "d";
  // The explicit length 8 keeps the embedded NUL; each control byte becomes a blank, and blanks at
  // the ends are trimmed, leaving x y.
  m->Author = std::string("\t x\0y \n", 8);
  const auto lines = Lines(Write(*m, 2));   // one change each for the title and the author
  EXPECT_EQ(lines[3], "Title=a b c d");
  EXPECT_EQ(lines[4], "Author=x y");
  EXPECT_EQ(lines[5], "NoteTable=2");
}

// The reader keeps 32 bytes of a title or author: a longer one counts as
// changed (and is written whole).
TEST(TextWriter, LongTitleCounts) {
  ModulePtr m = NewModule();
  m->Title = std::string(32, 'a') + "  ";
  m->Author = std::string(33, 'b');
  // Trailing blanks are trimmed before the length is judged, so 32 a's plus two blanks count as
  // unchanged, while 33 b's are one change.
  const auto lines = Lines(Write(*m, 1));
  EXPECT_EQ(lines[3], "Title=" + std::string(32, 'a'));
  EXPECT_EQ(lines[4], "Author=" + std::string(33, 'b'));
}

TEST(TextWriter, OrnamentLine) {
  ModulePtr m = NewModule();
  m->OrnamentSlot(4) = std::make_unique<TOrnament>();
  TOrnament& o = *m->Ornament(4);
  o.Length = 3;
  o.Loop = 2;
  o.Steps[0] = 0;
  o.Steps[1] = 1;
  o.Steps[2] = -2;
  std::ostringstream out;
  // An ornament line lists the steps with L before the loop step; an absent slot writes the
  // placeholder L0.
  WriteOrnamentBlock(out, *m, 4);
  EXPECT_EQ(out.str(), "0,1,L-2\n");
  std::ostringstream absent;
  WriteOrnamentBlock(absent, *m, 5);
  EXPECT_EQ(absent.str(), "L0\n");
}

TEST(TextWriter, SampleLoopMarkOnItsTick) {
  ModulePtr m = NewModule();
  NewSample(2, *m);
  TSample& s = *m->Sample(2);
  s.Length = 2;
  s.Loop = 1;
  s.Ticks[0].ToneOn = true;
  s.Ticks[0].EnvelopeOn = true;
  s.Ticks[0].ToneShift = -2;
  s.Ticks[0].Volume = 15;
  std::ostringstream out;
  WriteSampleBlock(out, *m, 2);
  // The tick at Loop ends with L, and upper-case letters show which of tone, noise and envelope
  // are on.
  EXPECT_EQ(out.str(), "TnE -002_ +00_ F_\ntne +000_ +00_ 0_ L\n");
}

TEST(TextWriter, PatternSectionsOnlyForPresentPatterns) {
  ModulePtr m = NewModule();
  EnsurePattern(7, *m);
  m->Pattern(7)->Length = 2;
  m->Pattern(7)->Rows[1].Channel[0].Note = 36;
  m->Pattern(7)->Rows[1].Channel[0].Sample = 1;
  m->Pattern(7)->Rows[1].Channel[0].Volume = 15;
  const std::string text = Write(*m);
  // Pattern 7 is the one present, so its section ends the text; row 1 shows sample 1 and volume F,
  // with its empty envelope and ornament as dots.
  const std::string tail = std::string("[Pattern7]\n") + kEmptyRow + "\n....|..|C-4 1..F ....|--- .... ....|--- .... ....\n\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text.find("[Pattern-1]"), std::string::npos);
  EXPECT_EQ(text.find("[Pattern0]"), std::string::npos);
}

TEST(TextWriter, AbsentPatternBlockIs64EmptyRows) {
  ModulePtr m = NewModule();
  std::ostringstream out;
  // A missing pattern is written as 64 empty rows, the same length the reader gives a played
  // pattern without a section.
  WritePatternBlock(out, *m, 3);
  std::string expected;
  for (int i = 0; i < 64; ++i) expected += std::string(kEmptyRow) + "\n";
  EXPECT_EQ(out.str(), expected);
}

TEST(TextWriter, ZeroLengthBodies) {
  ModulePtr m = NewModule();
  m->OrnamentSlot(1) = std::make_unique<TOrnament>();
  m->Ornament(1)->Length = 0;
  NewSample(1, *m);
  m->Sample(1)->Length = 0;
  EnsurePattern(0, *m);
  m->Pattern(0)->Length = 0;
  m->Pattern(0)->Rows[0].Noise = 1;
  m->Positions.Length = 1;
  m->Positions.Value[0] = 0;
  // Each body keeps one line, so that the text reads back; each counts as a
  // change (the pattern now plays a row).
  const std::string text = Write(*m, 3);
  EXPECT_NE(text.find("[Ornament1]\nL0\n\n[Ornament2]"), std::string::npos);
  EXPECT_NE(text.find("[Sample1]\ntne +000_ +00_ 0_ L\n\n[Sample2]"), std::string::npos);
  // Row 0 is written although Length was 0, so its noise 1 shows as .1.
  EXPECT_NE(text.find("[Pattern0]\n....|.1|--- .... ....|--- .... ....|--- .... ....\n\n"), std::string::npos);
  std::istringstream in(text);
  ModulePtr back = NewModule();
  ModulePtr none;
  ASSERT_EQ(ReadTextModule(in, *back, none), 0);
  // Read back, the pattern has that one row.
  EXPECT_EQ(back->Pattern(0)->Length, 1);
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name joins the run's random seed and the test's name, and TearDown removes the
    // directory with all it holds.
    dir = std::filesystem::temp_directory_path() /
          ("textwriter-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

using TextWriterFile = TempDir;

TEST_F(TextWriterFile, AppendToMissingFileThrows) {
  ModulePtr m = NewModule();
  // Appending needs the file to exist: SaveTextModule throws TRunError and creates nothing.
  EXPECT_THROW(SaveTextModule((dir / "none.ztm").string(), *m, true), TRunError);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.ztm"));
}

TEST_F(TextWriterFile, NewThenAppendReadsAsTwoModules) {
  ModulePtr a = NewModule();
  ModulePtr b = NewModule();
  a->Title = "first";
  b->Title = "second";
  b->InitialDelay = 6;
  const std::string file = (dir / "two.ztm").string();
  { std::ofstream(file) << "old contents that are replaced\n"; }
  // A save without append replaces the stale text, so after the append the file holds just the two
  // blocks.
  SaveTextModule(file, *a, false);
  SaveTextModule(file, *b, true);
  ModulePtr m = NewModule();
  ModulePtr m2;
  ASSERT_EQ(LoadTextModule(file, *m, m2), 0);
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m->Title, "first");
  EXPECT_EQ(m2->Title, "second");
  EXPECT_EQ(m2->InitialDelay, 6);
}

TEST(TextFormat, SampleTick) {
  TSampleTick t = EmptySampleTick;
  EXPECT_EQ(FormatSampleTick(t, false, false), "tne +000_ +00_ 0_");
  t.ToneOn = t.EnvelopeOn = true;
  t.ToneShift = -2;
  t.Volume = 15;
  EXPECT_EQ(FormatSampleTick(t, false, false), "TnE -002_ +00_ F_");
  t.ToneShift = 4096;
  t.NoiseOn = true;
  t.ToneAccumulate = t.NoiseEnvelopeAccumulate = true;
  t.NoiseEnvelopeShift = -1;
  t.VolumeSlide = true;
  EXPECT_EQ(FormatSampleTick(t, false, false), "TNE +1000^ -01^ F-");
  // The third argument adds the shift's five-bit hex form in brackets, -1 as 1F and 15 as 0F; the
  // second appends a *** marker padded with blanks.
  EXPECT_EQ(FormatSampleTick(t, false, true), "TNE +1000^ -01(1F)^ F-");
  t.VolumeSlideUp = true;
  t.Volume = 3;
  // The character after the volume is + for a slide up, - for a slide down and _ for none.
  EXPECT_EQ(FormatSampleTick(t, true, false), "TNE +1000^ -01^ 3+ ***            ");
  t.ToneShift = -32768;
  t.NoiseEnvelopeShift = 15;
  EXPECT_EQ(FormatSampleTick(t, false, true), "TNE -8000^ +0F(0F)^ 3+");
}

TEST(TextFormat, Fields) {
  // FormatHexDotted and FormatNumberDotted pad with dots instead of zeros; with its flag set
  // FormatNumberDotted prints decimal (31 as 31), otherwise hex.
  EXPECT_EQ(FormatHexDotted(0), "....");
  EXPECT_EQ(FormatHexDotted(0xF), "...F");
  EXPECT_EQ(FormatHexDotted(0x10), "..10");
  EXPECT_EQ(FormatHexDotted(0xFFF), ".FFF");
  EXPECT_EQ(FormatHexDotted(0x1000), "1000");
  EXPECT_EQ(FormatNumberDotted(0, false), "..");
  EXPECT_EQ(FormatNumberDotted(15, false), ".F");
  EXPECT_EQ(FormatNumberDotted(16, false), "10");
  EXPECT_EQ(FormatNumberDotted(9, true), ".9");
  EXPECT_EQ(FormatNumberDotted(31, true), "31");
  EXPECT_EQ(FormatHexDigitOrDot(0), ".");
  EXPECT_EQ(FormatHexDigitOrDot(12), "C");
  EXPECT_EQ(FormatDigitOrDot(0), ".");
  EXPECT_EQ(FormatDigitOrDot(9), "9");
  EXPECT_EQ(FormatDigitOrDot(15), "F");
  // FormatDigitOrDot goes on past F with G for 16, up to V for 31.
  EXPECT_EQ(FormatDigitOrDot(16), "G");
  EXPECT_EQ(FormatDigitOrDot(31), "V");
  EXPECT_EQ(FormatNoteText(-1, 1), "---");
  EXPECT_EQ(FormatNoteText(-2, 1), "R--");
  EXPECT_EQ(FormatNoteText(0, 1), "C-1");
  EXPECT_EQ(FormatNoteText(95, 1), "B-8");
  // The second argument is the octave base: 37 = 3*12+1 is C# in octave 3+0, and with base 1 it
  // would be C#4.
  EXPECT_EQ(FormatNoteText(37, 0), "C#3");
  EXPECT_EQ(FormatThreeDigits(7), "007");
  EXPECT_EQ(FormatThreeDigits(42), "042");
  EXPECT_EQ(FormatThreeDigits(255), "255");
  EXPECT_EQ(FormatTwoDigits(5), "05");
  EXPECT_EQ(FormatTwoDigits(59), "59");
}

TEST(TextFormat, TicksToTimeText) {
  // 3000 ticks give 60 seconds, so a second is 50 ticks; 3050 is 61 s, shown as 1:01.
  EXPECT_EQ(TicksToTimeText(3000), "1:00");
  EXPECT_EQ(TicksToTimeText(25), "0:00");  // 0.5 s rounds to the even 0
  EXPECT_EQ(TicksToTimeText(75), "0:02");  // 1.5 s rounds to the even 2
  EXPECT_EQ(TicksToTimeText(3050), "1:01");
}

TEST(TextFormat, PatternLineOptions) {
  TPattern p;
  TPatternRow& row = p.Rows[5];
  row.Envelope = 12;
  row.Noise = 10;
  row.Channel[0].Note = 36;
  row.Channel[1].Note = 0;
  row.Channel[1].Envelope = 8;
  row.Channel[2].Command = {11, 0, 0x2F};
  // A set first flag adds the row number, in three digits when the last flag is set too; the
  // second flag prints noise in decimal (10 rather than .A).
  EXPECT_EQ(FormatPatternLine(&p, 5, &DefaultChannelOrder, false, false, -1, false),
            "...C|.A|C-4 .... ....|C-1 .8.. ....|--- .... B.2F");
  EXPECT_EQ(FormatPatternLine(&p, 5, &DefaultChannelOrder, true, true, -1, true),
            "005|...C|10|C-4 .... ....|C-1 .8.. ....|--- .... B.2F");
  // A null channel order writes only Channel[0]'s fields.
  EXPECT_EQ(FormatPatternLine(&p, 5, nullptr, true, false, -1, false), "05|...C|.A|C-4 .... ....");
  const TChansArray reversed = {2, 1, 0};
  // Each entry of the order picks the channel for that column.
  EXPECT_EQ(FormatPatternLine(&p, 5, &reversed, false, false, -1, false),
            "...C|.A|--- .... B.2F|C-1 .8.. ....|C-4 .... ....");
  // Table 0, period 12: extended note 60 (saw-tooth on channel B), shown
  // with octave base 0.
  EXPECT_EQ(FormatPatternLine(&p, 5, &DefaultChannelOrder, false, false, 0, false).substr(0, 4), ".C-5");
  // A null pattern writes an empty row under row number 00.
  EXPECT_EQ(FormatPatternLine(nullptr, 0, &DefaultChannelOrder, true, false, -1, false),
            std::string("00|") + kEmptyRow);
}

}  // namespace

// A command delay above 15 and a noise/envelope shift outside -16..15 do not
// fit the text form: each is written as the nearest value it holds, counted,
// and the text reads back.
TEST(TextWriter, ValuesOutsideTheFormatAreWrittenAsTheNearestItHolds) {
  ModulePtr m = NewModule();
  EnsurePattern(0, *m);
  m->Positions.Length = 1;
  TPattern& p = *m->Pattern(0);
  p.Length = 2;
  const uint8_t delays[3] = {15, 16, 255};
  // Delays 16 and 255 here and 200 on row 1 exceed 15 and are changed; 15 fits as it is.
  for (size_t c = 0; c < 3; ++c) p.Rows[0].Channel[c].Command = {kCmdSlideDown, delays[c], 1};
  p.Rows[1].Channel[0].Command = {kCmdSlideDown, 200, 1};
  NewSample(1, *m);
  TSample& s = *m->Sample(1);
  const int8_t shifts[] = {-128, -17, -16, 15, 16, 127, 0};
  const int8_t fitted[] = {-16, -16, -16, 15, 15, 15, 0};
  // Length 7 covers every shift, the in-range -16, 15 and 0 included.
  s.Length = static_cast<uint8_t>(std::size(shifts));
  for (size_t i = 0; i < std::size(shifts); ++i) s.Ticks[i].NoiseEnvelopeShift = shifts[i];

  std::ostringstream out;
  // Three delays (16, 255, 200) plus four shifts (-128, -17, 16, 127) give 7 changes.
  EXPECT_EQ(WriteTextModule(out, *m), 3 + 4);
  std::istringstream in(out.str());
  ModulePtr back = NewModule();
  ModulePtr back2;
  ASSERT_EQ(ReadTextModule(in, *back, back2), 0);
  for (size_t c = 0; c < 3; ++c) EXPECT_EQ(back->Pattern(0)->Rows[0].Channel[c].Command.Delay, 15) << c;
  EXPECT_EQ(back->Pattern(0)->Rows[1].Channel[0].Command.Delay, 15);
  for (size_t i = 0; i < std::size(shifts); ++i) {
    EXPECT_EQ(back->Sample(1)->Ticks[i].NoiseEnvelopeShift, fitted[i]) << i;
  }
  // What the form holds is written as it is, and nothing is counted.
  std::ostringstream again;
  EXPECT_EQ(WriteTextModule(again, *back), 0);
  // Equal text shows the changed values were written exactly as the first pass wrote them.
  EXPECT_EQ(again.str(), out.str());
}
