#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/pt3_reader.h"
#include "core/pt3_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPositionsAt = 201;
constexpr uint32_t kTableWord = 103;
constexpr uint32_t kOrnamentZeroWord = 169;

struct Written {
  std::unique_ptr<TSpeccyModule> image = std::make_unique<TSpeccyModule>();
  int32_t size = -1;
  bool ok = false;
  int32_t changed = -1;   // values written as the nearest the image holds

  Bytes At(uint32_t offset, size_t count) const {
    return Bytes(image->Bytes.begin() + offset, image->Bytes.begin() + offset + count);
  }
  std::string Text(uint32_t offset, size_t count) const {
    const Bytes b = At(offset, count);
    return std::string(b.begin(), b.end());
  }
  uint16_t Word(uint32_t offset) const { return image->Word(offset); }
};

Written Write(const TModule& m) {
  Written w;
  w.ok = SavePT3(*w.image, m, w.size, w.changed);
  return w;
}

void SetPositions(TModule& m, const std::vector<int32_t>& values) {
  for (size_t i = 0; i < values.size(); ++i) m.Positions.Value[i] = values[i];
  m.Positions.Length = static_cast<int32_t>(values.size());
}

// A pattern whose channel A plays `note` with sample 1 in row 0.
std::unique_ptr<TPattern> NotePattern(int8_t note) {
  auto p = NewPattern();
  p->Rows[0].Channel[0].Note = note;
  p->Rows[0].Channel[0].Sample = 1;
  return p;
}

TEST(PT3Writer, ModuleWithoutPositions) {
  ModulePtr m = NewModule();
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.At(101, 1), Bytes{0});
  EXPECT_EQ(w.At(kPositionsAt, 1), Bytes{0xFF});
  EXPECT_EQ(w.Word(kTableWord), 202);
  EXPECT_EQ(w.Word(kOrnamentZeroWord), 202);
  EXPECT_EQ(w.At(202, 3), (Bytes{0x00, 0x01, 0x00}));
  EXPECT_EQ(w.size, 205);
}

TEST(PT3Writer, OnePositionNamingAbsentPattern) {
  ModulePtr m = NewModule();
  SetPositions(*m, {0});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.At(kPositionsAt, 2), (Bytes{0x00, 0xFF}));
  EXPECT_EQ(w.Word(kTableWord), 203);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(w.Word(203 + 2 * k), 209);
  EXPECT_EQ(w.At(209, 4), (Bytes{0xB1, 0x40, 0xD0, 0x00}));
  EXPECT_EQ(w.Word(kOrnamentZeroWord), 213);
  EXPECT_EQ(w.At(213, 3), (Bytes{0x00, 0x01, 0x00}));
  EXPECT_EQ(w.size, 216);
  for (uint32_t offset = 105; offset < kOrnamentZeroWord; ++offset) {
    EXPECT_EQ(w.At(offset, 1), Bytes{0}) << offset;   // no sample written
  }
}

TEST(PT3Writer, PatternsRenumberedInOrder) {
  ModulePtr m = NewModule();
  m->PatternSlot(2) = NotePattern(10);
  m->PatternSlot(7) = NotePattern(20);
  SetPositions(*m, {2, 7, 2});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.At(kPositionsAt, 4), (Bytes{0, 3, 0, 0xFF}));
  EXPECT_EQ(w.Word(kTableWord), 205);
  // Pattern 2's channel A stream sits behind the table; pattern 7's entry follows at 211.
  const uint16_t a2 = w.Word(205), a7 = w.Word(211);
  EXPECT_EQ(a2, 205 + 2 * 6);
  EXPECT_EQ(w.At(a2, 5), (Bytes{0xD1, 0xB1, 0x40, 0x50 + 10, 0x00}));
  EXPECT_EQ(w.At(a7, 5), (Bytes{0xD1, 0xB1, 0x40, 0x50 + 20, 0x00}));
  // Channels B and C of both patterns are the same empty stream, stored once behind A's.
  const uint16_t quiet = w.Word(207);
  EXPECT_EQ(quiet, a2 + 5);
  EXPECT_EQ(w.At(quiet, 4), (Bytes{0xB1, 0x40, 0xD0, 0x00}));
  for (uint32_t word : {209u, 213u, 215u}) EXPECT_EQ(w.Word(word), quiet) << word;
  EXPECT_EQ(a7, quiet + 4);
}

TEST(PT3Writer, EqualChannelStreamsShareOffset) {
  // Two patterns whose channel C cells are equal and hold no portamento.
  ModulePtr m = NewModule();
  for (int n : {0, 1}) {
    auto p = NewPattern();
    p->Rows[0].Channel[0].Note = static_cast<int8_t>(30 + n);
    p->Rows[3].Channel[2].Note = 40;
    p->Rows[3].Channel[2].Volume = 7;
    m->PatternSlot(n) = std::move(p);
  }
  SetPositions(*m, {0, 1});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  const uint32_t table = w.Word(kTableWord);
  EXPECT_NE(w.Word(table), w.Word(table + 6));          // channel A differs
  EXPECT_EQ(w.Word(table + 4), w.Word(table + 6 + 4));  // channel C shared
}

struct HeaderCase {
  bool ownHeader;
  int32_t level;
  const char* text;
};

class PT3WriterHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PT3WriterHeader, Text) {
  ModulePtr m = NewModule();
  m->OwnHeader = GetParam().ownHeader;
  m->FeaturesLevel = GetParam().level;
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.Text(0, 30), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PT3WriterHeader,
    ::testing::Values(HeaderCase{true, 1, "Zalbon Tracker II 1.0 module: "},
                      HeaderCase{false, 1, "ProTracker 3.6 compilation of "},
                      HeaderCase{true, 0, "ProTracker 3.5 compilation of "},
                      HeaderCase{false, 0, "ProTracker 3.5 compilation of "},
                      HeaderCase{true, 2, "ProTracker 3.7 compilation of "}));

TEST(PT3Writer, TitleAndAuthorFields) {
  ModulePtr m = NewModule();
  m->Title = "0123456789012345678901234567890123456789";  // 40 characters
  m->Author = "abc";
  m->NoteTable = 3;
  m->InitialDelay = 5;
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.Text(30, 32), m->Title.substr(0, 32));
  EXPECT_EQ(w.Text(62, 4), " by ");
  EXPECT_EQ(w.Text(66, 33), "abc" + std::string(30, ' '));  // through the two-chip marker
  EXPECT_EQ(w.At(99, 2), (Bytes{3, 5}));
  EXPECT_EQ(w.changed, 1);   // the title lost 8 bytes
}

// A longer author keeps its first 32 bytes and leaves the two-chip marker
// a space: a version 3.7 image with such an author still reads as one
// module for one chip.
TEST(PT3Writer, LongAuthorLeavesTwoChipMarkerASpace) {
  ModulePtr m = NewModule();
  m->FeaturesLevel = 2;
  m->Author = std::string(32, 'a') + "XYZ";
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.Text(66, 33), std::string(32, 'a') + " ");
  EXPECT_EQ(w.changed, 1);
  ModulePtr back = NewModule();
  ModulePtr second;
  ASSERT_TRUE(LoadPT3(*w.image, w.size, *back, second));
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(back->Author, std::string(32, 'a'));
}

TEST(PT3Writer, ShortTitlePaddedWithSpaces) {
  ModulePtr m = NewModule();
  m->Title = "abc";
  const Written w = Write(*m);
  EXPECT_EQ(w.Text(30, 32), "abc" + std::string(29, ' '));
}

TEST(PT3Writer, MissingSampleWrittenSilent) {
  ModulePtr m = NewModule();
  auto p = NewPattern();
  p->Rows[0].Channel[0].Note = 36;
  p->Rows[0].Channel[0].Sample = 5;
  m->PatternSlot(0) = std::move(p);
  SetPositions(*m, {0});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  const uint16_t at = w.Word(105 + 2 * 5);
  ASSERT_NE(at, 0);
  EXPECT_EQ(w.At(at, 6), (Bytes{0x00, 0x01, 0x01, 0x90, 0x00, 0x00}));
  EXPECT_EQ(w.Word(kOrnamentZeroWord), at + 6);   // ornament 0 follows the samples
  EXPECT_EQ(w.size, at + 6 + 3);
}

TEST(PT3Writer, SampleBody) {
  ModulePtr m = NewModule();
  NewSample(2, *m);
  TSample& s = *m->Sample(2);
  s.Length = 3;
  s.Loop = 1;
  TSampleTick& t0 = s.Ticks[0];   // envelope off, shift -3, slide up
  t0.NoiseEnvelopeShift = -3;
  t0.VolumeSlide = true;
  t0.VolumeSlideUp = true;
  t0.Volume = 9;
  t0.NoiseOn = true;
  t0.NoiseEnvelopeAccumulate = true;
  t0.ToneAccumulate = true;
  t0.ToneShift = -2;
  TSampleTick& t1 = s.Ticks[1];   // envelope on, slide direction without a slide
  t1.EnvelopeOn = true;
  t1.VolumeSlideUp = true;
  t1.NoiseEnvelopeShift = 15;
  t1.ToneOn = true;
  t1.Volume = 15;
  t1.ToneShift = 0x1234;
  auto p = NewPattern();
  p->Rows[0].Channel[1].Note = 1;
  p->Rows[0].Channel[1].Sample = 2;
  m->PatternSlot(0) = std::move(p);
  SetPositions(*m, {0});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  const uint16_t at = w.Word(105 + 2 * 2);
  EXPECT_EQ(w.At(at, 2 + 12), (Bytes{1, 3,
                                     0xFB, 0x79, 0xFE, 0xFF,
                                     0x1E, 0x8F, 0x34, 0x12,
                                     0x01, 0x90, 0x00, 0x00}));
  EXPECT_EQ(w.changed, 0);
}

// The five shift bits of a tick: an envelope shift takes the nearest value
// they hold, and counts; a noise shift keeps its low five bits, which is all
// the five-bit noise period hears, and does not count.
struct ShiftCase {
  int8_t shift;
  bool noise;
  uint8_t bits;      // bits 1..5 of tick byte 0, as a five-bit number
  int32_t changed;
};

class PT3WriterTickShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(PT3WriterTickShift, Bits) {
  const ShiftCase c = GetParam();
  ModulePtr m = NewModule();
  NewSample(1, *m);
  m->Sample(1)->Ticks[0].NoiseEnvelopeShift = c.shift;
  m->Sample(1)->Ticks[0].NoiseOn = c.noise;
  m->PatternSlot(0) = NotePattern(1);
  SetPositions(*m, {0});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ((w.At(w.Word(105 + 2) + 2, 1)[0] >> 1) & 31, c.bits);
  EXPECT_EQ(w.changed, c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, PT3WriterTickShift,
    ::testing::Values(ShiftCase{15, false, 15, 0}, ShiftCase{-16, false, 16, 0},
                      ShiftCase{16, false, 15, 1}, ShiftCase{47, false, 15, 1},
                      ShiftCase{-17, false, 16, 1}, ShiftCase{-128, false, 16, 1},
                      ShiftCase{47, true, 15, 0}, ShiftCase{16, true, 16, 0},
                      ShiftCase{-17, true, 15, 0}));

// Sample 1, which the player's channel reset chooses, is written when a
// channel, in play order, reaches a note before any of its cells names a
// sample; otherwise the image stays as it was.
struct ResetSampleCase {
  const char* name;
  std::vector<int32_t> positions;
  bool releaseFirst;   // channel C's first cell in pattern 1 is a release without a sample
  bool sampleOne;      // the module has sample 1
  bool written;
};

class PT3WriterResetSample : public ::testing::TestWithParam<ResetSampleCase> {};

TEST_P(PT3WriterResetSample, WrittenWhenItPlays) {
  const ResetSampleCase c = GetParam();
  ModulePtr m = NewModule();
  if (c.sampleOne) {
    NewSample(1, *m);
    m->Sample(1)->Ticks[0].ToneOn = true;
    m->Sample(1)->Ticks[0].Volume = 9;
  }
  NewSample(2, *m);
  auto named = NewPattern();   // channel C names sample 2 with its note
  named->Rows[0].Channel[2].Note = 36;
  named->Rows[0].Channel[2].Sample = 2;
  auto bare = NewPattern();    // channel C plays a note that names no sample
  if (c.releaseFirst) bare->Rows[0].Channel[2].Note = kReleaseNote;
  bare->Rows[9].Channel[2].Note = 40;
  bare->Rows[9].Channel[2].Sample = 0;
  m->PatternSlot(0) = std::move(named);
  m->PatternSlot(1) = std::move(bare);
  SetPositions(*m, c.positions);
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  const uint16_t at = w.Word(105 + 2);
  EXPECT_EQ(at != 0, c.written);
  if (c.written) {
    EXPECT_EQ(w.At(at, 6), (Bytes{0, 1, 0x01, 0x89, 0, 0}));   // the module's own sample 1
  }
  EXPECT_EQ(w.changed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PT3WriterResetSample,
    ::testing::Values(ResetSampleCase{"NamedFirst", {0, 1}, false, true, false},
                      ResetSampleCase{"BareFirst", {1, 0}, false, true, true},
                      ResetSampleCase{"ReleaseThenBare", {1, 0}, true, true, true},
                      ResetSampleCase{"NoSampleOne", {1, 0}, false, false, false}),
    [](const ::testing::TestParamInfo<ResetSampleCase>& c) { return std::string(c.param.name); });

TEST(PT3Writer, OrnamentBodiesAndZero) {
  ModulePtr m = NewModule();
  m->OrnamentSlot(0) = std::make_unique<TOrnament>();
  m->Ornament(0)->Length = 2;
  m->Ornament(0)->Steps[0] = 7;                 // ornament 0 is written as one zero step
  m->OrnamentSlot(3) = std::make_unique<TOrnament>();
  POrnament o = m->Ornament(3);
  o->Length = 3;
  o->Loop = 2;
  o->Steps[0] = 12;
  o->Steps[1] = -12;
  o->Steps[2] = 0;
  m->OrnamentSlot(4) = std::make_unique<TOrnament>();   // present but not used: not written
  auto p = NewPattern();
  p->Rows[0].Channel[0].Ornament = 3;
  p->Rows[1].Channel[0].Ornament = 6;           // used but absent
  m->PatternSlot(0) = std::move(p);
  SetPositions(*m, {0});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  const uint16_t zero = w.Word(kOrnamentZeroWord);
  EXPECT_EQ(w.At(zero, 3), (Bytes{0x00, 0x01, 0x00}));
  EXPECT_EQ(w.Word(169 + 2 * 3), zero + 3);
  EXPECT_EQ(w.At(zero + 3, 5), (Bytes{2, 3, 12, 0xF4, 0}));
  EXPECT_EQ(w.Word(169 + 2 * 4), 0);
  EXPECT_EQ(w.Word(169 + 2 * 6), zero + 8);
  EXPECT_EQ(w.At(zero + 8, 3), (Bytes{0x00, 0x01, 0x00}));
  EXPECT_EQ(w.size, zero + 11);
  EXPECT_EQ(w.changed, 1);   // ornament 0 moved the note by 7
}

// Ornament 0 is written as one zero step: a change only when it moved a note.
TEST(PT3Writer, OrnamentZeroWithoutStepsIsNoChange) {
  ModulePtr m = NewModule();
  m->OrnamentSlot(0) = std::make_unique<TOrnament>();
  m->Ornament(0)->Length = 3;
  m->Ornament(0)->Steps[3] = 5;   // past its length: never played
  EXPECT_EQ(Write(*m).changed, 0);
}

TEST(PT3Writer, TwoHundredFiftySixPositionsWrittenInFull) {
  ModulePtr m = NewModule();
  m->PatternSlot(0) = NotePattern(1);
  m->PatternSlot(1) = NotePattern(2);
  std::vector<int32_t> values(256);
  for (int i = 0; i < 256; ++i) values[i] = i % 2;
  SetPositions(*m, values);
  m->Positions.Loop = 255;
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.At(101, 2), (Bytes{255, 255}));   // the count byte says 255 of 256
  EXPECT_EQ(w.changed, 1);
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(w.At(kPositionsAt + i, 1), Bytes{uint8_t(i % 2 * 3)});
  EXPECT_EQ(w.At(kPositionsAt + 256, 1), Bytes{0xFF});
  EXPECT_EQ(w.Word(kTableWord), 202 + 256);
  EXPECT_EQ(w.Word(202 + 256), 202 + 256 + 12);   // pattern 0, channel A, behind two entries
}

TEST(PT3Writer, PositionOutsidePatternSlotsWrittenAsAbsentPattern) {
  ModulePtr m = NewModule();
  m->PatternSlot(84) = NotePattern(5);
  SetPositions(*m, {84, 300, -1});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.At(kPositionsAt, 4), (Bytes{0, 3, 3, 0xFF}));
  const uint32_t table = w.Word(kTableWord);
  const uint16_t absent = w.Word(table + 6);
  EXPECT_EQ(w.At(absent, 4), (Bytes{0xB1, 0x40, 0xD0, 0x00}));
  EXPECT_EQ(w.Word(table + 8), absent);
  EXPECT_EQ(w.Word(table + 10), absent);
}

TEST(PT3Writer, CellNumbersOutsideTablesMarkNothing) {
  // Not expected from a normalised module; the writer's own tables stay whole.
  ModulePtr m = NewModule();
  auto p = NewPattern();
  TChannelLine& c = p->Rows[0].Channel[0];
  c.Note = 36;
  c.Sample = 40;
  c.Ornament = 20;
  c.Envelope = 3;
  m->PatternSlot(0) = std::move(p);
  SetPositions(*m, {0});
  const Written w = Write(*m);
  ASSERT_TRUE(w.ok);
  for (uint32_t word = 105; word < kOrnamentZeroWord; word += 2) EXPECT_EQ(w.Word(word), 0) << word;
  for (uint32_t word = kOrnamentZeroWord + 2; word < kPositionsAt; word += 2) {
    EXPECT_EQ(w.Word(word), 0) << word;
  }
}

// 85 patterns of 256 rows whose three channels all play a different note
// sequence: 255 distinct streams of 259 bytes, more than an image holds.
// With `patterns` below 85 the module is a filler that comes close to it.
ModulePtr DenseModule(int patterns = kMaxPattern + 1) {
  ModulePtr m = NewModule();
  std::vector<int32_t> positions;
  for (int n = 0; n < patterns; ++n) {
    auto p = NewPattern();
    p->Length = 256;
    for (int r = 0; r < 256; ++r) {
      for (int k = 0; k < 3; ++k) p->Rows[r].Channel[k].Note = static_cast<int8_t>((r * (k + 1) + n) % 96);
    }
    m->PatternSlot(n) = std::move(p);
    positions.push_back(n);
  }
  SetPositions(*m, positions);
  return m;
}

TEST(PT3Writer, ImageThatDoesNotFitFailsAndKeepsSize) {
  ModulePtr m = DenseModule();
  Written w;
  w.size = 1234;
  EXPECT_FALSE(SavePT3(*w.image, *m, w.size));
  EXPECT_EQ(w.size, 1234);
}

constexpr int32_t kImageLimit = 65536;
constexpr int kFillerPatterns = 83;

// Adds a last pattern with `rows` notes in channel A (one byte each).
void SetTailPattern(TModule& m, int rows) {
  if (m.Pattern(kFillerPatterns) == nullptr) {
    EnsurePattern(kFillerPatterns, m);
    m.Positions.Value[m.Positions.Length++] = kFillerPatterns;
  }
  TPattern& tail = *m.Pattern(kFillerPatterns);
  tail.Length = rows;
  for (int r = 0; r < rows; ++r) tail.Rows[r].Channel[0].Note = 1;
}

// The last ornament may end at the last byte of the image, not one later.
TEST(PT3Writer, OrnamentEndingAtImageEnd) {
  ModulePtr m = DenseModule(kFillerPatterns);
  m->Pattern(0)->Rows[0].Channel[0].Ornament = 1;
  m->OrnamentSlot(1) = std::make_unique<TOrnament>();
  SetTailPattern(*m, 16);
  const Written base = Write(*m);
  ASSERT_TRUE(base.ok);
  const int32_t room = kImageLimit - base.size;
  ASSERT_GT(room, 0);
  ASSERT_LT(room, kOrnamentSteps);   // the filler leaves less than one ornament's room
  m->Ornament(1)->Length = 1 + room;
  const Written full = Write(*m);
  EXPECT_TRUE(full.ok);
  EXPECT_EQ(full.size, kImageLimit);
  m->Ornament(1)->Length = 2 + room;
  Written over;
  over.size = 77;
  EXPECT_FALSE(SavePT3(*over.image, *m, over.size));
  EXPECT_EQ(over.size, 77);
}

// The samples may end 3 bytes before the image end, where ornament 0 fits.
TEST(PT3Writer, SampleEndingWhereOrnamentZeroStillFits) {
  ModulePtr m = DenseModule(kFillerPatterns);
  m->Pattern(0)->Rows[0].Channel[0].Sample = 1;
  NewSample(1, *m);
  // A short last pattern (one byte per row) brings the room to whole ticks.
  SetTailPattern(*m, 16);
  Written base = Write(*m);
  for (int rows = 17; rows < 24 && (kImageLimit - base.size) % 4 != 0; ++rows) {
    SetTailPattern(*m, rows);
    base = Write(*m);
  }
  ASSERT_TRUE(base.ok);
  ASSERT_EQ((kImageLimit - base.size) % 4, 0);
  const int ticks = 1 + (kImageLimit - base.size) / 4;
  ASSERT_LE(ticks, kSampleTicks);
  m->Sample(1)->Length = static_cast<uint8_t>(ticks);
  const Written full = Write(*m);
  EXPECT_TRUE(full.ok);
  EXPECT_EQ(full.size, kImageLimit);
  m->Sample(1)->Length = static_cast<uint8_t>(ticks + 1);
  Written over;
  over.size = 77;
  EXPECT_FALSE(SavePT3(*over.image, *m, over.size));
  EXPECT_EQ(over.size, 77);
}

}  // namespace
