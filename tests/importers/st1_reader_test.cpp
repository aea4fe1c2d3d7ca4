// The ST1 converter: the file checks, the STC image it writes (records,
// positions, pattern table, channel streams stored once), the module it
// loads, ST1 music inside ".ay" containers, and the real files.
#include <gtest/gtest.h>

#include <string>

#include "frontend/load_module.h"
#include "importers/st1_reader.h"
#include "importers/stc_format.h"
#include "support/import_checks.h"
#include "support/st1_image.h"
#include "support/temp_file.h"

namespace {

bool Converts(TSt1Image& st1, int32_t length) {
  const TSpeccyModule before = st1.Image();
  const bool converted = ConvertST1ToSTC(st1.Image(), length);
  if (!converted) {
    EXPECT_TRUE(st1.Image().Bytes == before.Bytes) << "a refused image must stay unchanged";
  }
  return converted;
}

TBytes Stream(const TSpeccyModule& image, uint16_t at) {
  TBytes bytes;
  for (uint32_t i = at;; ++i) {
    bytes.push_back(image.Byte(i));
    if (image.Byte(i) == stc::kPatternEnd || bytes.size() > 400) break;
  }
  return bytes;
}

// The stream offset of `channel` in pattern table entry `entry`.
uint16_t StreamOf(const TSpeccyModule& image, int entry, int channel) {
  return image.Word(image.Word(stc::kPatternTable) + stc::kPatternEntrySize * entry + 1 + 2 * channel);
}

TEST(ST1Converter, FileChecks) {
  struct TCase {
    const char* name;
    int32_t stored;
    int32_t length;
    uint8_t rows;
    bool converts;
  };
  const TCase cases[] = {
      {"one pattern", 1, 3009 + 576, 64, true},
      {"header alone", 1, 3009, 64, false},
      {"part of a pattern", 1, 3009 + 575, 64, false},
      {"64 patterns", 64, 39873, 64, true},
      {"65 patterns", 65, 39873 + 576, 64, false},
      {"one row", 1, 3009 + 576, 1, true},
      {"no rows", 1, 3009 + 576, 0, false},
      {"65 rows", 1, 3009 + 576, 65, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSt1Image st1(c.stored, c.rows);
    st1.Positions({{1, 0}});
    EXPECT_EQ(Converts(st1, c.length), c.converts);
  }
}

TEST(ST1Converter, EveryPositionEntryMustNameAPattern) {
  struct TCase {
    const char* name;
    int entry;
    uint8_t number;
    bool converts;
  };
  const TCase cases[] = {
      {"pattern byte 0 far past the last position", 200, 0, false},
      {"pattern byte 66", 255, 66, false},
      {"pattern byte 65, unplayed and above every played one", 255, 65, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSt1Image st1;
    st1.Positions({{1, 0}});
    st1.Entry(c.entry, c.number);
    EXPECT_EQ(Converts(st1, st1.Length()), c.converts);
  }
  TSt1Image zeros;
  zeros.Positions({{1, 0}});
  for (int i = 56; i < 256; ++i) zeros.Entry(i, 0);
  EXPECT_FALSE(Converts(zeros, zeros.Length()));
}

TEST(ST1Converter, MorePatternsNamedThanStored) {
  TSt1Image st1(1);
  st1.Positions({{1, 0}, {2, 0}});
  EXPECT_FALSE(Converts(st1, st1.Length()));
}

TEST(ST1Converter, PatternsAreStoredDenselyInNumberOrder) {
  // Played: pattern number 3. Unplayed entries name 2 (below it: stored at
  // index 0, so 3 is at index 1) and 9 (above every played one: not stored).
  TSt1Image st1(2, 1);
  st1.Positions({{3, 0}});
  for (int i = 1; i < 256; ++i) st1.Entry(i, 3);
  st1.Entry(10, 2);
  st1.Entry(11, 9);
  st1.Cell(0, 0, 0, St1Note('C', false, 1));
  st1.Cell(1, 0, 0, St1Note('C', false, 2));
  ModulePtr m = NewModule();
  ASSERT_TRUE(LoadST1(st1.Image(), st1.Length(), "", "", *m));
  ASSERT_NE(m->Pattern(0), nullptr);
  EXPECT_EQ(m->Pattern(0)->Rows[0].Channel[0].Note, 24);
}

// A 4-row pattern whose channel A has notes in rows 0 and 3, with sample 1,
// and whose channels B and C are empty: the STC image as the rules give it.
TEST(ST1Converter, WritesTheSTCImage) {
  TSt1Image st1(1, 4, 5);
  st1.Positions({{1, 2}, {1, -1}});
  st1.Cell(0, 0, 0, St1Note('C', false, 4), 0x10);
  st1.Cell(0, 3, 0, St1Note('D', false, 4));
  st1.Sample(1, {0x1A, 0x03}, {0xE5, 0x20}, {0x1ABC, 0x0123}, 7, 9);
  st1.Ornament(0, {1, 2, 3});
  ASSERT_TRUE(Converts(st1, st1.Length()));
  const TSpeccyModule& stc = st1.Image();

  EXPECT_EQ(stc.Byte(stc::kDelay), 5);
  for (uint32_t i = 0; i < stc::kCompilerId.size(); ++i) EXPECT_EQ(stc.Byte(stc::kIdentifier + i), stc::kCompilerId[i]);
  // Sample 1's record.
  const uint32_t record = stc::kSampleRecords;
  EXPECT_EQ(stc.Byte(record), 1);
  EXPECT_EQ(stc.Byte(record + 1), 0xAA);   // volume 0xA, tone bits 8-11 0xA
  EXPECT_EQ(stc.Byte(record + 2), 0xE5);   // mask bits kept, bit 5 the tone's sign
  EXPECT_EQ(stc.Byte(record + 3), 0xBC);
  EXPECT_EQ(stc.Byte(record + 4), 0x13);
  EXPECT_EQ(stc.Byte(record + 5), 0x00);   // bit 5 of the mask byte dropped; negative
  EXPECT_EQ(stc.Byte(record + 6), 0x23);
  EXPECT_EQ(stc.Byte(record + 97), 7);
  EXPECT_EQ(stc.Byte(record + 98), 9);
  // Position list right after it, copied unchanged.
  const uint16_t positions = stc.Word(stc::kPositionList);
  EXPECT_EQ(positions, 27 + 99);
  const TBytes list = {1, 1, 2, 1, 0xFF};
  for (uint32_t i = 0; i < list.size(); ++i) EXPECT_EQ(stc.Byte(positions + i), list[i]) << i;
  // Ornament 0 alone.
  const uint16_t ornaments = stc.Word(stc::kOrnamentRecords);
  EXPECT_EQ(ornaments, positions + 5);
  EXPECT_EQ(stc.Byte(ornaments), 0);
  EXPECT_EQ(stc.Byte(ornaments + 1), 1);
  EXPECT_EQ(stc.Byte(ornaments + 3), 3);
  // One table entry, numbered as the positions name the pattern.
  const uint16_t table = stc.Word(stc::kPatternTable);
  EXPECT_EQ(table, ornaments + 33);
  EXPECT_EQ(stc.Byte(table), 1);
  EXPECT_EQ(stc.Byte(table + 7), 0xFF);
  const uint16_t area = table + 8;
  EXPECT_EQ(StreamOf(stc, 0, 0), area);
  EXPECT_EQ(Stream(stc, StreamOf(stc, 0, 0)), (TBytes{0xA3, 0x61, 0x30, 0xA1, 0x32, 0xFF}));
  // Channels B and C are alike: one stream.
  EXPECT_EQ(StreamOf(stc, 0, 1), area + 6);
  EXPECT_EQ(StreamOf(stc, 0, 2), area + 6);
  EXPECT_EQ(Stream(stc, StreamOf(stc, 0, 1)), (TBytes{0xA4, 0x81, 0xFF}));
  EXPECT_EQ(stc.Word(stc::kSizeField), area + 9);
}

TEST(ST1Converter, CellCodes) {
  // Sample and ornament changes only, an envelope forgets the ornament, a
  // row without a letter adds only its length, effect 1 is 0x82.
  TSt1Image st1(1, 7);
  st1.Positions({{1, 0}});
  st1.Cell(0, 0, 0, St1Note('C', false, 1), 0x2F, 0x03);
  st1.Cell(0, 1, 0, St1Note('D', false, 1), 0x2F, 0x13);   // same sample and ornament
  st1.Cell(0, 2, 0, St1Note('E', false, 1), 0x0A, 0x20);   // envelope 10, period 0x20
  st1.Cell(0, 3, 0, St1Note('F', false, 1), 0x0A, 0x20);   // same envelope
  st1.Cell(0, 4, 0, St1Note('F', false, 1), 0x0F, 0x03);   // ornament 3 again
  st1.Cell(0, 5, 0, 0x00, 0x5A, 0x30);                     // no letter: skipped over
  st1.Cell(0, 6, 0, kSt1Release, 0x01);
  st1.Cell(0, 0, 1, 0x00, 0x5A, 0x30);                     // no letter: not converted
  st1.Cell(0, 1, 1, St1Note('G', true, 2));
  st1.Cell(0, 0, 2, St1Note('B', false, 7));
  ASSERT_TRUE(Converts(st1, st1.Length()));
  EXPECT_EQ(Stream(st1.Image(), StreamOf(st1.Image(), 0, 0)),
            (TBytes{0xA1, 0x62, 0x73, 0x0C, 0x0E, 0x8A, 0x20, 0x10, 0x11, 0xA2, 0x73, 0x11, 0xA1, 0x82, 0x80, 0xFF}));
  EXPECT_EQ(Stream(st1.Image(), StreamOf(st1.Image(), 0, 1)), (TBytes{0xA1, 0x81, 0xA6, 32, 0xFF}));
  EXPECT_EQ(Stream(st1.Image(), StreamOf(st1.Image(), 0, 2)), (TBytes{0xA7, 95, 0xFF}));
}

TEST(ST1Converter, SharpBAndSharpEHaveNoNote) {
  for (const char letter : {'B', 'E'}) {
    for (int octave : {0, 3, 7}) {
      TSt1Image st1;
      st1.Positions({{1, 0}});
      st1.Cell(0, 10, 2, St1Note(letter, true, octave));
      ModulePtr m = NewModule();
      EXPECT_FALSE(LoadST1(st1.Image(), st1.Length(), "", "", *m)) << letter << octave;
      EXPECT_EQ(m->Positions.Length, 0);
      EXPECT_NE(m->Pattern(kTestPattern), nullptr);   // as NewModule made it
    }
  }
}

TEST(ST1Converter, ModuleFromTheImage) {
  TSt1Image st1(2, 2, 4);
  st1.Positions({{2, 0}, {1, 5}, {2, 0}, {2, 12}});
  st1.Cell(0, 0, 0, St1Note('A', false, 2), 0x3F, 0x02);
  st1.Cell(1, 1, 1, St1Note('C', false, 3), 0x1A, 0x44);
  st1.Sample(3, {15, 14, 13}, {0x80, 0x80, 0x80}, {0x1010, 0x0010}, 0, 0);
  st1.Ornament(2, {0, 12, 0, 7});
  ModulePtr m = NewModule();
  ASSERT_TRUE(LoadST1(st1.Image(), st1.Length(), "A TITLE", "AN AUTHOR", *m));
  EXPECT_EQ(m->Title, "A TITLE");
  EXPECT_EQ(m->Author, "AN AUTHOR");
  EXPECT_EQ(m->InitialDelay, 4);
  ASSERT_EQ(m->Positions.Length, 4);
  const int expected[] = {0, 1, 0, 2};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(m->Positions.Value[k], expected[k]);
  EXPECT_EQ(m->Pattern(1)->Rows[0].Channel[0].Note, 33 + 5);
  EXPECT_EQ(m->Pattern(1)->Rows[0].Channel[0].Sample, 4);   // ST1 sample 3
  EXPECT_EQ(m->Pattern(1)->Rows[0].Channel[0].Ornament, 2);
  EXPECT_EQ(m->Pattern(2)->Rows[1].Channel[1].Note, 36 + 12);
  EXPECT_EQ(m->Pattern(2)->Rows[1].Channel[1].Envelope, 10);
  EXPECT_EQ(m->Pattern(2)->Rows[1].Envelope, 0x44);
  ASSERT_NE(m->Sample(4), nullptr);
  EXPECT_EQ(m->Sample(4)->Ticks[0].ToneShift, 0x010);
  EXPECT_EQ(m->Sample(4)->Ticks[1].ToneShift, -0x010);
  EXPECT_EQ(m->Sample(4)->Length, 33);
  ASSERT_NE(m->Ornament(2), nullptr);
  EXPECT_EQ(m->Ornament(2)->Steps[1], 12);
  EXPECT_EQ(m->Ornament(2)->Length, 32);   // sample 4 has no repeat
  ExpectPlaysAndRoundTrips(*m, "ST1 fixture");
}

TEST(ST1Converter, An86thPairEndsThePositionList) {
  TSt1Image st1(1, 1);
  std::vector<std::pair<uint8_t, int8_t>> positions;
  for (int t = 0; t < 90; ++t) positions.push_back({1, static_cast<int8_t>(t)});
  st1.Positions(positions);
  st1.Cell(0, 0, 0, St1Note('C', false, 0));
  ModulePtr m = NewModule();
  ASSERT_TRUE(LoadST1(st1.Image(), st1.Length(), "", "", *m));
  ASSERT_EQ(m->Positions.Length, 85);
  EXPECT_EQ(m->Pattern(84)->Rows[0].Channel[0].Note, 84);
}

TEST(ST1Converter, MusicInsideAnAyContainer) {
  TSt1Image st1(1, 8, 3);
  st1.Positions({{1, 0}});
  for (int r = 0; r < 8; ++r) st1.Cell(0, r, 0, St1Note('C', false, 3 + r % 2), 0x20);
  st1.Sample(2, std::vector<uint8_t>(32, 12), std::vector<uint8_t>(32, 0x80), {}, 1, 31);
  TBytes body = st1.FileBytes();
  body.insert(body.end(), 100, 0x55);   // bytes past the last whole pattern
  TTempFile file("song.ay", St11Container(body, "  Some Author ", "A Tune"));
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.Type1, ST1File);
  EXPECT_EQ(loaded.M1->Title, "A Tune");
  EXPECT_EQ(loaded.M1->Author, "Some Author");
  ASSERT_EQ(loaded.M1->Positions.Length, 1);
  EXPECT_EQ(loaded.M1->Pattern(0)->Length, 8);
  ExpectPlaysAndRoundTrips(*loaded.M1, "ST1 in a container");
}

TEST(ST1Converter, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/st1", ST1File); }

TEST(ST1Converter, RealContainerImports) {
  const auto file = TestDataPath("ay/logo1-st11.ay");
  AYT_NEED_TESTDATA(file);
  ExpectRealFileImports(file, ST1File);
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.string(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.M1->Title, "Some SoundTracker Song");
}

}  // namespace
