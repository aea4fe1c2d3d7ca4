// STP modules as a whole: header and title, the position list and its
// (pattern, transposition) pairs, samples and ornaments, a stream that never
// ends a row, and real files.
#include <gtest/gtest.h>

#include "support/import_checks.h"
#include "support/import_fixture.h"
#include "support/refused_file.h"
#include "importers/combinations.h"
#include "support/stp_image.h"

namespace {

// Base song for the tests that change one field: OnePatternSong around one fixed four-byte stream,
// whose delay, title, positions or loop the cases below alter.
TSTPSong TwoNoteSong() { return OnePatternSong({0x61, 0x01, 0x02, 0x00}); }

// Only Delay is set, so each other expectation is what a song with no title and untouched fields
// gives: note table 1, an empty title and author, and the default features level.
TEST(STPSong, HeaderFields) {
  TSTPSong song = TwoNoteSong();
  song.Delay = 7;
  const ModulePtr m = ReadSTPSong(song);
  EXPECT_EQ(m->InitialDelay, 7);
  EXPECT_EQ(m->NoteTable, 1);
  EXPECT_EQ(m->Title, "");
  EXPECT_EQ(m->Author, "");
  EXPECT_EQ(m->FeaturesLevel, DefaultFeaturesLevel);
}

TEST(STPSong, TitleFollowsTheCompilationText) {
  // Each stored text is padded with blanks, or cut, to stp::kTitleWidth before it goes in, so the
  // reader always sees a full-width field; the expected title drops only the trailing blanks, and
  // the 26-letter case keeps 25 letters.
  struct TCase { const char* stored; const char* title; };
  const TCase cases[] = {
      {"                         ", ""},
      {"SONG", "SONG"},
      {"  TWO  WORDS", "  TWO  WORDS"},   // only trailing blanks go
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
  };
  for (const TCase& c : cases) {
    TSTPSong song = TwoNoteSong();
    std::string stored = c.stored;
    stored.resize(stp::kTitleWidth, ' ');
    song.Title = stored;
    EXPECT_EQ(ReadSTPSong(song)->Title, c.title) << c.stored;
  }
  // Without the compilation text the bytes at 38 are not a title.
  TSTPSong untitled = TwoNoteSong();
  // BuildSTP hands back the image builder, so bytes can be written into the title field after the
  // song is laid out; LoadSTP then reads that raw image into a fresh module with no compilation
  // text in it.
  TImageBuilder b = BuildSTP(untitled);
  b.Text(stp::kTitle, "NOT A TITLE");
  ModulePtr m = NewModule();
  LoadSTP(b.Image, *m);
  EXPECT_EQ(m->Title, "");
}

// STPPos numbers patterns from 1 here. The pairs are (1,0), (1,0), (2,0), (1,5) and (2,0),
// numbered 0, 0, 1, 2, 1 as each first shows up, and the raw byte 13 gives 13 / 6 = 2. Only three
// distinct pairs exist, so three patterns are made and slot 3 stays empty.
TEST(STPSong, PositionsNamePairsInOrderOfFirstAppearance) {
  TSTPSong song;
  song.Patterns = {{TBytes{0x01, 0x00}, kSTPQuietChannel, kSTPQuietChannel},
                   {TBytes{0x02, 0x00}, kSTPQuietChannel, kSTPQuietChannel},
                   {TBytes{0x03, 0x00}, kSTPQuietChannel, kSTPQuietChannel}};
  // Byte 13 names pattern 2 (the remainder of the division by 6 is dropped).
  song.Positions = {STPPos(1), STPPos(1), {13, 0}, STPPos(1, 5), STPPos(2)};
  const ModulePtr m = ReadSTPSong(song);
  const TPosition& p = m->Positions;
  ASSERT_EQ(p.Length, 5);
  // Only the first five entries of Value are compared, matching Length.
  EXPECT_EQ((std::vector<int32_t>(p.Value.begin(), p.Value.begin() + 5)), (std::vector<int32_t>{0, 0, 1, 2, 1}));
  EXPECT_EQ(m->Pattern(0)->Rows[0].Channel[0].Note, 1);
  EXPECT_EQ(m->Pattern(1)->Rows[0].Channel[0].Note, 2);
  EXPECT_EQ(m->Pattern(2)->Rows[0].Channel[0].Note, 6);   // pattern 1 moved up 5
  EXPECT_EQ(m->Pattern(3), nullptr);
}

TEST(STPSong, LoopPosition) {
  struct TCase { size_t positions; uint8_t loop; int32_t expected; };
  // A stored loop below the count is kept; at or past it the loop lands on the last position, so
  // with 3 positions both 3 and 200 give 2.
  const TCase cases[] = {
      {3, 1, 1},
      {3, 3, 2},     // equal to the count: the last position
      {3, 200, 2},
      {0, 0, 0},     // no positions: the model's loop 0
  };
  for (const TCase& c : cases) {
    TSTPSong song = TwoNoteSong();
    // Every position is the same pair, so only the count and the loop differ between cases.
    song.Positions.assign(c.positions, STPPos(0));
    song.Loop = c.loop;
    const ModulePtr m = ReadSTPSong(song);
    EXPECT_EQ(m->Positions.Length, static_cast<int32_t>(c.positions));
    EXPECT_EQ(m->Positions.Loop, c.expected) << c.positions << "/" << int(c.loop);
  }
}

TEST(STPSong, PositionListEndsAtTheEightySixthPair) {
  TSTPSong song = TwoNoteSong();
  song.Positions.clear();
  // Transpositions 0 to 89 make ninety different pairs, but only kMaxCombinations of them can be
  // numbered. The list stops at the first pair that cannot be numbered, so the known pair (0, 0)
  // pushed after the cut is not appended either, and Length stays at the limit.
  for (int t = 0; t < 90; ++t) song.Positions.push_back(STPPos(0, t));
  song.Positions.push_back(STPPos(0, 0));   // a known pair after the cut
  const ModulePtr m = ReadSTPSong(song);
  EXPECT_EQ(m->Positions.Length, kMaxCombinations);
  // The 85th pair, transposition 84, is the last one numbered, and pattern slot 84 holds it.
  EXPECT_EQ(m->Positions.Value[84], 84);
  EXPECT_EQ(m->Pattern(84)->Rows[0].Channel[0].Note, 84);
}

TEST(STPSong, OnlyUsedSamplesAndOrnamentsAreMade) {
  TSTPSong song = OnePatternSong({0x62, 0x73, 0x01, 0x70, 0x6F, 0x02, 0x00});
  const ModulePtr m = ReadSTPSong(song);
  // Sample slots are checked from 1 and ornament slots from 0; every slot the stream does not name
  // must stay empty, leaving only samples 2 and 15 and ornament 3.
  for (int i = 1; i <= kSampleSlots; ++i) EXPECT_EQ(m->Sample(i) != nullptr, i == 2 || i == 15) << "sample " << i;
  for (int i = 0; i < kOrnamentSlots; ++i) EXPECT_EQ(m->Ornament(i) != nullptr, i == 3) << "ornament " << i;
}

TEST(STPSamples, TickBits) {
  struct TCase { uint8_t b0, b1; int16_t tone; TSampleTick expected; };
  const TCase cases[] = {
      {0x0F, 0x00, 0x0123, SampleTick(15, 0x0123, 0, true, true, false)},
      {0x9A, 0x3E, -2, SampleTick(10, -2, 0, false, false, false)},      // shift kept only for noise or envelope
      {0x95, 0x21, 0, SampleTick(5, 0, -16, false, false, true)},        // envelope on, shift 16 reads -16
      {0x03, 0x1E, 0, SampleTick(3, 0, 15, true, true, false)},
      {0x80, 0xFF, 7, SampleTick(0, 7, -1, true, false, true)},          // bits 6-7 of byte 1 are not the shift
  };
  for (const TCase& c : cases) {
    TSTPSong song = OnePatternSong({0x61, 0x01, 0x00});
    // Sample 1 holds one tick: the record opens with loop 0 and length 1, the layout
    // CountingSample builds, so Ticks[0] is the decoded tick.
    song.Samples[1] = Concat({{0, 1}, STPTick(c.b0, c.b1, c.tone)});
    const ModulePtr m = ReadSTPSong(song);
    EXPECT_EQ(m->Sample(1)->Ticks[0], c.expected) << int(c.b0) << " " << int(c.b1);
  }
}

// A sample record of `length` ticks, tick j at volume (j % 15) + 1.
TBytes CountingSample(uint8_t loop, uint8_t length) {
  // The record opens with its loop and length bytes, followed by one tick per step.
  TBytes record{loop, length};
  // The volume sits in the low part of the first byte and j % 15 + 1 keeps it in 1 to 15, never 0.
  for (int j = 0; j < length; ++j) record = Concat({record, STPTick(static_cast<uint8_t>(0x80 + j % 15 + 1), 0, 0)});
  return record;
}

TEST(STPSamples, LengthAndLoop) {
  struct TCase { const char* what; uint8_t loop, length; int expectedLoop, expectedLength, silentTick; };
  // Tracing the fourth case: length 100 is cut to 64 ticks, and the loop byte 0x80 counts as no
  // loop, so tick 63 becomes the silent tick, the loop points at it, and ticks 0 to 62 keep their
  // counting volumes.
  const TCase cases[] = {
      {"negative loop adds a silent tick", 0xFF, 10, 10, 11, 10},
      {"loop kept", 3, 10, 3, 10, -1},
      {"cut to 64 ticks", 5, 200, 5, 64, -1},
      {"cut, negative loop: the silent tick is the last", 0x80, 100, 63, 64, 63},
      {"63 ticks and the silent one fit", 0xFF, 63, 63, 64, 63},
      {"length 0 plays one tick", 0, 0, 0, 1, -1},
      {"length 0 without loop is one silent tick", 0xFF, 0, 0, 1, 0},
      {"loop past the length", 9, 4, 3, 4, -1},
      {"loop past 64", 100, 200, 63, 64, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSTPSong song = OnePatternSong({0x61, 0x01, 0x00});
    song.Samples[1] = CountingSample(c.loop, c.length);
    const ModulePtr m = ReadSTPSong(song);
    const TSample& s = *m->Sample(1);
    EXPECT_EQ(s.Loop, c.expectedLoop);
    EXPECT_EQ(s.Length, c.expectedLength);
    // Only the cases that add a silent tick name where it is; -1 means there is none.
    if (c.silentTick >= 0) {
      EXPECT_EQ(s.Ticks[static_cast<size_t>(c.silentTick)], EmptySampleTick);
    }
    // The ticks before the silent one, or else every stored tick up to the 64-tick cut, must keep
    // their counting volumes.
    const int real = c.silentTick >= 0 ? c.silentTick : std::min<int>(c.length, kSampleTicks);
    for (int j = 0; j < real; ++j) EXPECT_EQ(s.Ticks[static_cast<size_t>(j)].Volume, j % 15 + 1) << j;
  }
}

TEST(STPOrnaments, StepsAsStored) {
  TSTPSong song = OnePatternSong({0x71, 0x01, 0x72, 0x01, 0x73, 0x01, 0x00});
  // Each ornament record is loop, length, then one signed byte per step: 0xFF reads -1, 0x0C reads
  // 12 and 0x80 reads -128.
  song.Ornaments[1] = {2, 3, 0x01, 0xFF, 0x0C};
  song.Ornaments[2] = {0, 0};      // length 0: one step of 0
  song.Ornaments[3] = {5, 2, 0x80, 0x7F};   // loop past the length
  const ModulePtr m = ReadSTPSong(song);
  const TOrnament& o = *m->Ornament(1);
  EXPECT_EQ(o.Length, 3);
  EXPECT_EQ(o.Loop, 2);
  EXPECT_EQ(o.Steps[0], 1);
  EXPECT_EQ(o.Steps[1], -1);
  EXPECT_EQ(o.Steps[2], 12);
  EXPECT_EQ(m->Ornament(2)->Length, 1);
  EXPECT_EQ(m->Ornament(2)->Steps[0], 0);
  // A loop of 5 over 2 steps becomes 1, the last step.
  EXPECT_EQ(m->Ornament(3)->Loop, 1);
  EXPECT_EQ(m->Ornament(3)->Steps[0], -128);
}

TEST(STPSong, FixturePlaysAndRoundTrips) {
  TSTPSong song;
  // Two patterns of three channel streams each. The positions use the second pattern moved up 2
  // and down 3, and the samples have loops 0xFF, 1 and 0, so one song carries much of what the
  // other tests check one at a time.
  song.Patterns = {
      {TBytes{0x61, 0xF3, 0x81, 0x25, 0xF0, 0x04, 0x29, 0x72, 0xE0, 0x2C, 0xD0, 0x00},
       TBytes{0x62, 0xC8, 0x20, 0x19, 0x83, 0xC0, 0x1D, 0xBF, 0xE0},
       TBytes{0x63, 0x71, 0x31, 0x80, 0xF8, 0x30, 0xE0, 0xF0, 0xFE, 0x2F, 0xBF, 0xE0}},
      {TBytes{0x61, 0x82, 0x31, 0x30, 0x00}, TBytes{0x62, 0xCF, 0x40, 0x25, 0xBF, 0xE0},
       TBytes{0x63, 0x73, 0x40, 0xBF, 0xE0}},
  };
  song.Positions = {STPPos(0), STPPos(1, 2), STPPos(0), STPPos(1, -3)};
  song.Loop = 1;
  song.Samples[1] = CountingSample(0xFF, 12);
  song.Samples[2] = Concat({{1, 3}, STPTick(0x0C, 0x05, 3), STPTick(0x8B, 0x01, -4), STPTick(0x9A, 0x00, 0)});
  song.Samples[3] = Concat({{0, 2}, STPTick(0x8E, 0x00, 10), STPTick(0x8D, 0x00, -10)});
  song.Ornaments[1] = {0, 3, 0, 4, 7};
  song.Ornaments[2] = {1, 2, 0, 12};
  song.Ornaments[3] = {0, 2, 0, 0xF4};
  song.Title = "FIXTURE";
  const ModulePtr m = ReadSTPSong(song);
  ExpectPlaysAndRoundTrips(*m, "STP fixture");
}

TEST(STPSong, StreamThatNeverEndsARowIsRefused) {
  // Every byte of the image is a skip code: offsets 0x8080 lead into more
  // of them, and no row ever ends.
  const TBytes endless(kImageSize, 0x80);
  // The same all-0x80 bytes go in twice: as an image straight to LoadSTP, and as file bytes to
  // ExpectNoConvert under a .stp name.
  TSpeccyModule image;
  image.Bytes.fill(0x80);
  ModulePtr m = NewModule();
  EXPECT_FALSE(LoadSTP(image, *m));
  ExpectNoConvert("endless.stp", endless);
}

TEST(STPSong, ChannelGoingRoundTheImageIsRefused) {
  // Every byte a skip code but one note, 128 bytes before the streams
  // start: each row reads nearly the whole image before it ends.
  TBytes round(kImageSize, 0x80);
  round[0x8000] = 0x01;
  TSpeccyModule image;
  // The image gets a copy of the same bytes, so the direct load and the file check see one
  // content.
  std::copy(round.begin(), round.end(), image.Bytes.begin());
  ModulePtr m = NewModule();
  EXPECT_FALSE(LoadSTP(image, *m));
  ExpectNoConvert("round.stp", round);
}

TEST(STPSong, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/stp", STPFile); }

TEST(STPSong, RealFileTitle) {
  const auto file = TestDataPath("modules/stp/zveroboj.stp");
  AYT_NEED_TESTDATA(file);
  TLoadedModules loaded;
  // LoadModuleFile must report Loaded before M1 is read; the expected title keeps its quotes and
  // inner blanks as stored.
  ASSERT_EQ(LoadModuleFile(file.string(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.M1->Title, "\"ZVEROBOJ\" MIX BY AFINA97");
}

}  // namespace
