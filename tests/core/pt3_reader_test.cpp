/*
 * Tests that check how LoadPT3 turns a PT3 image into one module, or two when the image holds a
 * two-chip song. Most tests build an image with TPT3Builder, load it through Load or LoadChannelA,
 * and check header fields, samples, ornaments, positions or decoded pattern cells. Each TLoaded
 * starts with a fresh first module and an empty second pointer, and LoadPT3 fills the second only
 * for two-chip images. Further tests feed hand-made images whose channel streams never end, or run
 * round the image, and expect the load to fail. The last test loads every file under modules/pt3
 * and checks the shape of each result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/pt3_reader.h"
#include "support/pt3_image_builder.h"
#include "support/testdata.h"

namespace {

// One load's result: the module for the first chip, the optional second chip's module, and
// LoadPT3's success flag.
struct TLoaded {
  ModulePtr First = NewModule();
  // Stays null unless LoadPT3 finds a two-chip song, as TwoChipsFromVersionSeven and
  // VersionSixNeverImportsASecondChip expect.
  ModulePtr Second;
  bool Ok = false;
};

TLoaded Load(const TPT3Builder& b) {
  TLoaded r;
  // The builder's Length() bounds the read, so bytes past it in the fixed-size image are not part
  // of the file.
  r.Ok = LoadPT3(b.Image, b.Length(), *r.First, r.Second);
  return r;
}

// A one-position module whose pattern 0 has `a` in channel A.
TLoaded LoadChannelA(const Bytes& a) {
  TPT3Builder b;
  b.SetPositions({0});
  b.SetPattern(0, a);
  return Load(b);
}

const TChannelLine& CellA(const TLoaded& r, int row) {
  // Channel 0 is channel A; this assumes pattern 0 was decoded, which LoadChannelA ensures by
  // naming it in the only position.
  return r.First->Pattern(0)->Rows[row].Channel[0];
}

// An image of volume codes (0xC1) but for one position naming pattern 0,
// whose three channel streams start at 0x1000.
TSpeccyModule VolumeCodesImage() {
  TSpeccyModule image;
  // Every byte is the same volume code, so no stream ever finds a note, release or row end unless
  // a test writes one in.
  image.Bytes.fill(0xC1);
  image.SetWord(pt3::kPatternTable, 0x0300);
  image.SetByte(pt3::kPositionList, 0);
  image.SetByte(pt3::kPositionList + 1, pt3::kPositionEnd);
  // All three channel pointers of pattern 0 share one stream at 0x1000.
  for (uint32_t ch = 0; ch < 3; ++ch) image.SetWord(0x0300 + 2 * ch, 0x1000);
  return image;
}

}  // namespace

struct HeaderCase {
  std::string header;
  int32_t level;
  bool own;
};

class PT3Header : public ::testing::TestWithParam<HeaderCase> {};

// The header text is written at offset 0, where the reader picks the features level from the
// version and sets OwnHeader for any text that is not the ProTracker one.
TEST_P(PT3Header, FeaturesLevelAndOwnHeader) {
  TPT3Builder b;
  b.PutText(0, GetParam().header);
  TLoaded r = Load(b);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.First->FeaturesLevel, GetParam().level);
  EXPECT_EQ(r.First->OwnHeader, GetParam().own);
}

// Versions below 3.6 give level 0, 3.6 and 3.x give 1, and 3.7 and later give 2; the second known
// header gives level 1 and an unknown one gives 0, and both count as an own header.
INSTANTIATE_TEST_SUITE_P(
    Versions, PT3Header,
    ::testing::Values(HeaderCase{"ProTracker 3.4 compilation of ", 0, false},
                      HeaderCase{"ProTracker 3.0 compilation of ", 0, false},
                      HeaderCase{"ProTracker 3.6 compilation of ", 1, false},
                      HeaderCase{"ProTracker 3.7 compilation of ", 2, false},
                      HeaderCase{"ProTracker 3.9 compilation of ", 2, false},
                      HeaderCase{"ProTracker 3.x compilation of ", 1, false},
                      HeaderCase{"Zalbon Tracker II 1.0 module: ", 1, true},
                      // A header that is neither of the two known ones.
                      HeaderCase{"Tidepool Tracker 1.20 module: ", 0, true}));

TEST(PT3Reader, NoteTableOutsideFourReadsAsOne) {
  // Only values 0 to 3 are kept; 7 and 255 both read as 1.
  for (auto [stored, expected] : {std::pair{7, 1}, {3, 3}, {0, 0}, {255, 1}}) {
    TPT3Builder b;
    b.Image.SetByte(pt3::kNoteTable, static_cast<uint8_t>(stored));
    EXPECT_EQ(Load(b).First->NoteTable, expected) << stored;
  }
}

TEST(PT3Reader, TitleAndAuthorLoseTrailingBlanksAndControlBytes) {
  TPT3Builder b;
  b.PutText(pt3::kTitle, "Song");
  // Leading and inner blanks stay, while the trailing tab and control byte go with the trailing
  // blanks, leaving " A  B".
  b.PutText(pt3::kAuthor, " A  B\t\x01");
  TLoaded r = Load(b);
  EXPECT_EQ(r.First->Title, "Song");
  EXPECT_EQ(r.First->Author, " A  B");
}

TEST(PT3Reader, DelayAndLoop) {
  TPT3Builder b;
  b.Image.SetByte(pt3::kInitialDelay, 6);
  b.Image.SetByte(pt3::kLoopPosition, 1);
  // Three positions all naming pattern 0 give a length of 3, and the stored loop of 1 is kept as
  // it is.
  b.SetPositions({0, 0, 0});
  b.SetPattern(0, {0xD0, 0x00});
  TLoaded r = Load(b);
  EXPECT_EQ(r.First->InitialDelay, 6);
  EXPECT_EQ(r.First->Positions.Loop, 1);
  EXPECT_EQ(r.First->Positions.Length, 3);
}

TEST(PT3Reader, SamplesAndOrnaments) {
  TPT3Builder b;
  // Tick 0: envelope off, shift -1 (31), slide up; volume 12, tone off,
  // noise/envelope accumulate, tone accumulate, noise off; tone shift -5.
  // Tick 1: envelope on, shift 15, no slide; volume 3, tone and noise on.
  b.SetSample(3, {1, 2, 0x01 | (31 << 1) | 0xC0, 0xFC, 0xFB, 0xFF, 15 << 1, 0x03, 0x10, 0x00});
  b.SetOrnament(2, {0, 3, 0, 12, 0xF4});
  b.SetOrnament(0, {0, 1, 5});   // ornament 0 is never read
  TLoaded r = Load(b);
  ASSERT_TRUE(r.Ok);
  // Sample slots that the builder left empty load as null, so only slot 3 holds a sample.
  for (int i = 1; i <= kSampleSlots; ++i) {
    if (i != 3) {
      EXPECT_EQ(r.First->Sample(i), nullptr) << i;
    }
  }
  PSample s = r.First->Sample(3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Loop, 1);
  EXPECT_EQ(s->Length, 2);
  EXPECT_TRUE(s->Enabled);
  const TSampleTick& t0 = s->Ticks[0];
  EXPECT_FALSE(t0.EnvelopeOn);
  EXPECT_EQ(t0.NoiseEnvelopeShift, -1);
  EXPECT_TRUE(t0.VolumeSlide);
  EXPECT_TRUE(t0.VolumeSlideUp);
  EXPECT_EQ(t0.Volume, 12);
  EXPECT_FALSE(t0.ToneOn);
  EXPECT_TRUE(t0.NoiseEnvelopeAccumulate);
  EXPECT_TRUE(t0.ToneAccumulate);
  EXPECT_FALSE(t0.NoiseOn);
  EXPECT_EQ(t0.ToneShift, -5);
  const TSampleTick& t1 = s->Ticks[1];
  EXPECT_TRUE(t1.EnvelopeOn);
  EXPECT_EQ(t1.NoiseEnvelopeShift, 15);
  EXPECT_FALSE(t1.VolumeSlide);
  EXPECT_EQ(t1.Volume, 3);
  EXPECT_TRUE(t1.ToneOn);
  EXPECT_TRUE(t1.NoiseOn);
  EXPECT_EQ(t1.ToneShift, 0x10);

  // Even with data written in slot 0, the ornament stays null, because the reader never reads that
  // slot.
  EXPECT_EQ(r.First->Ornament(0), nullptr);
  POrnament o = r.First->Ornament(2);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Length, 3);
  EXPECT_EQ(o->Steps[1], 12);
  // The stored byte 0xF4 reads as the signed step -12, next to the positive step 12.
  EXPECT_EQ(o->Steps[2], -12);
}

TEST(PT3Reader, SampleLongerThanSixtyFourIsCut) {
  TPT3Builder b;
  // A stored loop of 70 and a length of 200, followed by 200 four-byte ticks whose volume byte
  // runs t & 15.
  Bytes body = {70, 200};
  for (int t = 0; t < 200; ++t) body.insert(body.end(), {0, static_cast<uint8_t>(t & 15), 0, 0});
  b.SetSample(1, body);
  TLoaded r = Load(b);
  PSample s = r.First->Sample(1);
  ASSERT_NE(s, nullptr);
  // The length is cut to 64, and the loop of 70 no longer fits, so it becomes the last tick, 63.
  EXPECT_EQ(s->Length, 64);
  EXPECT_EQ(s->Loop, 63);
  EXPECT_EQ(s->Ticks[63].Volume, 63 & 15);
}

TEST(PT3Reader, SampleBodyPastTheImageEndWrapsToItsStart) {
  TPT3Builder b;
  // Points sample 1's entry at the last two bytes, so only its loop and length fit before the end
  // of the image.
  b.Image.SetWord(pt3::kSampleTable + 2, 0xFFFE);
  b.Image.SetByte(0xFFFE, 0);       // loop
  b.Image.SetByte(0xFFFF, 1);       // length
  TLoaded r = Load(b);
  // The tick comes from bytes 0..3: "Pr", volume 'r' & 15, tone shift "oT".
  PSample s = r.First->Sample(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Ticks[0].Volume, 'r' & 15);
  // The two tone shift bytes are read low byte first, so byte 2 gives the low half and byte 3 the
  // high half.
  EXPECT_EQ(s->Ticks[0].ToneShift, 'o' | ('T' << 8));
}

TEST(PT3Reader, PositionList) {
  {
    TPT3Builder b;   // 0xFF at 201
    // The builder's default image has the end marker as its first position, so the list is empty.
    EXPECT_EQ(Load(b).First->Positions.Length, 0);
  }
  {
    TPT3Builder b;
    b.SetPattern(1, {0xD0, 0x00});
    // With no end marker among the 256 bytes, the list stops at its full length of 256.
    for (int i = 0; i < 256; ++i) b.Image.SetByte(pt3::kPositionList + i, 5);  // 5 names pattern 1
    TLoaded r = Load(b);
    EXPECT_EQ(r.First->Positions.Length, 256);
    EXPECT_EQ(r.First->Positions.Value[255], 1);
    EXPECT_NE(r.First->Pattern(1), nullptr);
    // Only patterns named by a position are decoded, so pattern 0 stays null.
    EXPECT_EQ(r.First->Pattern(0), nullptr);
  }
}

struct CommandCase {
  Bytes entry;
  TAdditionalCommand expected;
};

class PT3Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PT3Command, ParametersFollowTheEntry) {
  Bytes a = GetParam().entry;
  // A zero after the entry ends the pattern once channel A is due, so each case decodes to a
  // single row.
  a.push_back(0x00);
  TLoaded r = LoadChannelA(a);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(CellA(r, 0).Command, GetParam().expected);
}

// Each case puts one or more command codes before the note 0x50 that ends the entry, with the
// command's parameter bytes after it. For the signed steps, a negative value such as 0xFFFD gives
// the command number after the positive one, with the magnitude 3 as its parameter. The last two
// cases show that a later command code replaces an earlier one, and that codes with no parameters
// listed leave the command empty.
INSTANTIATE_TEST_SUITE_P(
    ByteCode, PT3Command,
    ::testing::Values(
        CommandCase{{0x02, 0x50, 0x01, 0x00, 0x10, 0x03, 0x00}, {3, 1, 3}},   // portamento
        CommandCase{{0x01, 0x50, 0x02, 0xFD, 0xFF}, {2, 2, 3}},                // slide, step -3
        CommandCase{{0x01, 0x50, 0x02, 0x05, 0x01}, {1, 2, 5}},                // step 0x105
        CommandCase{{0x01, 0x50, 0x00, 0x00, 0x80}, {2, 0, 0}},                // step -32768
        CommandCase{{0x05, 0x50, 0x02, 0x03}, {6, 0, 0x23}},                   // on/off
        CommandCase{{0x03, 0x50, 0x07}, {4, 0, 7}},
        CommandCase{{0x04, 0x50, 0x09}, {5, 0, 9}},
        CommandCase{{0x08, 0x50, 0x04, 0x10, 0x00}, {9, 4, 0x10}},
        CommandCase{{0x08, 0x50, 0x04, 0xF0, 0xFF}, {10, 4, 0x10}},
        CommandCase{{0x09, 0x50, 0x04}, {11, 0, 4}},
        CommandCase{{0x03, 0x09, 0x50, 0x06}, {11, 0, 6}},                     // the later one wins
        CommandCase{{0x06, 0x07, 0x0A, 0x0F, 0x50}, {0, 0, 0}}));

TEST(PT3Reader, CellFields) {
  // Row 0: sample 4, volume 9, ornament 3, envelope 2 at period 0x1234, note 12.
  // Row 1: envelope off with sample 5 (operand 10), release.
  // Row 2: 0xF2 (ornament 2, envelope off) with sample 7, note 0.
  // Row 3: 0x1E (envelope 14 with period, sample 6), row end without a note.
  TLoaded r = LoadChannelA({0xD4, 0xC9, 0x43, 0xB3, 0x12, 0x34, 0x5C,
                            0x10, 0x0A, 0xC0,
                            0xF2, 0x0E, 0x50,
                            0x1E, 0xAB, 0xCD, 0x0C, 0xD0, 0x00});
  ASSERT_TRUE(r.Ok);
  const TPattern& p = *r.First->Pattern(0);
  // The row-end byte 0x0C closes row 3, so the pattern holds four rows before the closing zero.
  EXPECT_EQ(p.Length, 4);
  const TChannelLine& c0 = p.Rows[0].Channel[0];
  EXPECT_EQ(c0.Note, 12);
  EXPECT_EQ(c0.Sample, 4);
  EXPECT_EQ(c0.Volume, 9);
  EXPECT_EQ(c0.Ornament, 3);
  EXPECT_EQ(c0.Envelope, 2);
  EXPECT_EQ(p.Rows[0].Envelope, 0x1234);
  const TChannelLine& c1 = p.Rows[1].Channel[0];
  EXPECT_EQ(c1.Note, kReleaseNote);
  EXPECT_EQ(c1.Envelope, 15);
  // Row 1 sets no ornament, so the one chosen in row 0 is still in force.
  EXPECT_EQ(c1.Ornament, 3);    // the current ornament carries on
  EXPECT_EQ(c1.Sample, 5);
  const TChannelLine& c2 = p.Rows[2].Channel[0];
  EXPECT_EQ(c2.Note, 0);
  EXPECT_EQ(c2.Envelope, 15);
  EXPECT_EQ(c2.Ornament, 2);
  EXPECT_EQ(c2.Sample, 7);
  const TChannelLine& c3 = p.Rows[3].Channel[0];
  // Row 3 ends without a note byte, so its cell holds kNoNote while its envelope and sample fields
  // are still set.
  EXPECT_EQ(c3.Note, kNoNote);
  EXPECT_EQ(c3.Envelope, 14);
  EXPECT_EQ(c3.Ornament, 2);
  EXPECT_EQ(c3.Sample, 6);
  EXPECT_EQ(p.Rows[3].Envelope, 0xABCD);
}

TEST(PT3Reader, OrnamentZeroTurnsTheEnvelopeOffOnlyWhenUnset) {
  // The first 0x40 comes before any envelope code, and the second comes after envelope 2 was set
  // in the row before it; only the first turns the envelope off (15).
  TLoaded r = LoadChannelA({0x40, 0x50, 0xB3, 0x00, 0x10, 0x40, 0x50, 0x00});
  EXPECT_EQ(CellA(r, 0).Envelope, 15);
  EXPECT_EQ(CellA(r, 0).Ornament, 0);
  EXPECT_EQ(CellA(r, 1).Envelope, 2);
  EXPECT_EQ(CellA(r, 1).Ornament, 0);
}

TEST(PT3Reader, RowsPerEntryZeroCoversTheWholePattern) {
  // A rows-per-entry value of 0 makes the single note entry fill 256 rows, leaving rows 1 to 255
  // without a note.
  TLoaded r = LoadChannelA({0xB1, 0x00, 0x50, 0x00});
  const TPattern& p = *r.First->Pattern(0);
  EXPECT_EQ(p.Length, 256);
  EXPECT_EQ(p.Rows[0].Channel[0].Note, 0);
  for (int row = 1; row < 256; ++row) EXPECT_EQ(p.Rows[row].Channel[0].Note, kNoNote) << row;
}

TEST(PT3Reader, RowsPerEntrySkipsRows) {
  // With 3 rows per entry, each note takes one row followed by two empty ones, so two notes give a
  // length of 6.
  TLoaded r = LoadChannelA({0xB1, 0x03, 0x50, 0x51, 0x00});
  const TPattern& p = *r.First->Pattern(0);
  EXPECT_EQ(p.Length, 6);
  EXPECT_EQ(p.Rows[0].Channel[0].Note, 0);
  EXPECT_EQ(p.Rows[3].Channel[0].Note, 1);
  EXPECT_EQ(p.Rows[1].Channel[0].Note, kNoNote);
}

TEST(PT3Reader, ZeroEndsThePatternOnlyWhenChannelAIsDue) {
  TPT3Builder b;
  b.SetPositions({0});
  // A: a zero inside the first entry is skipped; B and C hold zeros too.
  b.SetPattern(0, {0xC5, 0x00, 0x50, 0x51, 0x00}, {0x00, 0x52, 0x00, 0x53, 0x00, 0x54}, {0x00, 0xD0, 0xD0});
  TLoaded r = Load(b);
  const TPattern& p = *r.First->Pattern(0);
  // The pattern ends at channel A's closing zero after two rows, and channel B's notes 2 and 3
  // fill those same rows.
  EXPECT_EQ(p.Length, 2);
  EXPECT_EQ(p.Rows[0].Channel[0].Note, 0);
  EXPECT_EQ(p.Rows[1].Channel[0].Note, 1);
  EXPECT_EQ(p.Rows[0].Channel[1].Note, 2);
  EXPECT_EQ(p.Rows[1].Channel[1].Note, 3);
}

TEST(PT3Reader, PatternOfNoRows) {
  // A stream that starts with the end byte still creates pattern 0, with a length of zero.
  TLoaded r = LoadChannelA({0x00});
  EXPECT_EQ(r.First->Pattern(0)->Length, 0);
}

TEST(PT3Reader, NoiseHoldsFromItsRowOn) {
  TLoaded r = LoadChannelA({0xD0, 0xD0, 0xD0, 0x25, 0xD0, 0xD0, 0x3F, 0xD0, 0x00});
  const TPattern& p = *r.First->Pattern(0);
  // Noise set in row 3 holds into row 4 until row 5 sets a new value; earlier rows read 0.
  const int expected[] = {0, 0, 0, 5, 5, 31};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(p.Rows[row].Noise, expected[row]) << row;
}

TEST(PT3Reader, PatternUsedTwiceIsDecodedOnce) {
  TPT3Builder b;
  b.SetPositions({1, 1});
  b.SetPattern(1, {0x50, 0x00});
  TLoaded r = Load(b);
  EXPECT_EQ(r.First->Positions.Length, 2);
  // Two positions naming pattern 1 still give one pattern of one row, not two rows appended.
  EXPECT_EQ(r.First->Pattern(1)->Length, 1);
}

TEST(PT3Reader, StreamWithoutAnEntryEndFails) {
  // No byte of the image ends an entry (no note, release or row end): the
  // stream of channel A would be read round the image for ever.
  TSpeccyModule image = VolumeCodesImage();
  ModulePtr m = NewModule();
  ModulePtr m2;
  // The load fails, but it leaves the position and an empty pattern 0 behind in m.
  EXPECT_FALSE(LoadPT3(image, 0x2000, *m, m2));
  ASSERT_NE(m->Pattern(0), nullptr);   // the position still names a pattern
  EXPECT_EQ(m->Positions.Length, 1);
  EXPECT_EQ(m->Pattern(0)->Length, 0);
}

TEST(PT3Reader, StreamThatLapsTheImageFails) {
  // Every entry ends within 16 KB, but the stream runs round the image
  // entry after entry: one pattern of such channels would take minutes of
  // reading over 85 patterns. One budget covers a channel's whole pattern.
  TSpeccyModule image = VolumeCodesImage();
  // A note every 16 KB ends each entry, but the stream still laps the image, so only the budget
  // for the whole pattern can stop it.
  for (uint32_t at : {0x4000u, 0x8000u, 0xC000u, 0xF000u}) image.SetByte(at, 0x50);   // a note
  ModulePtr m = NewModule();
  ModulePtr m2;
  EXPECT_FALSE(LoadPT3(image, 0xFFFF, *m, m2));
}

TEST(PT3Reader, SecondChipStreamWithoutAnEntryEndFails) {
  TSpeccyModule image;
  image.Bytes.fill(0xC1);
  image.SetByte(pt3::kVersionDigit, '7');
  image.SetByte(pt3::kTwoChipMarker, 2);   // chip 2 plays file pattern 1 first
  image.SetWord(pt3::kPatternTable, 0x0300);
  image.SetByte(pt3::kPositionList, 0);
  image.SetByte(pt3::kPositionList + 1, pt3::kPositionEnd);
  // Six pattern table words, three per chip, all point at the same endless stream.
  for (uint32_t w = 0; w < 6; ++w) image.SetWord(0x0300 + 2 * w, 0x1000);
  ModulePtr m = NewModule();
  ModulePtr m2;
  EXPECT_FALSE(LoadPT3(image, 0x2000, *m, m2));
  // When the second chip's stream fails, m2 still exists, and both modules have positions of the
  // same length, each naming a pattern that exists.
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m->Positions.Length, m2->Positions.Length);
  for (int32_t i = 0; i < m->Positions.Length; ++i) {
    EXPECT_NE(m->Pattern(m->Positions.Value[i]), nullptr);
    EXPECT_NE(m2->Pattern(m2->Positions.Value[i]), nullptr);
  }
}

TEST(PT3Reader, TwoChipsFromVersionSeven) {
  {
    TPT3Builder b('7');   // byte 98 a space: one chip
    b.SetPositions({0});
    b.SetPattern(0, {0x50, 0x00});
    TLoaded r = Load(b);
    EXPECT_EQ(r.Second, nullptr);
  }
  TPT3Builder b('8');
  b.Image.SetByte(pt3::kTwoChipMarker, 40);
  // With marker 40, position 2 maps to 40 - 2 - 1 = 37 in both modules. Chip 1's pattern 37
  // decodes file pattern 2 (note 2, one row), and chip 2's pattern 37 decodes file pattern 37
  // (notes 3 and 4, two rows).
  b.SetPositions({2});
  b.SetPattern(2, {0x52, 0x00});
  b.SetPattern(37, {0x53, 0x54, 0x00});
  b.SetSample(1, {0, 1, 0, 15, 0, 0});
  TLoaded r = Load(b);
  ASSERT_TRUE(r.Ok);
  ASSERT_NE(r.Second, nullptr);
  EXPECT_EQ(r.First->Positions.Length, 1);
  EXPECT_EQ(r.Second->Positions.Length, 1);
  EXPECT_EQ(r.First->Positions.Value[0], 37);
  EXPECT_EQ(r.Second->Positions.Value[0], 37);
  EXPECT_EQ(r.First->Pattern(37)->Rows[0].Channel[0].Note, 2);
  EXPECT_EQ(r.First->Pattern(37)->Length, 1);
  EXPECT_EQ(r.Second->Pattern(37)->Rows[0].Channel[0].Note, 3);
  EXPECT_EQ(r.Second->Pattern(37)->Length, 2);
  EXPECT_EQ(r.Second->FeaturesLevel, 2);
  ASSERT_NE(r.Second->Sample(1), nullptr);
  // The second module gets its own sample and test pattern objects, not pointers shared with the
  // first.
  EXPECT_NE(r.Second->Sample(1), r.First->Sample(1));
  EXPECT_NE(r.Second->Pattern(kTestPattern), r.First->Pattern(kTestPattern));
}

TEST(PT3Reader, TwoChipPatternOutsideTheSlotsEndsThePositionList) {
  TPT3Builder b('7');
  b.Image.SetByte(pt3::kTwoChipMarker, 100);
  b.SetPositions({50, 10, 50});   // 100 - 10 - 1 = 89 is no slot
  b.SetPattern(50, {0x50, 0x00});
  b.SetPattern(49, {0x51, 0x00});
  TLoaded r = Load(b);
  ASSERT_NE(r.Second, nullptr);
  EXPECT_EQ(r.First->Positions.Length, 1);
  EXPECT_EQ(r.Second->Positions.Length, 1);
  // Position 50 maps to 100 - 50 - 1 = 49 and loads. The next position, 10, would map to 89, which
  // has no slot, so both lists stop after one entry.
  EXPECT_EQ(r.First->Positions.Value[0], 49);
}

TEST(PT3Reader, VersionSixNeverImportsASecondChip) {
  TPT3Builder b('6');
  b.Image.SetByte(pt3::kTwoChipMarker, 48);
  b.SetPositions({30});
  b.SetPattern(30, {0x50, 0x00});
  b.SetPattern(17, {0x51, 0x00});
  TLoaded r = Load(b);
  EXPECT_EQ(r.Second, nullptr);
  // Below version 7 the marker is ignored, and the position keeps its file value, 30.
  EXPECT_EQ(r.First->Positions.Value[0], 30);
}

TEST(PT3Reader, SpeedCommandsAreMirroredBetweenChips) {
  TPT3Builder b('7');
  b.Image.SetByte(pt3::kTwoChipMarker, 2);
  b.SetPositions({0});
  // File pattern 0 (chip 1): row 0 slide in C, row 1 speed 5 in A.
  b.SetPattern(0, {0x50, 0x09, 0x50, 0x05, 0x00}, kQuietStream, {0x01, 0x50, 0x01, 0x02, 0x00});
  // File pattern 1 (chip 2): row 0 speed 4 in B, row 1 sample position in C.
  b.SetPattern(1, {0x50, 0x50, 0x00}, {0x09, 0x50, 0x04}, {0xD0, 0x03, 0xD0, 0x01});
  TLoaded r = Load(b);
  ASSERT_NE(r.Second, nullptr);
  const TPattern& chip1 = *r.First->Pattern(1);
  const TPattern& chip2 = *r.Second->Pattern(1);
  // Chip 2's speed 4, set in row 0, is copied into chip 1's row 0 channel B, while chip 1's slide
  // in channel C keeps command number 1.
  EXPECT_EQ(chip1.Rows[0].Channel[1].Command, (TAdditionalCommand{11, 0, 4}));
  EXPECT_EQ(chip1.Rows[0].Channel[2].Command.Number, 1);
  // Chip 1's speed 5 from row 1 channel A turns up in chip 2's row 1 channel B, and chip 2's own
  // command in channel C keeps number 4.
  EXPECT_EQ(chip2.Rows[1].Channel[1].Command, (TAdditionalCommand{11, 0, 5}));
  EXPECT_EQ(chip2.Rows[1].Channel[2].Command.Number, 4);
}

TEST(PT3Reader, ReadsEveryTestFile) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  int files = 0;
  for (const std::filesystem::path& file : TestDataFiles("modules/pt3")) {
    std::ifstream in(file, std::ios::binary);
    TSpeccyModule image;
    // Reads at most kImageSize bytes, and gcount gives the length passed to LoadPT3.
    in.read(reinterpret_cast<char*>(image.Bytes.data()), kImageSize);
    const auto length = static_cast<int32_t>(in.gcount());
    ModulePtr m = NewModule();
    ModulePtr m2;
    const std::string name = file.filename().string();
    ASSERT_TRUE(LoadPT3(image, length, *m, m2)) << name;
    // None of the test files holds a two-chip song or an own header, and each one must give at
    // least one position, a loop inside the list and a non-empty pattern at every position.
    EXPECT_EQ(m2, nullptr) << name;
    ASSERT_GT(m->Positions.Length, 0) << name;
    EXPECT_LT(m->Positions.Loop, m->Positions.Length) << name;
    for (int32_t i = 0; i < m->Positions.Length; ++i) {
      PPattern p = m->Pattern(m->Positions.Value[i]);
      ASSERT_NE(p, nullptr) << name;
      EXPECT_GT(p->Length, 0) << name;
    }
    EXPECT_FALSE(m->OwnHeader) << name;
    ++files;
  }
  // The count pins the number of files under modules/pt3, so adding or removing a file changes
  // this expectation.
  EXPECT_EQ(files, 24);
}
