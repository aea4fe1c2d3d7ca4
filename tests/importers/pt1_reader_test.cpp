// The PT1 reader on images built in code and on the real files of the test
// data.
#include <gtest/gtest.h>

#include <string>

#include "core/moduletypes.h"
#include "importers/pt1_reader.h"
#include "support/import_checks.h"
#include "support/import_fixture.h"
#include "support/pt1_image.h"

namespace {

// A channel that rests through 256 rows: skip 63, then four rows without a note.
const TBytes kRest = {0xF0, 0x90, 0x90, 0x90, 0x90};
// A sample tick at volume 15 with a zero tone shift, going by sample 2 below, where the first
// three arguments come back as volume, tone shift and noise shift; the tests use it wherever a
// sample only needs one audible tick.
const TBytes kLoudTick = PT1Tick(15, 0, 0, true, false);

// Runs LoadPT1 through the shared Import helper on the bytes the image has laid out; callers must
// check Converted before reading Module.
TImported ImportPT1(const TPT1Image& image) { return Import(LoadPT1, image.Image()); }

// Only channel A's stream carries the 0xFF end code, so A alone sets the pattern's length, and the
// default kRest for B and C never ends a row before A does.
TPT1Image OnePattern(const TBytes& a, const TBytes& b = kRest, const TBytes& c = kRest) {
  TPT1Image image;
  image.Positions({0});
  image.Pattern(0, a, b, c);
  return image;
}

// The image's constructor argument becomes the initial delay, and the header carries no author, so
// Author stays empty.
TEST(PT1Reader, Header) {
  TPT1Image image(6);
  // The 30-byte title is padded with spaces and ends in a NUL and a control byte; the expected
  // title shows that whole trailing part dropped.
  image.Title(std::string("Night Ferry") + std::string(17, ' ') + '\0' + '\x1F');
  image.Positions({0, 0, 0});
  image.Loop(2);
  image.Pattern(0, {0x05, 0xFF}, kRest, kRest);
  const TImported r = ImportPT1(image);
  ASSERT_TRUE(r.Converted);
  const TModule& m = *r.Module;
  EXPECT_EQ(m.Title, "Night Ferry");
  EXPECT_EQ(m.Author, "");
  EXPECT_EQ(m.NoteTable, 1);
  EXPECT_EQ(m.InitialDelay, 6);
  EXPECT_EQ(m.Positions.Length, 3);
  EXPECT_EQ(m.Positions.Loop, 2);
  EXPECT_EQ(m.FeaturesLevel, DefaultFeaturesLevel);
  EXPECT_EQ(m.OwnHeader, DefaultOwnHeader);
}

TEST(PT1Reader, SampleTicks) {
  // Channel A picks sample 1 (0x60) for note 5, then sample 2 (0x61) for note 6; sample 3 is named
  // by no code.
  TPT1Image image = OnePattern({0x60, 0x05, 0x61, 0x06, 0xFF});
  // b0: shift bits 8-11 = 0xA, volume 9; b1: noise on, tone on, positive,
  // noise shift 0x13 (-13); b2: 0xBC. Then: negative shift 1, volume 7,
  // noise off (its shift not taken), tone off.
  image.Sample(1, {2, 1, 0xA9, 0x33, 0xBC, 0x07, 0xDF, 0x01});
  // Noise shift 15 is given here, but the tick comes back with noise shift 0, as it did for the
  // second tick of sample 1.
  image.Sample(2, Concat({{1, 0}, PT1Tick(12, -4095, 15, true, false)}));
  image.Sample(3, Concat({{1, 0}, kLoudTick}));   // never used
  const TImported r = ImportPT1(image);
  ASSERT_TRUE(r.Converted);
  const TSample& s = *r.Module->Sample(1);
  ASSERT_EQ(s.Length, 2);
  EXPECT_EQ(s.Loop, 1);
  EXPECT_EQ(s.Ticks[0], SampleTick(9, 0xABC, -13, true, true, true));
  EXPECT_EQ(s.Ticks[1], SampleTick(7, -1, 0, false, false, true));
  EXPECT_EQ(r.Module->Sample(2)->Ticks[0], SampleTick(12, -4095, 0, true, false, true));
  // A sample that no pattern names is not imported even though its bytes are in the image.
  EXPECT_EQ(r.Module->Sample(3), nullptr);
}

class PT1Code : public ::testing::TestWithParam<TCodeCase> {};

TEST_P(PT1Code, SetsTheCellAndTakesItsOperands) {
  // The 0xFF end code after the case's stream closes channel A after one row, so any operand a
  // code fails to take would show up as a wrong note in that row.
  const TImported r = ImportPT1(OnePattern(Concat({GetParam().stream, {0xFF}})));
  ASSERT_TRUE(r.Converted);
  ExpectCodeCase(*r.Module, 0, GetParam());
}

// Operand bytes are note codes, so that a code taking too few of them would
// end the row early.
INSTANTIATE_TEST_SUITE_P(
    Codes, PT1Code,
    ::testing::Values(
        TCodeCase{"LowestNote", {0x00}, CellWith(0)},
        TCodeCase{"HighestNote", {0x5F}, CellWith(95)},
        TCodeCase{"FirstSample", {0x60, 0x05}, CellWith(5, [](TChannelLine& l) { l.Sample = 1; })},
        TCodeCase{"LastSample", {0x6F, 0x05}, CellWith(5, [](TChannelLine& l) { l.Sample = 16; })},
        TCodeCase{"OrnamentZero", {0x70, 0x05}, CellWith(5, [](TChannelLine& l) { l.Envelope = 15; })},
        TCodeCase{"LastOrnament", {0x7F, 0x05}, CellWith(5, [](TChannelLine& l) { l.Ornament = 15; l.Envelope = 15; })},
        TCodeCase{"OrnamentAfterEnvelope", {0x83, 0x01, 0x02, 0x75, 0x05},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 2; l.Ornament = 5; }), 0x0201},
        TCodeCase{"Release", {0x80}, CellWith(kReleaseNote)},
        TCodeCase{"EnvelopeOff", {0x74, 0x82, 0x01, 0x00, 0x81, 0x05},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 15; l.Ornament = 4; }), 0x0001},
        TCodeCase{"FirstEnvelope", {0x82, 0x10, 0x20, 0x05},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 1; }), 0x2010},
        TCodeCase{"LastEnvelope", {0x73, 0x8F, 0x34, 0x12, 0x05},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 14; l.Ornament = 3; }), 0x1234},
        TCodeCase{"RowEnd", {0x90}, CellWith(kNoNote)},
        TCodeCase{"SpeedZero", {0x91, 0x05}, CellWith(5, [](TChannelLine& l) { l.Command = {11, 0, 0}; })},
        TCodeCase{"SpeedFifteen", {0xA0, 0x05}, CellWith(5, [](TChannelLine& l) { l.Command = {11, 0, 15}; })},
        TCodeCase{"VolumeCodeZeroGivesOne", {0xA1, 0x05}, CellWith(5, [](TChannelLine& l) { l.Volume = 1; })},
        TCodeCase{"VolumeOne", {0xA2, 0x05}, CellWith(5, [](TChannelLine& l) { l.Volume = 1; })},
        TCodeCase{"VolumeFifteen", {0xB0, 0x05}, CellWith(5, [](TChannelLine& l) { l.Volume = 15; })},
        TCodeCase{"SkipZero", {0xB1, 0x05}, CellWith(5)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PT1Reader, SkipDecodesEveryNthRow) {
  // 0xB3 is skip 2, so channel A decodes rows 0, 3 and 6, and meets 0xFF when it is due again at
  // row 9, which sets the length to 9; 0xB2 is skip 1, so B decodes rows 0, 2, 4, 6 and 8.
  const TImported r = ImportPT1(OnePattern({0xB3, 0x01, 0x02, 0x03, 0xFF}, {0xB2, 0x04, 0x05, 0x06, 0x07, 0x08}));
  ASSERT_TRUE(r.Converted);
  const TModule& m = *r.Module;
  EXPECT_EQ(m.Pattern(0)->Length, 9);
  for (int row = 0; row < 9; ++row) {
    // For example, row 6 is a multiple of 3 and holds A's third note, 1 + 6/3 = 3, while row 4
    // holds only B's note, 4 + 4/2 = 6.
    EXPECT_EQ(CellAt(m, 0, row, 0).Note, row % 3 == 0 ? 1 + row / 3 : kNoNote) << row;
    EXPECT_EQ(CellAt(m, 0, row, 1).Note, row % 2 == 0 ? 4 + row / 2 : kNoNote) << row;
  }
}

// Sample 2: length 8, loop 2; sample 3: length 5, loop 1.
void TwoSamples(TPT1Image& i) {
  // Each tick takes three bytes after the length and loop bytes, so eight ticks need 24 zero
  // bytes.
  i.Sample(2, Concat({{8, 2}, TBytes(8 * 3, 0)}));
  i.Sample(3, Concat({{5, 1}, TBytes(5 * 3, 0)}));
}

// The edge cases of the format.
const TGoldenCase<TPT1Image> kGoldenCases[] = {
    {"NoPositions",
     [](TPT1Image& i) {
       i.Title("Empty");
       i.Loop(3);
       i.Positions({});
       i.B.Byte(TPT1Image::kPositionsAt, 0);
       // With no positions nothing reaches pattern 0, so neither it nor the sample and ornament it
       // would name is imported, although the image holds all three.
       i.Pattern(0, {0x60, 0x71, 0x05, 0xFF}, kRest, kRest);
       i.Sample(1, {1, 0, 0x0F, 0, 0});
       i.Ornament(1, {1});
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Title, "Empty");
       EXPECT_EQ(m.Positions.Length, 0);
       EXPECT_EQ(m.Pattern(0), nullptr);
       EXPECT_EQ(m.Sample(1), nullptr);
       EXPECT_EQ(m.Ornament(1), nullptr);
     }},
    {"ChannelABeginningWithTheEndCode",
     [](TPT1Image& i) {
       i.Positions({0});
       // Channel A ends the pattern before row 0, so B's note 5 is never written and the pattern
       // length is 0.
       i.Pattern(0, {0xFF}, {0x05}, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Pattern(0)->Length, 0);
       EXPECT_EQ(CellAt(m, 0, 0, 1), EmptyChannelLine);
     }},
    {"ChannelANeverEnding",
     [](TPT1Image& i) {
       i.Positions({0});
       // The 300 note codes never reach an end code, and the pattern stops at 256 rows.
       i.Pattern(0, TBytes(300, 0x07), kRest, kRest);
     },
     [](const TModule& m) { EXPECT_EQ(m.Pattern(0)->Length, 256); }},
    {"EndCodeInChannelBIsASkip",
     [](TPT1Image& i) {
       i.Positions({0});
       // In channel B, 0xFF reads as a skip code, 0xFF - 0xB1 = 78 rows, so B ends row 0 with 0x90
       // and would next decode at row 79, long after A ends the pattern at row 2.
       i.Pattern(0, {0x05, 0x06, 0xFF}, {0xFF, 0x90, 0x07}, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Pattern(0)->Length, 2);
       EXPECT_EQ(CellAt(m, 0, 1, 1).Note, kNoNote);   // skip 78: row 1 not decoded
     }},
    {"OrnamentZeroIsNoOrnamentOfTheFile",
     [](TPT1Image& i) {
       i.Positions({0});
       // 0x70 selects ornament 0, which sets envelope 15 in the cell, and the ornament-0 bytes in
       // the image are never imported into any slot.
       i.Pattern(0, {0x61, 0x70, 0x05, 0xFF}, kRest, kRest);
       i.Ornament(0, {1, 2, 3});
       TwoSamples(i);
     },
     [](const TModule& m) {
       EXPECT_EQ(CellAt(m, 0, 0, 0).Envelope, 15);
       for (int o = 0; o < kOrnamentSlots; ++o) EXPECT_EQ(m.Ornament(o), nullptr) << o;
     }},
    {"OrnamentWithoutASample",
     [](TPT1Image& i) {
       i.Positions({0});
       i.Pattern(0, {0x73, 0x05, 0xFF}, kRest, kRest);
       // With no sample in play, the ornament gets length 32 and loop 0, and each 0xFE byte reads
       // as a step of -2.
       i.Ornament(3, TBytes(32, 0xFE));
     },
     [](const TModule& m) {
       const TOrnament& o = *m.Ornament(3);
       EXPECT_EQ(o.Length, 32);
       EXPECT_EQ(o.Loop, 0);
       EXPECT_EQ(o.Steps[31], -2);
     }},
    {"OrnamentTakesItsFirstSamplesLengthAndLoop",
     [](TPT1Image& i) {
       i.Positions({0});
       // Row 0: sample 2 with ornament 4; row 1: sample 3, ornament 4 still.
       i.Pattern(0, {0x61, 0x74, 0x05, 0x62, 0x06, 0xFF}, kRest, kRest);
       i.Ornament(4, {0, 1, 2, 3, 4, 5, 6, 7});
       TwoSamples(i);
     },
     [](const TModule& m) {
       const TOrnament& o = *m.Ornament(4);
       EXPECT_EQ(o.Length, 8);
       EXPECT_EQ(o.Loop, 2);
       EXPECT_EQ(o.Steps[7], 7);
       // Sample 3 keeps its own length even though ornament 4 was shaped by sample 2.
       EXPECT_EQ(m.Sample(3)->Length, 5);
     }},
    {"FirstSampleInDecodingOrderAcrossChannels",
     [](TPT1Image& i) {
       i.Positions({0});
       // Both channels pair ornament 4 with a different sample in row 0; channel A is decoded
       // first, so its sample 3 decides the ornament's length and loop.
       i.Pattern(0, {0x62, 0x74, 0x05, 0xFF}, {0x61, 0x74, 0x05, 0x90}, kRest);
       i.Ornament(4, {1});
       TwoSamples(i);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Ornament(4)->Length, 5);   // channel A's sample 3 came first
       EXPECT_EQ(m.Ornament(4)->Loop, 1);
     }},
    {"CurrentSampleAndOrnamentCarryIntoTheNextPattern",
     [](TPT1Image& i) {
       i.Positions({0, 1});
       i.Pattern(0, {0x62, 0x76, 0x05, 0xFF}, kRest, kRest);
       // Pattern 1 sets no sample or ornament, and 0x81 turns the envelope off; the cell still
       // shows ornament 6, carried over from pattern 0, and the ornament keeps the length 5 of
       // sample 3, chosen there.
       i.Pattern(1, {0x81, 0x06, 0xFF}, kRest, kRest);
       i.Ornament(6, {1});
       TwoSamples(i);
     },
     [](const TModule& m) {
       EXPECT_EQ(CellAt(m, 1, 0, 0).Ornament, 6);
       EXPECT_EQ(CellAt(m, 1, 0, 0).Envelope, 15);
       EXPECT_EQ(m.Ornament(6)->Length, 5);
     }},
};

// Each golden case builds its image, imports it with LoadPT1, and runs its checks on the module.
TEST(PT1Reader, GoldenCases) { ExpectGoldenCases(kGoldenCases, LoadPT1); }

TEST(PT1Reader, OrnamentBeforeAnySampleTakesTheFirstSampleAfterIt) {
  // Row 0 plays ornament 4 before the channel chose a sample; row 1 plays
  // it with sample 3, which gives the ornament its length and loop.
  TPT1Image image = OnePattern({0x74, 0x05, 0x62, 0x06, 0xFF});
  image.Ornament(4, {0, 12, 0, 12, 0});
  TwoSamples(image);
  const TImported r = ImportPT1(image);
  ASSERT_TRUE(r.Converted);
  // Row 0 has no sample, so the ornament takes sample 3's length of 5 and loop of 1 from row 1.
  EXPECT_EQ(r.Module->Ornament(4)->Length, 5);
  EXPECT_EQ(r.Module->Ornament(4)->Loop, 1);
}

TEST(PT1Reader, SampleLongerThanSixtyFourTicksIsCut) {
  TPT1Image image = OnePattern({0x60, 0x71, 0x05, 0xFF});
  image.Sample(1, Concat({{100, 70}, TBytes(100 * 3, 0x0F)}));
  image.Ornament(1, TBytes(100, 1));
  const TImported r = ImportPT1(image);
  ASSERT_TRUE(r.Converted);
  // Length 100 is cut to 64, and the loop at 70, now past the end, becomes 63, the last tick that
  // remains.
  EXPECT_EQ(r.Module->Sample(1)->Length, 64);
  EXPECT_EQ(r.Module->Sample(1)->Loop, 63);
}

TEST(PT1Reader, PositionWithoutAPatternSlotEndsTheList) {
  TPT1Image image;
  // Position 2 names pattern 85, which has no pattern slot, so the list stops before it and keeps
  // only the first two positions.
  image.Positions({1, 0, 85, 0});
  image.Pattern(0, {0x01, 0xFF}, kRest, kRest);
  image.Pattern(1, {0x02, 0xFF}, kRest, kRest);
  const TImported r = ImportPT1(image);
  ASSERT_TRUE(r.Converted);
  EXPECT_EQ(r.Module->Positions.Length, 2);
}

TEST(PT1Reader, LoopPastTheLastPositionIsBroughtInside) {
  TPT1Image image = OnePattern({0x60, 0x18, 0xFF});
  image.Positions({0, 0});
  // A loop of 200 over two positions is brought to 1, the last position.
  image.Loop(200);
  // The sample gives note 0x18 an audible tick so that the playback check has sound to compare.
  image.Sample(1, Concat({{1, 0}, kLoudTick}));
  const TImported r = ImportPT1(image);
  ASSERT_TRUE(r.Converted);
  EXPECT_EQ(r.Module->Positions.Loop, 1);
  ExpectPlaysAndRoundTrips(*r.Module, "loop past the end");
}

TEST(PT1Reader, RowThatNeverEndsIsRefused) {
  const TSpeccyModule image = PT1EndlessRowImage();
  // The image comes from a shared helper, and the reader must report failure rather than decode
  // without end.
  EXPECT_FALSE(Import(LoadPT1, image).Converted);
}

TEST(PT1Reader, FixtureWithEveryKindOfCodePlaysAndRoundTrips) {
  TPT1Image image(5);
  image.Positions({1, 0, 1});
  image.Loop(1);
  image.Sample(1, Concat({{4, 1}, kLoudTick, PT1Tick(13, 3, 0, true, false), PT1Tick(11, -3, 2, true, true),
                          PT1Tick(9, 0, -1, true, true)}));
  image.Sample(2, Concat({{3, 0}, PT1Tick(14, 0, 0, true, true), PT1Tick(8, 5, 1, false, true),
                          PT1Tick(12, -7, 0, true, false)}));
  image.Ornament(1, {0, 4, 7, 12});
  image.Ornament(2, {0, 12, 0});
  // Channel A uses volume 15, ornament 1, skip 1, envelope off, row end, speed 5 (0x96), release
  // and ornament 0; B adds volume 11, skip 2 and envelope 2 with the word 0x0040; C adds skip 63,
  // so every code group appears at least once.
  image.Pattern(0, {0x60, 0xB0, 0x71, 0x18, 0xB2, 0x1A, 0x81, 0x90, 0x96, 0x80, 0x70, 0x1C, 0xFF},
                {0x61, 0xAC, 0x72, 0xB3, 0x0C, 0x83, 0x40, 0x00, 0x0E, 0x90},
                {0x60, 0xA8, 0x24, 0xF0, 0x90});
  image.Pattern(1, {0x61, 0xAE, 0xB1, 0x22, 0x24, 0x80, 0xFF}, {0x60, 0x13, 0x90, 0x15, 0x90}, kRest);
  const TImported r = ImportPT1(image);
  ASSERT_TRUE(r.Converted);
  ExpectPlaysAndRoundTrips(*r.Module, "PT1 fixture");
}

// Every PT1 file under the test data folder must import.
TEST(PT1Reader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/pt1", PT1File); }

}  // namespace
