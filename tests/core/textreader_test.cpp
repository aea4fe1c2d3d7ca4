/*
 * Drives ReadTextModule through string streams and pins down its result codes and the values it
 * stores. Read wraps one call and keeps the code, the first module and the optional second one,
 * while Block and RowWith build inputs from a [Module] head and the fixed-width empty row. The
 * parameterised suite maps malformed inputs to codes, and the named tests trace header keys, play
 * order, noise base, sample ticks, pattern rows, ornaments, section replacement and the split into
 * at most two module blocks. LoadTextModule is checked for a missing file.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/textreader.h"
#include "runtime/run_error.h"

namespace {

// An empty pattern row of 49 characters: envelope in columns 0-3, noise in 5-6, then for each
// channel a note, a four-digit sample/envelope/ornament/volume group and a four-character command;
// column 8 is channel A's note, 22 channel B's note and 43 channel C's volume digit.
constexpr const char* kEmptyRow = "....|..|--- .... ....|--- .... ....|--- .... ....";

struct TRead {
  // Stays -1 until ReadTextModule returns; m is a fresh module and m2 is set only when the text
  // holds a second [Module] block.
  int32_t code = -1;
  ModulePtr m = NewModule();
  ModulePtr m2;
};

TRead Read(const std::string& text) {
  TRead r;
  std::istringstream in(text);
  // The reader fills *m and may set m2; the code it returns is kept for the test.
  r.code = ReadTextModule(in, *r.m, r.m2);
  return r;
}

// A block head followed by the given lines.
std::string Block(const std::string& lines) { return "[Module]\n" + lines; }

// An empty row with `text` placed at `column` (counted from 0).
std::string RowWith(size_t column, const std::string& text) {
  std::string row = kEmptyRow;
  // replace overwrites text.size() characters in place, so the row keeps its 49 characters;
  // RowWith(8, "C-9") changes only channel A's note.
  row.replace(column, text.size(), text);
  return row;
}

struct TCodeCase {
  const char* name;
  std::string text;
  int32_t code;
};

class TextReaderCodes : public ::testing::TestWithParam<TCodeCase> {};

TEST_P(TextReaderCodes, ResultCode) {
  EXPECT_EQ(Read(GetParam().text).code, GetParam().code) << GetParam().text;
}

// Code 1 comes when no [Module] head opens the text (blank lines before it are skipped, and the
// head may use any case and surrounding blanks or CR); 2 for malformed syntax such as a missing
// key or =, an empty own-header or Version value, a non-number, junk after a number, an overwide
// number or stray commas; 3 for numbers out of range; 4 for an ornament head with no step line; 5
// for a sample head with no tick line; and 6 for a missing or bad pattern row. Unknown keys and
// sections are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReaderCodes,
    ::testing::Values(
        TCodeCase{"EmptyFile", "", 1},
        TCodeCase{"OnlyBlankLines", "\n  \n\t\n", 1},
        TCodeCase{"HeaderLineFirst", "Title=x\n[Module]\n", 1},
        TCodeCase{"HeadWithBlanksAndCase", "  [module]  \r\n", 0},
        TCodeCase{"KeyMissing", Block("=5\n"), 2},
        TCodeCase{"NoEquals", Block("Speed\n"), 2},
        TCodeCase{"UnknownKey", Block("Foo=bar\n"), 0},
        TCodeCase{"EmptyOwnHeader", Block("ZalbonTrackerII=\n"), 2},
        TCodeCase{"EmptyVersion", Block("Version=  \n"), 2},
        TCodeCase{"NoteTableTooBig", Block("NoteTable=4\n"), 3},
        TCodeCase{"NoteTableNotNumber", Block("NoteTable=x\n"), 2},
        TCodeCase{"NoteTableTrailingJunk", Block("NoteTable=1 2\n"), 2},
        TCodeCase{"SpeedZero", Block("Speed=0\n"), 0},
        TCodeCase{"SpeedTop", Block("Speed=255\n"), 0},
        TCodeCase{"SpeedTooBig", Block("Speed=256\n"), 3},
        TCodeCase{"SpeedNegative", Block("Speed=-1\n"), 3},
        TCodeCase{"SpeedTooWide", Block("Speed=99999999999999999999\n"), 2},
        TCodeCase{"PlayOrderDoubleComma", Block("PlayOrder=1,,2\n"), 2},
        TCodeCase{"PlayOrderTrailingComma", Block("PlayOrder=1,2,\n"), 2},
        TCodeCase{"PlayOrderLeadingComma", Block("PlayOrder=,1\n"), 2},
        TCodeCase{"PlayOrderLoopOnly", Block("PlayOrder=L\n"), 2},
        TCodeCase{"PlayOrderOutOfRange", Block("PlayOrder=85\n"), 3},
        TCodeCase{"PatternNumberTooBig", Block("[Pattern85]\n") + kEmptyRow + "\n", 3},
        TCodeCase{"SampleHeadUnclosed", Block("[Sample1\ntne +000_ +00_ 0_\n"), 2},
        TCodeCase{"SampleHeadNotNumber", Block("[Sample x]\ntne\n"), 2},
        TCodeCase{"OrnamentZero", Block("[Ornament0]\n0\n"), 3},
        TCodeCase{"OrnamentHeadLast", Block("[Ornament1]\n"), 4},
        TCodeCase{"OrnamentHeadThenHead", Block("[Ornament1]\n[Sample1]\ntne\n"), 4},
        TCodeCase{"OrnamentWithoutNumber", Block("[Ornament1]\nL,x\n"), 2},
        TCodeCase{"OrnamentLoneSign", Block("[Ornament1]\n1,+\n"), 2},
        TCodeCase{"SampleThenHead", Block("[Sample1]\n[Pattern0]\n") + kEmptyRow + "\n", 5},
        TCodeCase{"SampleAtEnd", Block("[Sample3]\n\n"), 5},
        TCodeCase{"PatternAtEnd", Block("[Pattern0]\n"), 6},
        TCodeCase{"PatternLine48", Block("[Pattern0]\n") + std::string(kEmptyRow).substr(1) + "\n", 6},
        TCodeCase{"NoteOctave9", Block("[Pattern0]\n") + RowWith(8, "C-9") + "\n", 6},
        TCodeCase{"NoteB#8", Block("[Pattern0]\n") + RowWith(8, "B#8") + "\n", 6},
        TCodeCase{"NoteH", Block("[Pattern0]\n") + RowWith(8, "H-1") + "\n", 6},
        TCodeCase{"SampleW", Block("[Pattern0]\n") + RowWith(12, "W") + "\n", 6},
        TCodeCase{"NoiseHex20", Block("[Pattern0]\n") + RowWith(5, "20") + "\n", 6},
        TCodeCase{"VolumeG", Block("[Pattern0]\n") + RowWith(43, "G") + "\n", 6},
        TCodeCase{"SemicolonLineSkipped", Block("Speed=4\n[Ornament1]\n1\n; comment\n[Foo]\n[Sample1]\nT\n"), 0}),
    [](const auto& test) {
      // gtest parameter names may hold only letters, digits and underscores, so the '#' in NoteB#8
      // becomes 's'.
      std::string n = test.param.name;
      for (char& c : n) if (c == '#') c = 's';
      return n;
    });

TEST(TextReader, HeaderValues) {
  // A $ prefix reads hex and % reads binary (%101 is 5); Title keeps its first 32 bytes, Author
  // loses the blanks around it, and Version 3.5 maps to features level 0.
  TRead r = Read(Block("ZalbonTrackerII=0\nTitle=" + std::string(40, 'x') +
                       "\nAuthor = me and you \nNoteTable=$3\nSpeed=%101\nVersion=3.5\n"));
  ASSERT_EQ(r.code, 0);
  EXPECT_FALSE(r.m->OwnHeader);
  EXPECT_EQ(r.m->Title, std::string(32, 'x'));
  EXPECT_EQ(r.m->Author, "me and you");
  EXPECT_EQ(r.m->NoteTable, 3);
  EXPECT_EQ(r.m->InitialDelay, 5);
  EXPECT_EQ(r.m->FeaturesLevel, 0);
  EXPECT_EQ(r.m2, nullptr);
}

TEST(TextReader, OwnHeaderAndVersionValues) {
  struct {
    const char* line;
    bool ownHeader;
    int32_t features;
  } cases[] = {
      {"ZalbonTrackerII=no\nVersion=3.7", true, 2},
      {"ZalbonTrackerII=0\nVersion=3.6", false, 1},
      {"ZalbonTrackerII=00\nVersion=abc", true, 1},
  };
  // "0" turns OwnHeader off while "00" and "no" leave it on; Version 3.7 gives level 2, 3.6 gives
  // 1, and an unrecognised version such as abc leaves level 1.
  for (const auto& c : cases) {
    TRead r = Read(Block(std::string(c.line) + "\n"));
    ASSERT_EQ(r.code, 0) << c.line;
    EXPECT_EQ(r.m->OwnHeader, c.ownHeader) << c.line;
    EXPECT_EQ(r.m->FeaturesLevel, c.features) << c.line;
  }
}

TEST(TextReader, EmptyTitleAndSpeedZero) {
  // A later key overrides an earlier one, and an empty Title is accepted, unlike an empty
  // own-header or Version value.
  TRead r = Read(Block("Title=abc\nTitle=\nSpeed=0\n"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.m->Title, "");
  EXPECT_EQ(r.m->InitialDelay, 0);
}

TEST(TextReader, PlayOrderEntriesAndLoop) {
  // L marks the loop on the entry it prefixes, and blanks after a comma are allowed.
  TRead r = Read(Block("PlayOrder=0,L1, 2\n"));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.m->Positions.Length, 3);
  EXPECT_EQ(r.m->Positions.Value[0], 0);
  EXPECT_EQ(r.m->Positions.Value[1], 1);
  EXPECT_EQ(r.m->Positions.Value[2], 2);
  EXPECT_EQ(r.m->Positions.Loop, 1);
}

TEST(TextReader, PlayOrderAppendsAndResetsLoop) {
  // Each PlayOrder line appends, so 0,1 then nothing then 3,4 then 5 gives five entries; the
  // lower-case l put the loop on entry 3, and the last line, having no mark, sets it back to 0.
  TRead r = Read(Block("PlayOrder=0,L1\nPlayOrder=\nPlayOrder= 3 , l  4\nPlayOrder=$5\n"));
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.m->Positions.Length, 5);
  EXPECT_EQ(r.m->Positions.Value[3], 4);
  EXPECT_EQ(r.m->Positions.Value[4], 5);
  EXPECT_EQ(r.m->Positions.Loop, 0);  // the last line had no mark
}

TEST(TextReader, PlayOrderHolds256Entries) {
  std::string list = "0";
  for (int i = 1; i < 256; ++i) list += ",1";
  // Exactly 256 entries fit; a 257th is code 3, whether it comes on the same line or on a later
  // one.
  EXPECT_EQ(Read(Block("PlayOrder=" + list + "\n")).code, 0);
  EXPECT_EQ(Read(Block("PlayOrder=" + list + ",2\n")).code, 3);
  EXPECT_EQ(Read(Block("PlayOrder=" + list + "\nPlayOrder=2\n")).code, 3);
}

TEST(TextReader, NoiseDecimalSwitch) {
  struct {
    const char* noiseKey;
    const char* field;
    int32_t code;
    int noise;
  } cases[] = {
      {"Noise=dec\n", "31", 0, 31},
      {"Noise=DEC\n", "1F", 0, 25},
      {"", "1F", 0, 31},
      {"Noise=hex\n", "1F", 0, 31},
      {"Noise=dec\n", "32", 6, 0},
  };
  // Noise=dec, in any case, makes the noise field decimal, with each digit weighted by ten, so 1F
  // reads as 1*10+15 = 25 and 32 is out of range (code 6); with no key or Noise=hex the field is
  // hex.
  for (const auto& c : cases) {
    TRead r = Read(Block(std::string(c.noiseKey) + "[Pattern0]\n" + RowWith(5, c.field) + "\n"));
    ASSERT_EQ(r.code, c.code) << c.noiseKey << c.field;
    if (c.code == 0) {
      EXPECT_EQ(r.m->Pattern(0)->Rows[0].Noise, c.noise) << c.noiseKey << c.field;
    }
  }
}

TEST(TextReader, NoiseDecimalIsPerBlock) {
  // The switch lasts only for its block: in the second block the same 10 reads as hex 16.
  TRead r = Read(Block("Noise=dec\n[Pattern0]\n" + RowWith(5, "10") + "\n") +
                 Block("[Pattern0]\n" + RowWith(5, "10") + "\n"));
  ASSERT_EQ(r.code, 0);
  ASSERT_NE(r.m2, nullptr);
  EXPECT_EQ(r.m->Pattern(0)->Rows[0].Noise, 10);
  EXPECT_EQ(r.m2->Pattern(0)->Rows[0].Noise, 16);
}

TEST(TextReader, SampleOf70LinesKeeps64) {
  std::string lines;
  for (int i = 0; i < 70; ++i) lines += "T\n";
  // Ticks past the 64th are dropped without an error, and the next section head still starts the
  // ornament.
  TRead r = Read(Block("[Sample2]\n" + lines + "[Ornament1]\n5\n"));
  ASSERT_EQ(r.code, 0);
  ASSERT_NE(r.m->Sample(2), nullptr);
  EXPECT_EQ(r.m->Sample(2)->Length, 64);
  EXPECT_NE(r.m->Ornament(1), nullptr);
}

TEST(TextReader, SampleTickLines) {
  // Each line is one tick: upper-case T, N and E switch tone, noise and envelope on; the signed
  // tone and noise/envelope shifts take ^ to accumulate and _ not to; the volume digit takes + or
  // - for a slide; L marks the loop tick. Here +1F in five bits is -1, and L on the third line
  // gives Loop 2.
  TRead r = Read(Block("[Sample1]\nT\nxyz\ntne +000_ +1F_ F+ L\nTNE -00A^ -3^ 7-\n"));
  ASSERT_EQ(r.code, 0);
  const TSample* s = r.m->Sample(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Length, 4);
  EXPECT_EQ(s->Loop, 2);
  EXPECT_TRUE(s->Enabled);
  TSampleTick toneOnly = EmptySampleTick;
  toneOnly.ToneOn = true;
  EXPECT_EQ(s->Ticks[0], toneOnly);
  EXPECT_EQ(s->Ticks[1], EmptySampleTick);
  const TSampleTick& t = s->Ticks[2];
  EXPECT_EQ(t.NoiseEnvelopeShift, -1);
  EXPECT_EQ(t.Volume, 15);
  EXPECT_TRUE(t.VolumeSlide);
  EXPECT_TRUE(t.VolumeSlideUp);
  EXPECT_FALSE(t.ToneOn || t.NoiseOn || t.EnvelopeOn);
  const TSampleTick& u = s->Ticks[3];
  EXPECT_TRUE(u.ToneOn && u.NoiseOn && u.EnvelopeOn);
  EXPECT_EQ(u.ToneShift, -10);
  EXPECT_TRUE(u.ToneAccumulate);
  EXPECT_EQ(u.NoiseEnvelopeShift, -3);
  EXPECT_TRUE(u.NoiseEnvelopeAccumulate);
  EXPECT_EQ(u.Volume, 7);
  EXPECT_TRUE(u.VolumeSlide);
  EXPECT_FALSE(u.VolumeSlideUp);
  EXPECT_EQ(s->Ticks[4], EmptySampleTick);
}

TEST(TextReader, TickNumbersKeepTheirLowBits) {
  // Oversized numbers are masked, not rejected: the tone shift keeps its low 16 bits, and
  // Noise=dec also makes the tick's noise shift decimal.
  TRead r = Read(Block("Noise=dec\n[Sample1]\ntne +12345_ +17_ 1F_\n"));
  ASSERT_EQ(r.code, 0);
  const TSampleTick& t = r.m->Sample(1)->Ticks[0];
  EXPECT_EQ(t.ToneShift, 0x2345);
  EXPECT_EQ(t.NoiseEnvelopeShift, -15);  // decimal 17 in five bits
  EXPECT_EQ(t.Volume, 15);               // 0x1F in four bits
}

TEST(TextReader, PatternLineFields) {
  // Hex digits read in either case, so vfff and bff. parse like VFFF and BFF.; the section head
  // may have blanks around its number, and a dot inside the command parameter reads as 0, so F.
  // gives 0xF0.
  const std::string line = "FFFF|1F|C-4 V8A7 B3FF|R-- 1... ....|b#1 vfff bff.";
  TRead r = Read(Block("[Pattern 7 ]\n" + line + "\n"));
  ASSERT_EQ(r.code, 0);
  const TPattern* p = r.m->Pattern(7);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Length, 1);
  const TPatternRow& row = p->Rows[0];
  EXPECT_EQ(row.Envelope, 0xFFFF);
  EXPECT_EQ(row.Noise, 31);
  const TChannelLine& a = row.Channel[0];
  // Notes count semitones from C-1 = 0, so C-4 is 3*12 = 36; V is sample digit 31.
  EXPECT_EQ(a.Note, 36);
  EXPECT_EQ(a.Sample, 31);
  EXPECT_EQ(a.Envelope, 8);
  EXPECT_EQ(a.Ornament, 10);
  EXPECT_EQ(a.Volume, 7);
  EXPECT_EQ(a.Command.Number, 11);
  EXPECT_EQ(a.Command.Delay, 3);
  EXPECT_EQ(a.Command.Parameter, 0xFF);
  EXPECT_EQ(row.Channel[1].Note, -2);
  EXPECT_EQ(row.Channel[1].Sample, 1);
  EXPECT_EQ(row.Channel[2].Note, 12);  // B#1
  EXPECT_EQ(row.Channel[2].Sample, 31);
  EXPECT_EQ(row.Channel[2].Command.Parameter, 0xF0);
  EXPECT_EQ(p->Rows[1], TPatternRow{});
}

TEST(TextReader, NoteTexts) {
  struct {
    const char* text;
    int note;
  } cases[] = {{"C-1", 0}, {"B-8", 95}, {"B#1", 12}, {"E#1", 5}, {"c#2", 13}, {"---", -1}, {"r--", -2}};
  for (const auto& c : cases) {
    TRead r = Read(Block("[Pattern0]\n" + RowWith(22, c.text) + "\n"));
    ASSERT_EQ(r.code, 0) << c.text;
    EXPECT_EQ(r.m->Pattern(0)->Rows[0].Channel[1].Note, c.note) << c.text;
  }
}

TEST(TextReader, PatternOf256Lines) {
  std::string lines;
  // Rows past 256 are dropped without an error code.
  for (int i = 0; i < 260; ++i) lines += std::string(kEmptyRow) + "\n";
  TRead r = Read(Block("[Pattern3]\n" + lines));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.m->Pattern(3)->Length, 256);
}

TEST(TextReader, OrnamentLines) {
  struct {
    const char* line;
    int32_t length;
    int32_t loop;
    std::vector<int> steps;
  } cases[] = {
      {"L0", 1, 0, {0}},
      {"1,2,L", 2, 1, {1, 2}},  // a loop behind the last step is brought to it
      {"0,1,L-2", 3, 2, {0, 1, -2}},
      {"12-3 +4;x 300 L 0", 5, 4, {12, -3, 4, 44, 0}},
      {"l5", 1, 0, {5}},
  };
  // Steps are split by commas, blanks or a sign that starts the next number (12-3 gives 12 and
  // -3); characters such as ; and x add no step; each step keeps its low eight bits, so 300
  // becomes 44; Steps past Length stay 0.
  for (const auto& c : cases) {
    TRead r = Read(Block(std::string("[Ornament15]\n") + c.line + "\n"));
    ASSERT_EQ(r.code, 0) << c.line;
    const TOrnament* o = r.m->Ornament(15);
    ASSERT_NE(o, nullptr) << c.line;
    EXPECT_EQ(o->Length, c.length) << c.line;
    EXPECT_EQ(o->Loop, c.loop) << c.line;
    for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(o->Steps[i], c.steps[i]) << c.line;
    EXPECT_EQ(o->Steps[c.steps.size()], 0) << c.line;
  }
}

TEST(TextReader, OrnamentTakesAtMost255Steps) {
  std::string line;
  // Of the 300 steps on one line, those past 255 are dropped, and step 254 still holds 254 % 7 =
  // 2.
  for (int i = 0; i < 300; ++i) line += std::to_string(i % 7) + " ";
  TRead r = Read(Block("[Ornament2]\n" + line + "\n"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.m->Ornament(2)->Length, 255);
  EXPECT_EQ(r.m->Ornament(2)->Steps[254], 254 % 7);
}

TEST(TextReader, PositionsWithoutPatternSectionGetEmptyPatterns) {
  // Pattern 5, named in PlayOrder but given no section, is created with 64 empty rows; pattern 1,
  // not named anywhere, stays null.
  TRead r = Read(Block("PlayOrder=0,5,5\n[Pattern0]\n") + kEmptyRow + "\n");
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.m->Pattern(0)->Length, 1);
  ASSERT_NE(r.m->Pattern(5), nullptr);
  EXPECT_EQ(r.m->Pattern(5)->Length, 64);
  EXPECT_EQ(r.m->Pattern(5)->Rows[0], TPatternRow{});
  EXPECT_EQ(r.m->Pattern(1), nullptr);
}

TEST(TextReader, LaterSectionReplacesEarlier) {
  // A repeated section head replaces the whole ornament rather than merging steps.
  TRead r = Read(Block("[Ornament1]\n1\n[Ornament1]\n2,3\n"));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.m->Ornament(1)->Length, 2);
  EXPECT_EQ(r.m->Ornament(1)->Steps[0], 2);
}

TEST(TextReader, TwoBlocks) {
  // The second [Module] head starts the module returned in m2, and each section stays with its own
  // block.
  TRead r = Read(Block("Title=one\n[Ornament1]\n1\n") + Block("Title=two\n[Ornament2]\n2\n"));
  ASSERT_EQ(r.code, 0);
  ASSERT_NE(r.m2, nullptr);
  EXPECT_EQ(r.m->Title, "one");
  EXPECT_EQ(r.m2->Title, "two");
  EXPECT_NE(r.m->Ornament(1), nullptr);
  EXPECT_EQ(r.m->Ornament(2), nullptr);
  EXPECT_NE(r.m2->Ornament(2), nullptr);
}

TEST(TextReader, ThirdBlockIsNotRead) {
  // Reading stops after the second block, so the third block's out-of-range Speed=999 raises no
  // error.
  TRead r = Read(Block("Title=one\n") + Block("Title=two\n") + Block("Title=three\nSpeed=999\n"));
  ASSERT_EQ(r.code, 0);
  ASSERT_NE(r.m2, nullptr);
  EXPECT_EQ(r.m2->Title, "two");
}

TEST(TextReader, BlockWithoutSectionsEndsAtNextModuleHead) {
  // A block holding only header lines still ends at the next [Module] head, so Ornament3 belongs
  // to m2.
  TRead r = Read(Block("Title=one\n") + Block("Title=two\n[Ornament3]\n1\n"));
  ASSERT_EQ(r.code, 0);
  ASSERT_NE(r.m2, nullptr);
  EXPECT_EQ(r.m->Title, "one");
  EXPECT_EQ(r.m->Ornament(3), nullptr);
  EXPECT_EQ(r.m2->Title, "two");
  EXPECT_NE(r.m2->Ornament(3), nullptr);
}

TEST(TextReader, SecondBlockErrorDropsSecondModule) {
  // An error in the second block returns its code and drops m2, while m keeps what the first block
  // stored.
  TRead r = Read(Block("[Ornament1]\n1\n") + Block("Speed=300\n"));
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.m2, nullptr);
  EXPECT_NE(r.m->Ornament(1), nullptr);
}

TEST(TextReader, FirstBlockErrorKeepsWhatWasStored) {
  // Sample1 has no tick line before [Pattern0], giving code 5; the title and ornament stored
  // earlier stay, the unfinished sample is not stored and m2 stays null.
  TRead r = Read(Block("Title=kept\n[Ornament1]\n1\n[Sample1]\n[Pattern0]\n") + Block("Title=two\n"));
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(r.m2, nullptr);
  EXPECT_EQ(r.m->Title, "kept");
  EXPECT_NE(r.m->Ornament(1), nullptr);
  EXPECT_EQ(r.m->Sample(1), nullptr);
}

TEST(TextReader, MissingFileThrows) {
  ModulePtr m = NewModule();
  ModulePtr m2;
  // An unopenable path is reported by throwing TRunError rather than by a return code.
  EXPECT_THROW(LoadTextModule("/nonexistent/dir/x.ztm", *m, m2), TRunError);
}

}  // namespace
