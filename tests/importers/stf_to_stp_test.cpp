// STF to STP: the pattern spreading, the channel streams, the ornament and
// sample records and tables, and the checks that refuse a file.
#include <gtest/gtest.h>
#include <initializer_list>

#include "importers/stf_to_stp.h"
#include "importers/stp_reader.h"
#include "support/stf_image.h"

namespace {

// Holds one conversion's result: Ok and Length as ConvertSTFToSTP left them, and the image it
// worked on, kept so that the STP bytes can be read back by offset.
struct TConverted {
  bool Ok = false;
  std::unique_ptr<TSpeccyModule> Image;
  int32_t Length = 0;

  uint8_t Byte(uint32_t at) const { return Image->Byte(at); }
  uint16_t Word(uint32_t at) const { return Image->Word(at); }
  TBytes Bytes(uint32_t at, size_t count) const {
    TBytes bytes;
    for (size_t i = 0; i < count; ++i) bytes.push_back(Image->Byte(at + static_cast<uint32_t>(i)));
    return bytes;
  }
  // Loads the converted image into a fresh module with the STP reader, and the expectation fails
  // if the reader refuses, so call it only after Ok.
  ModulePtr Read() const {
    ModulePtr m = NewModule();
    EXPECT_TRUE(LoadSTP(*Image, *m));
    return m;
  }
};

// Converts the unpacked bytes; a refusal must leave image and length alone.
TConverted Convert(const TBytes& unpacked) {
  TConverted c;
  c.Image = ImageOf(unpacked);
  const auto before = std::make_unique<TSpeccyModule>(*c.Image);
  c.Length = static_cast<int32_t>(unpacked.size());
  c.Ok = ConvertSTFToSTP(*c.Image, c.Length);
  if (!c.Ok) {
    EXPECT_EQ(c.Length, static_cast<int32_t>(unpacked.size()));
    EXPECT_TRUE(c.Image->Bytes == before->Bytes) << "a refusal changed the image";
  }
  return c;
}

TConverted Convert(const TSTFSong& song) { return Convert(BuildSTF(song)); }

// Pattern 1 of `rows` rows played once.
TSTFSong OnePattern(uint8_t rows) {
  TSTFSong song;
  song.Rows[1] = rows;
  return song;
}

// Notes as the editor stores them: letter, sharp, octave.
constexpr uint8_t kC1 = 0x31;   // note 12, STP code 0x0D
constexpr uint8_t kRelease = 0xF0;

TEST(STFToSTP, OneCellStreams) {
  struct TCase { const char* what; uint8_t b0, b1, b2; TBytes stream; };
  // Each stream lists channel A's bytes in order: sample (0x60 + n), ornament (0x70 + n) or
  // envelope (0xC0 + shape, then its parameter), volume (256 - v), the skip 0x80, the note as note
  // + 1 (0xE0 for none, 0xD0 for release), and the end 0x00. A glide is 0xF0 followed by its
  // amount, or 256 - amount for effect 2. For example, 0x4F and 0xA3 give sample 4 (0x64),
  // ornament 3 (0x73) and volume 10 (0xF6).
  const TCase cases[] = {
      {"note", kC1, 0x00, 0x00, {0x80, 0x0D, 0x00}},
      {"highest note", 0x27, 0x00, 0x00, {0x80, 0x60, 0x00}},
      {"sharp note", 0x3A, 0x00, 0x00, {0x80, 0x1A, 0x00}},
      {"A of octave 0", 0x10, 0x00, 0x00, {0x80, 0x0A, 0x00}},
      {"release 0xF0", kRelease, 0x00, 0x00, {0x80, 0xD0, 0x00}},
      {"release 0xF7", 0xF7, 0x00, 0x00, {0x80, 0xD0, 0x00}},
      {"volume without a note", 0x00, 0x00, 0x50, {0xFB, 0x80, 0xE0, 0x00}},
      {"volume 0 writes nothing", kC1, 0x00, 0x05, {0x80, 0x0D, 0x00}},
      {"sample with a note", kC1, 0x30, 0x00, {0x63, 0x80, 0x0D, 0x00}},
      {"sample without a note", 0x00, 0x30, 0x50, {0xFB, 0x80, 0xE0, 0x00}},
      {"sample with a release", kRelease, 0x30, 0x00, {0x80, 0xD0, 0x00}},
      {"glide up", kC1, 0x01, 0x07, {0xF0, 0x07, 0x80, 0x0D, 0x00}},
      {"glide down: 256 - parameter", kC1, 0x02, 0x07, {0xF0, 0xF9, 0x80, 0x0D, 0x00}},
      {"effects 3-7: ornament 0 and volume", kC1, 0x05, 0x90, {0x70, 0xF7, 0x80, 0x0D, 0x00}},
      {"envelope with a note: volume 15", kC1, 0x08, 0x22, {0xC8, 0x22, 0xF1, 0x80, 0x0D, 0x00}},
      {"envelope without a note", 0x00, 0x0E, 0x22, {0xCE, 0x22, 0x80, 0xE0, 0x00}},
      {"ornament and volume", kC1, 0x4F, 0xA3, {0x64, 0x73, 0xF6, 0x80, 0x0D, 0x00}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSTFSong song = OnePattern(1);
    song.Cell(1, 0, 0, c.b0, c.b1, c.b2);
    const TConverted out = Convert(song);
    ASSERT_TRUE(out.Ok);
    // STF pattern 1 lands in STP pattern 0, and its channel A is the one read here.
    EXPECT_EQ(STPStream(*out.Image, 0, 0, c.stream.size()), c.stream);
  }
}

TEST(STFToSTP, RepeatsAreLeftOutUntilAnEnvelopeOrGlideIntervenes) {
  TSTFSong song = OnePattern(6);
  song.Cell(1, 0, 0, 0x31, 0x1F, 0x82);   // sample 1, ornament 2, volume 8
  song.Cell(1, 1, 0, 0x32, 0x1F, 0x82);   // the same: only the note
  song.Cell(1, 2, 0, 0x33, 0x08, 0x40);   // envelope 8: volume 15
  song.Cell(1, 3, 0, 0x34, 0x1F, 0x82);   // the same ornament again after the envelope
  song.Cell(1, 4, 0, 0x35, 0x01, 0x03);   // glide
  song.Cell(1, 5, 0, 0x36, 0x1F, 0x82);   // the same ornament again after the glide
  // Row 0 writes sample 1, ornament 2, volume 8, skip 0 and note 0x0D. Row 1 writes only its note,
  // 0x19. Row 2 writes envelope 0xC8 0x40 with volume 15 (0xF1), so row 3 repeats ornament 2 and
  // volume 8. Row 4 writes the glide 0xF0 0x03. Row 5 repeats only ornament 2, because volume 8
  // still holds. The skip is never written again.
  const TBytes expected{0x61, 0x72, 0xF8, 0x80, 0x0D, 0x19, 0xC8, 0x40, 0xF1, 0x25,
                        0x72, 0xF8, 0x31, 0xF0, 0x03, 0x3D, 0x72, 0x49, 0x00};
  const TConverted out = Convert(song);
  ASSERT_TRUE(out.Ok);
  EXPECT_EQ(STPStream(*out.Image, 0, 0, expected.size()), expected);
}

TEST(STFToSTP, EmptyRowsBecomeTheSkip) {
  TSTFSong song = OnePattern(8);
  song.Cell(1, 0, 0, 0x31);
  song.Cell(1, 3, 0, 0x32);
  song.Cell(1, 4, 0, 0x00, 0x20, 0x05);   // a sample and a low parameter alone: empty
  song.Cell(1, 5, 0, 0x33);
  song.Cell(1, 6, 0, 0x34);
  const TConverted out = Convert(song);
  ASSERT_TRUE(out.Ok);
  // Each skip byte 0x80 + n comes before its note and counts the empty rows after it: 0x82 before
  // row 0 covers rows 1 and 2, 0x80 before row 5 covers none, and 0x81 before row 6 covers row 7.
  // Row 4 has a sample and parameter 5 but no note, so it counts as empty.
  EXPECT_EQ(STPStream(*out.Image, 0, 0, 9), (TBytes{0x82, 0x0D, 0x81, 0x19, 0x80, 0x25, 0x81, 0x31, 0x00}));
  // An empty channel is one row and a skip over the rest; B and C share it.
  EXPECT_EQ(STPStream(*out.Image, 0, 1, 3), (TBytes{0x87, 0xE0, 0x00}));
  // The pattern table holds three stream words per pattern, for A, B and C, so the entries for B
  // and C sit 2 and 4 bytes after the entry for A.
  const uint32_t table = out.Word(stp::kPatternsOffset);
  EXPECT_EQ(out.Word(table + 2), out.Word(table + 4));
  // Read back: the rows fall where they were.
  const ModulePtr m = out.Read();
  const TPattern& p = *m->Pattern(0);
  EXPECT_EQ(p.Length, 8);
  const int8_t notes[8] = {12, kNoNote, kNoNote, 24, kNoNote, 36, 48, kNoNote};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(p.Rows[static_cast<size_t>(r)].Channel[0].Note, notes[r]) << r;
}

TEST(STFToSTP, NotesThatDoNotExistAreRefused) {
  // None of these bytes is a note the editor can store, so each one is refused when it sits in
  // channel C of a played pattern.
  for (uint8_t b0 : std::initializer_list<uint8_t>{0x28, 0x5B, 0x80, 0xF8, 0xFF}) {
    TSTFSong song = OnePattern(2);
    song.Cell(1, 1, 2, b0);
    EXPECT_FALSE(Convert(song).Ok) << int(b0);
    // In a pattern that no played position names it does not matter.
    song.Play({2});
    // Entry 100 lies past the played position and names pattern 1, which keeps every entry valid
    // while pattern 1 goes unplayed.
    song.Positions[100] = {1, 0};
    EXPECT_TRUE(Convert(song).Ok) << int(b0);
  }
}

TEST(STFToSTP, SizeRule) {
  const TBytes one = BuildSTF(OnePattern(1));
  // One pattern gives exactly 3,641 bytes, the least the conversion accepts.
  ASSERT_EQ(one.size(), 3641u);
  EXPECT_TRUE(Convert(one).Ok);
  EXPECT_FALSE(Convert(TBytes(one.begin(), one.end() - 1)).Ok);
  // Two named patterns need two blocks.
  TSTFSong two = OnePattern(1);
  // Pattern 5 is named only by entry 9, past the played position, yet it still raises the size the
  // file must have.
  two.Positions[9] = {5, 0};
  const TBytes both = BuildSTF(two);
  EXPECT_TRUE(Convert(both).Ok);
  EXPECT_FALSE(Convert(TBytes(both.begin(), both.end() - 1)).Ok);
}

TEST(STFToSTP, EveryPositionEntryMustNameAPattern) {
  for (uint8_t pattern : {uint8_t{0}, uint8_t{32}}) {
    TSTFSong song = OnePattern(1);
    song.Positions[200] = {pattern, 0};   // far past the last played position
    EXPECT_FALSE(Convert(song).Ok) << int(pattern);
  }
}

TEST(STFToSTP, DenseBlocksGoToTheirPatterns) {
  struct TCase { int first, second; };
  // 2 and 3: moving block 0 into slot 2 in place would overwrite block 1.
  for (const TCase& c : {TCase{3, 7}, TCase{2, 3}}) {
    TSTFSong song;
    song.Play({c.first, c.second});
    song.Rows[static_cast<size_t>(c.first)] = 1;
    song.Rows[static_cast<size_t>(c.second)] = 1;
    song.Cell(c.first, 0, 0, 0x31);
    song.Cell(c.second, 0, 0, 0x41);
    const TConverted out = Convert(song);
    ASSERT_TRUE(out.Ok);
    const ModulePtr m = out.Read();
    EXPECT_EQ(m->Pattern(0)->Rows[0].Channel[0].Note, 12) << c.first;
    EXPECT_EQ(m->Pattern(1)->Rows[0].Channel[0].Note, 14) << c.second;
    // The list holds the count and the loop, then for each position its pattern's offset into the
    // pattern table, (pattern - 1) x 6, and its transposition; for patterns 3 and 7 the offsets
    // are 12 and 36.
    const uint32_t list = out.Word(stp::kPositionsOffset);
    EXPECT_EQ(out.Bytes(list, 6), (TBytes{2, 0, static_cast<uint8_t>((c.first - 1) * 6), 0,
                                           static_cast<uint8_t>((c.second - 1) * 6), 0}));
    EXPECT_EQ(out.Byte(stp::kPatternSizeByte), 3 * c.second + 31);
    // Patterns below the highest that are not played point at the first stream.
    const uint32_t table = out.Word(stp::kPatternsOffset);
    EXPECT_EQ(out.Word(table), stp::kHeaderSize);
    // The table has one 6-byte entry for each pattern up to the highest one played, and the
    // ornament table follows it directly: table + 42 for pattern 7, table + 18 for pattern 3.
    EXPECT_EQ(out.Word(stp::kOrnamentsOffset), table + 6u * static_cast<uint32_t>(c.second));
  }
}

TEST(STFToSTP, PlayedPatternsNeedRowsOneToSixtyFour) {
  // Rows of 0 or 65 are refused only in a played pattern; pattern 4 is never played, so the same
  // count passes there.
  for (uint8_t rows : {uint8_t{0}, uint8_t{65}}) {
    TSTFSong song = OnePattern(rows);
    EXPECT_FALSE(Convert(song).Ok) << int(rows);
    song.Rows[1] = 1;
    song.Rows[4] = rows;   // not played
    EXPECT_TRUE(Convert(song).Ok) << int(rows);
  }
  EXPECT_TRUE(Convert(OnePattern(64)).Ok);
}

TEST(STFToSTP, HeaderAndPositions) {
  TSTFSong song = OnePattern(1);
  song.Delay = 9;
  song.Loop = 1;
  song.Play({1, 1, 1});
  song.Positions[1][1] = 0xFE;   // transposition -2
  const TConverted out = Convert(song);
  ASSERT_TRUE(out.Ok);
  EXPECT_EQ(out.Byte(stp::kDelay), 9);
  // Count 3 and loop 1 come first, then each position as its table offset and transposition, with
  // 0xFE copied unchanged.
  EXPECT_EQ(out.Bytes(out.Word(stp::kPositionsOffset), 8), (TBytes{3, 1, 0, 0, 0, 0xFE, 0, 0}));
  // The output ends right after the sample pointer table, which takes two bytes for each of the
  // kSamples samples.
  EXPECT_EQ(out.Length, static_cast<int32_t>(out.Word(stp::kSamplesOffset) + 2 * stp::kSamples));
}

TEST(STFToSTP, TwoHundredFiftySixPositionsKeepTheFirst255) {
  TSTFSong song = OnePattern(1);
  song.Cell(1, 0, 0, kC1);
  // LastPosition 255 makes 256 positions, but the count byte holds 255.
  song.LastPosition = 255;
  const TConverted out = Convert(song);
  ASSERT_TRUE(out.Ok);
  EXPECT_EQ(out.Byte(out.Word(stp::kPositionsOffset)), 255);
  EXPECT_EQ(out.Read()->Positions.Length, 255);
}

TEST(STFToSTP, Title) {
  struct TCase { std::string stored; bool written; const char* title; };
  const TCase cases[] = {
      {std::string(25, ' '), false, ""},
      {std::string(25, '\0'), false, ""},
      {"  MY SONG", true, "  MY SONG"},
  };
  for (const TCase& c : cases) {
    TSTFSong song = OnePattern(1);
    song.Title = c.stored;
    const TConverted out = Convert(song);
    ASSERT_TRUE(out.Ok);
    // A title made only of spaces or only of zero bytes is not written, and the first stream then
    // starts at kHeaderSize instead of kTitledHeaderSize; a real title keeps its leading spaces.
    const uint32_t streams = c.written ? stp::kTitledHeaderSize : stp::kHeaderSize;
    EXPECT_EQ(out.Word(out.Word(stp::kPatternsOffset)), streams) << c.title;
    EXPECT_EQ(out.Read()->Title, c.title);
  }
}

TEST(STFToSTP, SampleRecords) {
  TSTFSong song = OnePattern(1);
  song.Cell(1, 0, 0, kC1, 0x10);
  song.Cell(1, 0, 1, kC1, 0x20);
  song.PlainSample(1, 15);
  TSTFSampleRecord& s = song.Samples[0];
  s[stf::kSampleVolumes] = 12;
  s[stf::kSampleNoise] = 0xE5;            // noise off, tone off, envelope on, noise 5
  s[stf::kSampleTones] = 0x23;
  s[stf::kSampleTones + 1] = 0x11;        // +0x123
  s[stf::kSampleVolumes + 1] = 3;
  s[stf::kSampleNoise + 1] = 0x1F;        // all on, noise 31
  s[stf::kSampleTones + 2] = 0x23;
  s[stf::kSampleTones + 3] = 0x01;        // -0x123
  song.PlainSample(2, 7, 5, 3);
  const TConverted out = Convert(song);
  ASSERT_TRUE(out.Ok);
  const uint32_t table = out.Word(stp::kSamplesOffset);
  // Sample 1 has no repeat and its record starts with 0xFF and 32, followed by four bytes per
  // tick; its tone shifts appear as the little-endian words 0x0123 and 0xFEDD, that is +0x123 and
  // -0x123.
  EXPECT_EQ(out.Bytes(out.Word(table), 10), (TBytes{0xFF, 32, 0x9C, 0x0B, 0x23, 0x01, 0x03, 0x3E, 0xDD, 0xFE}));
  EXPECT_EQ(out.Bytes(out.Word(table + 2), 2), (TBytes{4, 8}));
  // Unused samples 3..15 point where the next record would start.
  for (uint32_t i = 2; i < stp::kSamples; ++i) EXPECT_EQ(out.Word(table + 2 * i), out.Word(table + 2) + 2 + 4 * 8) << i;
  // Read back: no repeat is 32 ticks and a silent one; a repeat loops.
  const ModulePtr m = out.Read();
  EXPECT_EQ(m->Sample(1)->Length, 33);
  EXPECT_EQ(m->Sample(1)->Loop, 32);
  EXPECT_EQ(m->Sample(1)->Ticks[32], EmptySampleTick);
  EXPECT_EQ(m->Sample(1)->Ticks[0].ToneShift, 0x123);
  EXPECT_EQ(m->Sample(1)->Ticks[1].ToneShift, -0x123);
  EXPECT_EQ(m->Sample(2)->Length, 8);
  EXPECT_EQ(m->Sample(2)->Loop, 4);
}

TEST(STFToSTP, SampleChecks) {
  struct TCase { const char* what; uint32_t at; uint8_t value; bool ok; };
  // Each fault sits in tick 31 or in the repeat byte; a repeat of 32 passes and 33 does not.
  const TCase cases[] = {
      {"volume 16", stf::kSampleVolumes + 31, 16, false},
      {"tone bit 13", stf::kSampleTones + 2 * 31 + 1, 0x20, false},
      {"repeat 32, length 0", stf::kSampleRepeat, 32, true},
      {"repeat 33", stf::kSampleRepeat, 33, false},
  };
  for (const TCase& c : cases) {
    TSTFSong song = OnePattern(1);
    song.Cell(1, 0, 0, kC1, 0x30);
    song.PlainSample(3, 15);
    song.Samples[2][c.at] = c.value;
    EXPECT_EQ(Convert(song).Ok, c.ok) << c.what;
    // Sample 4 is now the one played, so sample 3 and its fault go unchecked.
    song.Cell(1, 0, 0, kC1, 0x40);   // the same faults in an unused sample
    EXPECT_TRUE(Convert(song).Ok) << c.what;
  }
  TSTFSong song = OnePattern(1);
  song.Cell(1, 0, 0, kC1, 0x30);
  song.PlainSample(3, 15, 30, 2);
  EXPECT_TRUE(Convert(song).Ok);
  // The last two PlainSample values may add up to 32 but not to 33.
  song.PlainSample(3, 15, 30, 3);
  EXPECT_FALSE(Convert(song).Ok);
  // Ticks past the sample's end are not checked.
  song.PlainSample(3, 15, 4, 1);
  // Tick 5 lies past 4 + 1 ticks, so the volume of 99 there is not checked.
  song.Samples[2][stf::kSampleVolumes + 5] = 99;
  EXPECT_TRUE(Convert(song).Ok);
}

TEST(STFToSTP, OrnamentRecordsAndChecks) {
  struct TCase { const char* what; TBytes record; bool ok; };
  // A record is the loop step, the index of the last step, then signed steps. The loop may not
  // pass the last step, there may be at most 30 steps, and each step must lie in -64..63; 0xC0 is
  // -64 and 0xBF is -65.
  const TCase cases[] = {
      {"three steps", {1, 2, 0x01, 0xFF, 0x0C, 100}, true},   // the step past the last is not checked
      {"30 steps", Concat({{0, 29}, TBytes(30, 5)}), true},
      {"31 steps", Concat({{0, 30}, TBytes(30, 5)}), false},
      {"loop past the last step", {3, 2}, false},
      {"step -64", {0, 0, 0xC0}, true},
      {"step 64", {0, 0, 0x40}, false},
      {"step 63", {0, 1, 0x00, 0x3F}, true},
      {"step -65", {0, 1, 0x00, 0xBF}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSTFSong song = OnePattern(1);
    song.Cell(1, 0, 0, kC1, 0x0F, 0x02);
    std::copy(c.record.begin(), c.record.end(), song.Ornaments[2].begin());
    const TConverted out = Convert(song);
    EXPECT_EQ(out.Ok, c.ok);
    // Ornament 3 is played instead, which leaves ornament 2 unused and unchecked.
    song.Cell(1, 0, 0, kC1, 0x0F, 0x03);   // unused: no check
    EXPECT_TRUE(Convert(song).Ok);
  }
  TSTFSong song = OnePattern(1);
  song.Cell(1, 0, 0, kC1, 0x0F, 0x02);
  song.Ornaments[2] = {1, 2, 0x01, 0xFF, 0x0C};
  const TConverted out = Convert(song);
  ASSERT_TRUE(out.Ok);
  const uint32_t table = out.Word(stp::kOrnamentsOffset);
  const uint16_t zero = out.Word(table);
  EXPECT_EQ(out.Bytes(zero, 3), (TBytes{0, 1, 0}));   // ornament 0, always written
  EXPECT_EQ(out.Word(table + 2), zero + 3);            // unused 1: where 2 starts
  // Written records hold the loop, the step count (last + 1) and then the steps, so {1, 2, ...}
  // becomes {1, 3, ...}.
  EXPECT_EQ(out.Bytes(out.Word(table + 4), 5), (TBytes{1, 3, 0x01, 0xFF, 0x0C}));
  // Ornaments 3 and above point just past ornament 2's five bytes.
  for (uint32_t i = 3; i < stp::kOrnaments; ++i) EXPECT_EQ(out.Word(table + 2 * i), zero + 3 + 5) << i;
  const ModulePtr m = out.Read();
  EXPECT_EQ(m->Ornament(2)->Length, 3);
  EXPECT_EQ(m->Ornament(2)->Steps[2], 12);
}

}  // namespace
