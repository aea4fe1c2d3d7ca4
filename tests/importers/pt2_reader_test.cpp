// The PT2 reader on images built in code, on crafted files that must be
// refused, and on the real files of the test data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/moduletypes.h"
#include "importers/pt2_reader.h"
#include "support/import_checks.h"
#include "support/import_fixture.h"
#include "support/pt2_image.h"

namespace {

// A channel that rests through 256 rows: skip 63, then four rows without a note.
const TBytes kRest = {0x5F, 0x70, 0x70, 0x70, 0x70};

// Runs LoadPT2 through the shared Import helper on the bytes the image has laid out.
TImported ImportPT2(const TPT2Image& image) { return Import(LoadPT2, image.Image()); }

// Pattern 0 named by one position, channel A's stream as given, B and C
// resting.
TPT2Image OnePattern(const TBytes& a, const TBytes& b = kRest, const TBytes& c = kRest) {
  TPT2Image image;
  image.Positions({0});
  image.Pattern(0, a, b, c);
  return image;
}

TEST(PT2Reader, Header) {
  TPT2Image image(7);
  // The title is followed by a tab and 16 spaces, and the expected title shows both dropped; the
  // constructor argument 7 becomes the initial delay.
  image.Title(std::string("Glass Harbour") + '\t' + std::string(16, ' '));
  image.Positions({0, 0});
  image.Loop(1);
  image.Pattern(0, {0x80, 0x00}, kRest, kRest);
  const TImported r = ImportPT2(image);
  ASSERT_TRUE(r.Converted);
  const TModule& m = *r.Module;
  EXPECT_EQ(m.Title, "Glass Harbour");
  EXPECT_EQ(m.Author, "");
  EXPECT_EQ(m.NoteTable, 1);
  EXPECT_EQ(m.InitialDelay, 7);
  EXPECT_EQ(m.Positions.Length, 2);
  EXPECT_EQ(m.Positions.Loop, 1);
  // Both options flags are set in every program: features level 0, no own header.
  EXPECT_EQ(m.FeaturesLevel, 0);
  EXPECT_FALSE(m.OwnHeader);
  EXPECT_NE(m.Pattern(kTestPattern), nullptr);
}

TEST(PT2Reader, SampleTicks) {
  // 0xE1 picks sample 1, 0x80 is note 0, and 0x00 ends channel A.
  TPT2Image image = OnePattern({0xE1, 0x80, 0x00});
  // b0: noise shift 0x13 (-13), tone shift positive, tone on, noise on;
  // b1: volume 9, magnitude bits 8-11 = 0xA; b2: 0xBC.
  // Then: negative shift 0x001, tone off, noise off (its shift not taken).
  image.Sample(1, {2, 0, 0x9C, 0x9A, 0xBC, 0x7B, 0xF0, 0x01});
  // Sample 2 is named by no pattern yet is still imported, unlike in PT1; its noise shift of 15
  // comes back 0, as with the second tick of sample 1.
  image.Sample(2, Concat({{1, 0}, PT2Tick(15, -4095, 15, true, false)}));
  const TImported r = ImportPT2(image);
  ASSERT_TRUE(r.Converted);
  const TSample& s = *r.Module->Sample(1);
  ASSERT_EQ(s.Length, 2);
  EXPECT_EQ(s.Ticks[0], SampleTick(9, 0xABC, -13, true, true, true));
  // b1's high nibble is the volume: 0x9A gives 9 for the first tick and 0xF0 gives 15 here.
  EXPECT_EQ(s.Ticks[1], SampleTick(15, -1, 0, false, false, true));
  EXPECT_EQ(r.Module->Sample(2)->Ticks[0], SampleTick(15, -4095, 0, true, false, true));
  EXPECT_EQ(r.Module->Sample(3), nullptr);   // offset word 0
}

TEST(PT2Reader, Ornaments) {
  TPT2Image image = OnePattern({0x80, 0x00});
  image.Ornament(0, {2, 0, 5, 5});   // ornament 0 is never read
  // Length 3, loop 1, then signed steps: 0x0C is 12 and 0xF4 is -12.
  image.Ornament(1, {3, 1, 0x0C, 0xF4, 0x00});
  const TImported r = ImportPT2(image);
  ASSERT_TRUE(r.Converted);
  EXPECT_EQ(r.Module->Ornament(0), nullptr);
  const TOrnament& o = *r.Module->Ornament(1);
  EXPECT_EQ(o.Length, 3);
  EXPECT_EQ(o.Loop, 1);
  EXPECT_EQ(o.Steps[0], 12);
  EXPECT_EQ(o.Steps[1], -12);
  // Ornament 2 has no data in the image and stays empty.
  EXPECT_EQ(r.Module->Ornament(2), nullptr);
}

class PT2Code : public ::testing::TestWithParam<TCodeCase> {};

TEST_P(PT2Code, SetsTheCellAndTakesItsOperands) {
  // The 0x00 after the case's stream ends channel A, so a code that takes too few operands leaves
  // a note code to end the row with the wrong note.
  const TImported r = ImportPT2(OnePattern(Concat({GetParam().stream, {0x00}})));
  ASSERT_TRUE(r.Converted);
  ExpectCodeCase(*r.Module, 0, GetParam());
}

// Operand bytes that are skipped or read are chosen so that a code taking
// too few would leave a note code (0x81..) to be read as the row's end.
INSTANTIATE_TEST_SUITE_P(
    Codes, PT2Code,
    ::testing::Values(
        TCodeCase{"Noise00AfterAnotherCode", {0x10, 0x00, 0x13, 0x85}, CellWith(5), 0, 0x13},
        TCodeCase{"Noise0B", {0x0B, 0x81, 0x85}, CellWith(5), 0, 0x01},
        TCodeCase{"SlideOff", {0x0C, 0x85}, CellWith(5, [](TChannelLine& l) { l.Command = {1, 0, 0}; })},
        TCodeCase{"Portamento", {0x0D, 0xFB, 0x81, 0x82, 0x85},
                  CellWith(5, [](TChannelLine& l) { l.Command = {3, 1, 5}; })},
        TCodeCase{"PortamentoMost", {0x0D, 0x80, 0x81, 0x82, 0x85},
                  CellWith(5, [](TChannelLine& l) { l.Command = {3, 1, 128}; })},
        TCodeCase{"SlideDown", {0x0E, 0x07, 0x85}, CellWith(5, [](TChannelLine& l) { l.Command = {1, 1, 7}; })},
        TCodeCase{"SlideUp", {0x0E, 0xF9, 0x85}, CellWith(5, [](TChannelLine& l) { l.Command = {2, 1, 7}; })},
        TCodeCase{"Speed", {0x0F, 0x86, 0x85}, CellWith(5, [](TChannelLine& l) { l.Command = {11, 0, 0x86}; })},
        TCodeCase{"SpeedKeepsDelay", {0x0E, 0x03, 0x0F, 0x06, 0x85},
                  CellWith(5, [](TChannelLine& l) { l.Command = {11, 1, 6}; })},
        TCodeCase{"VolumeLow", {0x10, 0x85}, CellWith(5)},
        TCodeCase{"VolumeHigh", {0x1F, 0x85}, CellWith(5, [](TChannelLine& l) { l.Volume = 15; })},
        TCodeCase{"Ornament", {0x65, 0x85}, CellWith(5, [](TChannelLine& l) { l.Ornament = 5; l.Envelope = 15; })},
        TCodeCase{"OrnamentZeroAlone", {0x60, 0x85}, CellWith(5, [](TChannelLine& l) { l.Envelope = 15; })},
        TCodeCase{"OrnamentZeroAfterEnvelope", {0x71, 0x34, 0x12, 0x60, 0x85},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 1; }), 0x1234},
        TCodeCase{"RowEnd", {0x70}, CellWith(kNoNote)},
        TCodeCase{"Envelope", {0x63, 0x7E, 0x81, 0x82, 0x85},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 14; l.Ornament = 3; }), 0x8281},
        TCodeCase{"EnvelopeOff", {0x64, 0x71, 0x01, 0x00, 0x7F, 0x85},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 15; l.Ornament = 4; }), 0x0001},
        TCodeCase{"LowestNote", {0x80}, CellWith(0)},
        TCodeCase{"HighestNote", {0xDF}, CellWith(95)},
        TCodeCase{"Release", {0xE0}, CellWith(kReleaseNote)},
        TCodeCase{"FirstSample", {0xE1, 0x85}, CellWith(5, [](TChannelLine& l) { l.Sample = 1; })},
        TCodeCase{"LastSample", {0xFF, 0x85}, CellWith(5, [](TChannelLine& l) { l.Sample = 31; })}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PT2Reader, SkipDecodesEveryNthRow) {
  // Skip 2: rows 0, 3, 6; the end code is seen when A is due at row 9.
  const TImported r = ImportPT2(OnePattern({0x22, 0x81, 0x82, 0x83, 0x00}, {0x21, 0x84, 0x85, 0x86, 0x87, 0x88}));
  ASSERT_TRUE(r.Converted);
  const TModule& m = *r.Module;
  EXPECT_EQ(m.Pattern(0)->Length, 9);
  for (int row = 0; row < 9; ++row) {
    // For example, row 6 holds A's third note (1 + 6/3 = 3) and B's fourth (4 + 6/2 = 7), while
    // row 5 holds neither.
    EXPECT_EQ(CellAt(m, 0, row, 0).Note, row % 3 == 0 ? 1 + row / 3 : kNoNote) << row;
    EXPECT_EQ(CellAt(m, 0, row, 1).Note, row % 2 == 0 && row < 10 ? 4 + row / 2 : kNoNote) << row;
  }
}

// The edge cases of the format.
const TGoldenCase<TPT2Image> kGoldenCases[] = {
    {"FirstPositionByteOf128EndsTheList",
     [](TPT2Image& i) {
       // A first position byte of 0x80 ends the list at once, so no pattern is reached and pattern
       // 0 is not imported.
       i.Positions({0x80, 0});
       i.Pattern(0, {0x80, 0x00}, kRest, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Positions.Length, 0);
       EXPECT_EQ(m.Pattern(0), nullptr);
     }},
    {"TwoHundredFiftySixPositions",
     [](TPT2Image& i) {
       // All 256 positions name pattern 1, so the list is full and ends without an end byte;
       // pattern 0 is named by none and stays empty.
       i.Positions(TBytes(256, 1));
       i.B.Byte(TPT2Image::kPositionsAt + 256, 0);   // not read
       i.Pattern(1, {0x80, 0x00}, kRest, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Positions.Length, 256);
       EXPECT_EQ(m.Positions.Value[255], 1);
       EXPECT_EQ(m.Pattern(0), nullptr);
     }},
    {"ChannelABeginningWithTheEndCode",
     [](TPT2Image& i) {
       i.Positions({0});
       // Channel A ends the pattern before row 0, so B's volume and note 5 are never written.
       i.Pattern(0, {0x00}, {0x1F, 0x85}, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Pattern(0)->Length, 0);
       EXPECT_EQ(CellAt(m, 0, 0, 1), EmptyChannelLine);   // no row written
     }},
    {"ChannelANeverEnding",
     [](TPT2Image& i) {
       i.Positions({0});
       i.Pattern(0, TBytes(300, 0x81), kRest, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Pattern(0)->Length, 256);
       // The last of the 256 rows still holds note 1 from the endless 0x81 codes.
       EXPECT_EQ(CellAt(m, 0, 255, 0).Note, 1);
     }},
    {"LengthsAndLoops",
     [](TPT2Image& i) {
       i.Positions({0});
       i.Pattern(0, {0x80, 0x00}, kRest, kRest);
       i.Sample(1, Concat({{0, 0}, TBytes(64 * 3, 0)}));     // length 0
       i.Sample(2, {65, 3});                                  // above 64
       i.Sample(3, {4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
       i.Ornament(1, {0, 7});                                 // length 0
       i.Ornament(2, {3, 3, 1, 2, 3});
     },
     [](const TModule& m) {
       // A sample length of 0 reads as 64 and 65 is cut to 64; sample 3's loop at 4, past its last
       // tick, becomes 3; ornament length 0 reads as 255 and keeps loop 7; ornament 2's loop at 3
       // becomes 2.
       EXPECT_EQ(m.Sample(1)->Length, 64);
       EXPECT_EQ(m.Sample(2)->Length, 64);
       EXPECT_EQ(m.Sample(2)->Loop, 3);
       EXPECT_EQ(m.Sample(3)->Loop, 3);
       EXPECT_EQ(m.Ornament(1)->Length, 255);
       EXPECT_EQ(m.Ornament(1)->Loop, 7);
       EXPECT_EQ(m.Ornament(2)->Loop, 2);
     }},
    {"NoiseHoldsUntilTheNextNoiseCode",
     [](TPT2Image& i) {
       i.Positions({0});
       // In channel B, 0x05 and 0x06 each take the next byte as the noise, 7 and then 9; row 2 has
       // no noise code and keeps 7, and row 0, before any noise code, stays 0.
       i.Pattern(0, {0x81, 0x82, 0x83, 0x84, 0x00}, {0x70, 0x05, 0x07, 0x70, 0x70, 0x06, 0x09, 0x70}, kRest);
     },
     [](const TModule& m) {
       const TPattern& p = *m.Pattern(0);
       EXPECT_EQ(p.Rows[0].Noise, 0);
       EXPECT_EQ(p.Rows[1].Noise, 7);
       EXPECT_EQ(p.Rows[2].Noise, 7);
       EXPECT_EQ(p.Rows[3].Noise, 9);
     }},
    {"EndCodeInChannelsBAndCSetsTheNoise",
     [](TPT2Image& i) {
       i.Positions({0});
       // In B and C, 0x00 is not an end code: it takes the next byte as the row's noise, 4 in row
       // 0 from B and 12 in row 1 from C, and the notes after it are still decoded.
       i.Pattern(0, {0x81, 0x82, 0x00}, {0x00, 0x04, 0x85, 0x86}, {0x70, 0x00, 0x0C, 0x87});
     },
     [](const TModule& m) {
       const TPattern& p = *m.Pattern(0);
       EXPECT_EQ(p.Length, 2);
       EXPECT_EQ(p.Rows[0].Noise, 4);
       EXPECT_EQ(p.Rows[1].Noise, 12);
       EXPECT_EQ(CellAt(m, 0, 0, 1).Note, 5);
       EXPECT_EQ(CellAt(m, 0, 1, 1).Note, 6);
       EXPECT_EQ(CellAt(m, 0, 1, 2).Note, 7);
     }},
    {"PatternDecodedOnceWhereverNamed",
     [](TPT2Image& i) {
       // Pattern 2 is named twice but decoded once, and pattern 1 has data yet no position, so it
       // is not imported.
       i.Positions({2, 0, 2});
       i.Pattern(0, {0x81, 0x00}, kRest, kRest);
       i.Pattern(2, {0x82, 0x83, 0x00}, kRest, kRest);
       i.Pattern(1, {0x00}, kRest, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Positions.Length, 3);
       EXPECT_EQ(m.Pattern(2)->Length, 2);
       EXPECT_EQ(m.Pattern(0)->Length, 1);
       EXPECT_EQ(m.Pattern(1), nullptr);   // named by no position
     }},
};

// Each golden case builds its image, imports it with LoadPT2, and runs its checks on the module.
TEST(PT2Reader, GoldenCases) { ExpectGoldenCases(kGoldenCases, LoadPT2); }

TEST(PT2Reader, PositionWithoutAPatternSlotEndsTheList) {
  TPT2Image image;
  image.Positions({0, 1, 85, 0});
  image.Pattern(0, {0x81, 0x00}, kRest, kRest);
  image.Pattern(1, {0x82, 0x00}, kRest, kRest);
  // Pattern 85 has data here, yet the position naming it still ends the list, leaving two
  // positions.
  image.Pattern(85, {0x83, 0x00}, kRest, kRest);
  const TImported r = ImportPT2(image);
  ASSERT_TRUE(r.Converted);
  EXPECT_EQ(r.Module->Positions.Length, 2);
}

TEST(PT2Reader, LoopPastTheLastPositionIsBroughtInside) {
  TPT2Image image = OnePattern({0x1F, 0xE1, 0x98, 0x00});
  image.Positions({0, 0, 0});
  // A loop of 9 over three positions is brought to 2, the last position.
  image.Loop(9);
  image.Sample(1, Concat({{1, 0}, PT2Tick(15, 0, 0, true, false)}));
  const TImported r = ImportPT2(image);
  ASSERT_TRUE(r.Converted);
  EXPECT_EQ(r.Module->Positions.Length, 3);
  EXPECT_EQ(r.Module->Positions.Loop, 2);
  ExpectPlaysAndRoundTrips(*r.Module, "loop past the end");
}

TEST(PT2Reader, LongRowWithinTheBudgetDecodes) {
  // 40000 volume codes before the note still decode as one row, and the last volume code, 0x1A,
  // wins with volume 10.
  const TImported r = ImportPT2(OnePattern(Concat({TBytes(40000, 0x13), {0x1A, 0x85, 0x00}})));
  ASSERT_TRUE(r.Converted);
  EXPECT_EQ(r.Module->Pattern(0)->Length, 1);
  EXPECT_EQ(CellAt(*r.Module, 0, 0, 0).Volume, 10);
  EXPECT_EQ(CellAt(*r.Module, 0, 0, 0).Note, 5);
}

TEST(PT2Reader, RowThatNeverEndsIsRefused) {
  TSpeccyModule image;
  image.Bytes.fill(0x10);   // volume codes everywhere: channel A never ends its row
  ModulePtr m = NewModule();
  // LoadPT2 is called straight on the raw image and must report the endless row by returning
  // false.
  EXPECT_FALSE(LoadPT2(image, *m));
}

TEST(PT2Reader, FixtureWithEveryKindOfCodePlaysAndRoundTrips) {
  TPT2Image image(4);
  image.Title("Fixture");
  image.Positions({0, 1, 0});
  image.Loop(1);
  image.Sample(1, Concat({{4, 1}, PT2Tick(15, 0, 0, true, false), PT2Tick(13, 3, 0, true, false),
                          PT2Tick(11, -3, 2, true, true), PT2Tick(9, 0, -1, true, true)}));
  image.Sample(2, Concat({{2, 0}, PT2Tick(14, 0, 0, true, true), PT2Tick(8, 5, 1, false, true)}));
  image.Ornament(1, {3, 0, 0, 4, 7});
  image.Ornament(2, {2, 1, 0, 12});
  // Channel A covers volume, ornament, skip, slide down, slide off, envelope off, row end,
  // portamento, ornament 0, release and the end code; B and C add more skips, envelopes and
  // samples, so every code group is exercised before the playback and round-trip check.
  image.Pattern(0,
                {0xE1, 0x1F, 0x61, 0x98, 0x20, 0x0E, 0x02, 0x9A, 0x0C, 0x9C, 0x7F, 0x70, 0x0D, 0x03, 0x00, 0x00, 0xA4,
                 0x60, 0xE0, 0x00},
                {0xE2, 0x1C, 0x21, 0x62, 0x8C, 0x02, 0x0A, 0x8E, 0x0E, 0xFC, 0x90, 0x70, 0xE0},
                {0xE1, 0x18, 0x72, 0x40, 0x00, 0xA0, 0x7F, 0x70, 0x0F, 0x05, 0xA2, 0xAC, 0x10, 0xB0, 0x70});
  image.Pattern(1, {0xE2, 0x1E, 0x23, 0xA0, 0xA3, 0x00}, {0x24, 0xE1, 0x1A, 0x94, 0xE0}, kRest);
  const TImported r = ImportPT2(image);
  ASSERT_TRUE(r.Converted);
  ExpectPlaysAndRoundTrips(*r.Module, "PT2 fixture");
}

// Every PT2 file under the test data folder must import.
TEST(PT2Reader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/pt2", PT2File); }

}  // namespace
