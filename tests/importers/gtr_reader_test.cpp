// The GTR reader on images built in code and on the real file of the test
// data.
#include <gtest/gtest.h>

#include <string>

#include "core/moduletypes.h"
#include "importers/gtr_reader.h"
#include "support/gtr_image.h"
#include "support/import_checks.h"
#include "support/import_fixture.h"

namespace {

// A channel that rests through 256 rows: 63 empty rows after each cell
// without a note.
const TBytes kRest = {0xBF, 0xD0, 0xBF, 0xD0, 0xBF, 0xD0, 0xBF, 0xD0};
// A revision byte other than the 0x10 that OnePattern uses by default; the code cases and the
// envelope test below pass it to get the other revision's behaviour.
constexpr uint8_t kOtherRevision = 0x00;

// Runs LoadGTR through Import on the bytes the builder has laid out, so each test can check
// Converted and then read the resulting module.
TImported ImportGTR(const TGTRImage& image) { return Import(LoadGTR, image.Image()); }

// One position that plays pattern 0, whose channels B and C rest through 256 rows unless given, so
// only channel A's stream decides what a test sees.
TGTRImage OnePattern(const TBytes& a, const TBytes& b = kRest, const TBytes& c = kRest,
                     uint8_t revision = 0x10) {
  TGTRImage image(revision);
  image.Positions({0});
  image.Pattern(0, a, b, c);
  return image;
}

TEST(GTRReader, Header) {
  TGTRImage image(0x10, 9);
  // The expected title shows that the fourteen padding spaces are trimmed and that the four bytes
  // after them are left out of it.
  image.Title(std::string("Harbour Lights") + std::string(14, ' ') + "\x01\x02\x20\x20");
  image.Positions({1, 0, 1});
  image.Loop(2);
  image.Pattern(0, {0x05, 0xFF}, kRest, kRest);
  image.Pattern(1, {0x06, 0xFF}, kRest, kRest);
  const TImported r = ImportGTR(image);
  ASSERT_TRUE(r.Converted);
  const TModule& m = *r.Module;
  EXPECT_EQ(m.Title, "Harbour Lights");
  EXPECT_EQ(m.Author, "");
  EXPECT_EQ(m.NoteTable, 1);
  EXPECT_EQ(m.InitialDelay, 9);
  ASSERT_EQ(m.Positions.Length, 3);
  EXPECT_EQ(m.Positions.Value[0], 1);
  EXPECT_EQ(m.Positions.Value[1], 0);
  EXPECT_EQ(m.Positions.Loop, 2);
  EXPECT_EQ(m.FeaturesLevel, DefaultFeaturesLevel);
  EXPECT_EQ(m.OwnHeader, DefaultOwnHeader);
}

TEST(GTRReader, SamplesAndOrnaments) {
  // Code 0x60 names sample 1 and 0x62 sample 3, while 0x71 and 0x7E name ornaments 1 and 14;
  // sample 2 is never named by any code.
  TGTRImage image = OnePattern({0x60, 0x71, 0x05, 0x62, 0x7E, 0x06, 0xFF});
  // Tick 0: bits 4-7 of byte 0 ignored, volume 9; envelope on, noise on
  // with shift 0x13 (-13), tone on; tone shift 0xFEDC. Tick 1: volume 2,
  // envelope off, noise off (its shift not taken), tone off, shift 0x0123.
  image.Sample(1, {1 * 4, 2 * 4 + 3, 0xF9, 0x93, 0xDC, 0xFE, 0x02, 0x7F, 0x23, 0x01});
  image.Sample(3, GTRSample(0, 1, GTRTick(15, -300, 3, true, true, false)));
  image.Sample(2, GTRSample(0, 1, GTRTick(15, 0, 0, true, false, false)));   // never named
  // A loop byte, a length byte, then signed steps: 0xF4 is read as -12.
  image.Ornament(1, {2, 3, 0x0C, 0xF4, 0x01});
  image.Ornament(14, {0, 0});
  const TImported r = ImportGTR(image);
  ASSERT_TRUE(r.Converted);
  const TModule& m = *r.Module;
  const TSample& s = *m.Sample(1);
  EXPECT_EQ(s.Length, 2);
  EXPECT_EQ(s.Loop, 1);
  EXPECT_EQ(s.Ticks[0], SampleTick(9, static_cast<int16_t>(0xFEDC), -13, true, true, true));
  EXPECT_EQ(s.Ticks[1], SampleTick(2, 0x0123, 0, false, false, false));
  EXPECT_EQ(m.Sample(3)->Ticks[0], SampleTick(15, -300, 3, true, true, false));
  // Sample 2 has data in the image but no code uses it, so it is not imported.
  EXPECT_EQ(m.Sample(2), nullptr);
  const TOrnament& o = *m.Ornament(1);
  EXPECT_EQ(o.Loop, 2);
  EXPECT_EQ(o.Length, 3);
  EXPECT_EQ(o.Steps[0], 12);
  EXPECT_EQ(o.Steps[1], -12);
  EXPECT_EQ(o.Steps[2], 1);
  EXPECT_EQ(m.Ornament(14)->Length, 1);   // length 0: one zero step
  EXPECT_EQ(m.Ornament(14)->Steps[0], 0);
}

class GTRCode : public ::testing::TestWithParam<TCodeCase> {};

TEST_P(GTRCode, SetsTheCellAndTakesItsOperands) {
  // The end mark 0xFF is appended so that channel A's cell list ends after the one cell under
  // test.
  const TImported r = ImportGTR(OnePattern(Concat({GetParam().stream, {0xFF}}), kRest, kRest, kOtherRevision));
  ASSERT_TRUE(r.Converted);
  ExpectCodeCase(*r.Module, 0, GetParam());
}

// In a file whose identifier does not end in 0x10. Operand bytes are note
// codes, so that a code taking none would end the cell early.
INSTANTIATE_TEST_SUITE_P(
    Codes, GTRCode,
    ::testing::Values(
        TCodeCase{"LowestNote", {0x00}, CellWith(0)},
        TCodeCase{"HighestNote", {0x5F}, CellWith(95)},
        TCodeCase{"FirstSample", {0x60, 0x05}, CellWith(5, [](TChannelLine& l) { l.Sample = 1; })},
        TCodeCase{"LastSample", {0x6F, 0x05}, CellWith(5, [](TChannelLine& l) { l.Sample = 16; })},
        TCodeCase{"OrnamentZero", {0x70, 0x05}, CellWith(5, [](TChannelLine& l) { l.Envelope = 15; })},
        TCodeCase{"LastOrnament", {0x7F, 0x05}, CellWith(5, [](TChannelLine& l) { l.Ornament = 15; l.Envelope = 15; })},
        TCodeCase{"OrnamentSwitchesAnEnvelopeOff", {0xC3, 0x07, 0x75, 0x05},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 15; l.Ornament = 5; }), 0x07},
        TCodeCase{"NoEmptyRows", {0x80, 0x05}, CellWith(5)},
        TCodeCase{"EnvelopeZeroStoredAsNine", {0xC0, 0x07, 0x05},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 9; }), 0x07},
        TCodeCase{"EnvelopeFifteenStoredAsSeven", {0xCF, 0x07, 0x05},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 7; }), 0x07},
        TCodeCase{"EnvelopeTakesTheCurrentOrnament", {0x74, 0xC5, 0xFE, 0x05},
                  CellWith(5, [](TChannelLine& l) { l.Envelope = 5; l.Ornament = 4; }), 0xFE},
        TCodeCase{"CellWithoutANote", {0xD0}, CellWith(kNoNote)},
        TCodeCase{"LastCellWithoutANote", {0xDF}, CellWith(kNoNote)},
        TCodeCase{"Release", {0xE0}, CellWith(kReleaseNote)},
        TCodeCase{"LowestVolume", {0xE1, 0x05}, CellWith(5, [](TChannelLine& l) { l.Volume = 1; })},
        TCodeCase{"HighestVolume", {0xEF, 0x05}, CellWith(5, [](TChannelLine& l) { l.Volume = 15; })},
        TCodeCase{"IgnoredCodes", {0xF0, 0xF7, 0xFF, 0x05}, CellWith(5)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(GTRReader, EmptyRowsAfterACell) {
  // A: 2 empty rows after row 0, 0 after row 3; B: 1 empty row each time.
  const TImported r = ImportGTR(OnePattern({0x82, 0x01, 0x02, 0xFF}, {0x81, 0x03, 0x81, 0x04, 0x81, 0x05}));
  ASSERT_TRUE(r.Converted);
  const TModule& m = *r.Module;
  // Channel A is due again at row 4 and reads 0xFF there, so the pattern has four rows and B's
  // third note, due at row 4, is never placed.
  EXPECT_EQ(m.Pattern(0)->Length, 4);
  const int8_t a[] = {1, kNoNote, kNoNote, 2};
  const int8_t b[] = {3, kNoNote, 4, kNoNote};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(CellAt(m, 0, row, 0).Note, a[row]) << row;
    EXPECT_EQ(CellAt(m, 0, row, 1).Note, b[row]) << row;
  }
}

// The edge cases of the format.
const TGoldenCase<TGTRImage> kGoldenCases[] = {
    {"NoPositions",
     [](TGTRImage& i) {
       i.Title("Nothing");
       i.Loop(4);
       i.Positions({});
       i.Pattern(0, {0x60, 0x71, 0x05, 0xFF}, kRest, kRest);
       i.Sample(1, GTRSample(0, 1, {15, 0, 0, 0}));
       i.Ornament(1, {0, 1, 0});
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Title, "Nothing");
       EXPECT_EQ(m.InitialDelay, 3);
       // With an empty position list, pattern 0 and the sample and ornament it names are all
       // absent, so parts are reached only through the positions.
       EXPECT_EQ(m.Positions.Length, 0);
       EXPECT_EQ(m.Pattern(0), nullptr);
       EXPECT_EQ(m.Sample(1), nullptr);
       EXPECT_EQ(m.Ornament(1), nullptr);
     }},
    {"PositionByteNotAMultipleOfSix",
     [](TGTRImage& i) {
       i.Positions({0, 0});
       // Position bytes hold the pattern number times six; 17 is read as 2, the quotient rounded
       // down, so pattern 2 is imported with its note 6.
       i.B.Byte(TGTRImage::kPositionsAt + 1, 17);
       i.Pattern(0, {0x05, 0xFF}, kRest, kRest);
       i.Pattern(2, {0x06, 0xFF}, kRest, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Positions.Value[1], 2);
       EXPECT_EQ(CellAt(m, 2, 0, 0).Note, 6);
     }},
    {"EndMarkOnlyWhenChannelAIsDue",
     [](TGTRImage& i) {
       i.Positions({0});
       // In B the 0xFF bytes are ignored codes, so B places notes 6, 7 and 8 on rows 0 to 2; the
       // pattern ends after three rows because A is due at row 3 and reads its own 0xFF there.
       i.Pattern(0, {0x82, 0x05, 0xFF}, {0xFF, 0x06, 0xFF, 0x07, 0xFF, 0x08, 0xFF, 0x09}, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Pattern(0)->Length, 3);
       EXPECT_EQ(CellAt(m, 0, 0, 1).Note, 6);
       EXPECT_EQ(CellAt(m, 0, 2, 1).Note, 8);
     }},
    {"NoEndMark",
     [](TGTRImage& i) {
       i.Positions({0});
       // 300 note codes with no end mark; the pattern is cut at 256 rows, the length that kRest
       // also fills with four cells of one plus 63 empty rows.
       i.Pattern(0, TBytes(300, 0x30), kRest, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Pattern(0)->Length, 256);
       EXPECT_EQ(CellAt(m, 0, 255, 0).Note, 0x30);
     }},
    {"ReleaseGoesOnInRevision10",
     [](TGTRImage& i) {
       i.Positions({0});
       // In revision 0x10 the release code does not end the cell: the volume code after it still
       // sets 5, and 0xD0 then closes the cell without replacing the release note.
       i.Pattern(0, {0xE0, 0xE5, 0xD0, 0xFF}, kRest, kRest);
     },
     [](const TModule& m) {
       EXPECT_EQ(m.Pattern(0)->Length, 1);
       EXPECT_EQ(CellAt(m, 0, 0, 0).Note, kReleaseNote);
       EXPECT_EQ(CellAt(m, 0, 0, 0).Volume, 5);
     }},
    {"OrnamentRepeatsTheLastEnvelopeShapeInRevision10",
     [](TGTRImage& i) {
       i.Positions({0});
       // Row 0: A sets shape 3, then B shape 5. Row 1: A's ornament code
       // repeats 5; C, with no envelope of its own, switches it off; row 2:
       // A's flag was kept, so shape 5 again.
       i.Pattern(0, {0xC3, 0x20, 0x05, 0x72, 0x07, 0x73, 0x08, 0xFF}, {0xC5, 0x30, 0x06, 0xBF, 0xD0},
                 {0xD0, 0x72, 0x09, 0xBF, 0xD0});
     },
     [](const TModule& m) {
       EXPECT_EQ(CellAt(m, 0, 0, 0).Envelope, 3);
       EXPECT_EQ(m.Pattern(0)->Rows[0].Envelope, 0x30);   // the last channel's period
       EXPECT_EQ(CellAt(m, 0, 1, 0).Envelope, 5);
       EXPECT_EQ(CellAt(m, 0, 1, 0).Ornament, 2);
       EXPECT_EQ(CellAt(m, 0, 1, 2).Envelope, 15);
       EXPECT_EQ(CellAt(m, 0, 2, 0).Envelope, 5);
     }},
    {"OrnamentZeroMakesNoOrnament",
     [](TGTRImage& i) {
       i.Positions({0});
       i.Pattern(0, {0x70, 0x05, 0xFF}, kRest, kRest);
       // Ornament 0 has data and code 0x70 names it, yet no slot of the module is filled.
       i.Ornament(0, {0, 2, 5, 5});
     },
     [](const TModule& m) {
       for (int o = 0; o < kOrnamentSlots; ++o) EXPECT_EQ(m.Ornament(o), nullptr) << o;
     }},
    {"SampleSixteenFromOrnamentZerosPointer",
     [](TGTRImage& i) {
       i.Positions({0});
       i.Pattern(0, {0x6F, 0x05, 0xFF}, kRest, kRest);
       // Sample 16 takes its data through the pointer stored at kOrnamentsAt; the tick written
       // there comes back as volume 12 and tone shift 0x1234 from the bytes 0x34, 0x12, low byte
       // first.
       i.B.Pointer(TGTRImage::kOrnamentsAt, GTRSample(0, 1, {12, 0, 0x34, 0x12}));
     },
     [](const TModule& m) {
       const TSample& s = *m.Sample(16);
       EXPECT_EQ(s.Ticks[0].Volume, 12);
       EXPECT_EQ(s.Ticks[0].ToneShift, 0x1234);
     }},
};

TEST(GTRReader, GoldenCases) { ExpectGoldenCases(kGoldenCases, LoadGTR); }

TEST(GTRReader, OtherRevisionSwitchesTheEnvelopeOffAtEveryOrnamentCode) {
  // Row 0 sets envelope shape 3 with period 0x20; in this revision the ornament code on row 1
  // turns the envelope off (15) rather than repeating shape 3.
  const TImported r = ImportGTR(OnePattern({0xC3, 0x20, 0x05, 0x72, 0x07, 0xFF}, kRest, kRest, kOtherRevision));
  ASSERT_TRUE(r.Converted);
  EXPECT_EQ(CellAt(*r.Module, 0, 1, 0).Envelope, 15);
}

TEST(GTRReader, SampleLengthFieldBelowFourPlaysOneSilentTick) {
  TGTRImage image = OnePattern({0x60, 0x05, 0x61, 0x06, 0xFF});
  // Both length bytes, 0x03 and 0x00, are below four, so the loop byte 0x08 of sample 1 is dropped
  // as well and each sample keeps one silent tick.
  image.Sample(1, {0x08, 0x03, 15, 0, 0, 0});
  image.Sample(2, {0x00, 0x00, 15, 0, 0, 0});
  const TImported r = ImportGTR(image);
  ASSERT_TRUE(r.Converted);
  for (int n = 1; n <= 2; ++n) {
    const TSample& s = *r.Module->Sample(n);
    EXPECT_EQ(s.Length, 1) << n;
    EXPECT_EQ(s.Loop, 0) << n;
    EXPECT_EQ(s.Ticks[0], EmptySampleTick) << n;
  }
}

TEST(GTRReader, PatternsAbove31TakeTheirStreamsFromThePositionArea) {
  // Pattern 32's entry is the six bytes from 293: position count 1, loop
  // 0x10, position byte 192, then three bytes that end the two last words.
  TGTRImage image;
  image.Positions({32});
  image.Loop(0x10);
  // Read as little-endian words, the six bytes give 0x1001 from count 1 and loop 0x10, 0x11C0 from
  // 192 and 0x11, and 0x1200 from 0x00 and 0x12, the stream addresses of channels A, B and C
  // filled in below.
  image.B.Bytes(TGTRImage::kPositionsAt + 1, {0x11, 0x00, 0x12});
  image.B.Bytes(0x1001, {0x05, 0xFF});
  image.B.Bytes(0x11C0, {0x06, 0xBF, 0xD0});
  image.B.Bytes(0x1200, {0x07, 0xBF, 0xD0});
  const TImported r = ImportGTR(image);
  ASSERT_TRUE(r.Converted);
  const TModule& m = *r.Module;
  ASSERT_EQ(m.Positions.Length, 1);
  EXPECT_EQ(m.Positions.Value[0], 32);
  EXPECT_EQ(m.Pattern(32)->Length, 1);
  EXPECT_EQ(CellAt(m, 32, 0, 0).Note, 5);
  EXPECT_EQ(CellAt(m, 32, 0, 1).Note, 6);
  EXPECT_EQ(CellAt(m, 32, 0, 2).Note, 7);
}

TEST(GTRReader, LoopPastTheLastPositionIsBroughtInside) {
  TGTRImage image = OnePattern({0x60, 0x18, 0xFF});
  image.Positions({0, 0, 0, 0});
  // Loop 4 names a fifth position that does not exist; the reader moves it to 3, the last of the
  // four, and the module must then still play and round-trip.
  image.Loop(4);
  image.Sample(1, GTRSample(0, 1, GTRTick(15, 0, 0, true, false, false)));
  const TImported r = ImportGTR(image);
  ASSERT_TRUE(r.Converted);
  EXPECT_EQ(r.Module->Positions.Loop, 3);
  ExpectPlaysAndRoundTrips(*r.Module, "loop past the end");
}

TEST(GTRReader, CellThatNeverEndsIsRefused) {
  const TSpeccyModule image = GTREndlessCellImage();
  // The reader must give up on this image rather than keep reading a cell that has no end.
  EXPECT_FALSE(Import(LoadGTR, image).Converted);
}

// Two patterns, samples with loops and noise, ornaments and cells mixing sample, volume, envelope,
// release, empty-row and ignored codes, all checked by playing the module and round-tripping it.
TEST(GTRReader, FixtureWithEveryKindOfCodePlaysAndRoundTrips) {
  TGTRImage image(0x10, 4);
  image.Positions({0, 1, 0});
  image.Loop(1);
  image.Sample(1, GTRSample(1, 4,
                            Concat({GTRTick(15, 0, 0, true, false, false), GTRTick(13, 3, 0, true, false, false),
                                    GTRTick(11, -3, 2, true, true, false), GTRTick(9, 0, -1, true, true, false)})));
  image.Sample(2, GTRSample(0, 2,
                            Concat({GTRTick(14, 0, 0, true, true, true), GTRTick(8, 5, 1, false, true, true)})));
  image.Ornament(1, {0, 3, 0, 4, 7});
  image.Ornament(2, {1, 2, 0, 12});
  image.Pattern(0,
                {0x60, 0xEF, 0x71, 0x30, 0xE0, 0xD0, 0x81, 0x32, 0xC2, 0x40, 0x34, 0x72, 0x35, 0xF3, 0x70, 0x37,
                 0xFF},
                {0x61, 0xEC, 0x72, 0x83, 0x24, 0xC8, 0x10, 0xE0, 0x81, 0xD0, 0x70, 0xD0},
                {0x60, 0xE8, 0xBF, 0x3C, kRest[0], kRest[1]});
  image.Pattern(1, {0x61, 0xEE, 0x32, 0x82, 0x34, 0xFF}, {0x60, 0xE9, 0x26, 0xBF, 0xD0}, kRest);
  const TImported r = ImportGTR(image);
  ASSERT_TRUE(r.Converted);
  ExpectPlaysAndRoundTrips(*r.Module, "GTR fixture");
}

// Every GTR file under the test data folder must import.
TEST(GTRReader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/gtr", GTRFile); }

}  // namespace
