// STF files through the whole road: depack, convert, read.
#include <gtest/gtest.h>

#include "importers/stf_reader.h"
#include "support/import_checks.h"
#include "support/refused_file.h"
#include "support/stf_image.h"

namespace {

// Two patterns over three positions with samples, ornaments, an envelope,
// a glide and volumes.
TSTFSong FixtureSong() {
  TSTFSong song;
  song.Title = "OUR OWN FIXTURE";
  // The three positions play patterns 1, 2 and 1 and loop back to position 1, which the reader
  // reports as a position list of length 3 with loop 1.
  song.Play({1, 2, 1});
  song.Loop = 1;
  // The second byte of position 1 is its transposition, so pattern 2 is played 3 semitones higher
  // there, which the check on the reader's second pattern sees.
  song.Positions[1][1] = 3;
  song.Rows[1] = 16;
  song.Rows[2] = 8;
  song.PlainSample(1, 15);
  song.PlainSample(2, 12, 3, 4);
  song.Samples[1][stf::kSampleNoise + 2] = 0x05;   // tick 2: noise on
  song.Ornaments[1] = {0, 2, 0, 4, 7};
  song.Ornaments[2] = {1, 1, 0, 12};
  song.Cell(1, 0, 0, 0x31, 0x1F, 0xD1);
  song.Cell(1, 2, 0, 0x41, 0x00, 0xA0);
  song.Cell(1, 4, 0, 0x51, 0x01, 0x02);
  song.Cell(1, 8, 0, 0xF0);
  song.Cell(1, 10, 0, 0x61, 0x2F, 0xF2);
  song.Cell(1, 0, 1, 0x22, 0x2A, 0x30);
  song.Cell(1, 6, 1, 0x12, 0x10, 0x80);
  song.Cell(1, 12, 1, 0x72, 0x02, 0x04);
  song.Cell(1, 3, 2, 0x33, 0x18, 0x20);
  song.Cell(1, 9, 2, 0x3B, 0x05, 0xE0);
  song.Cell(2, 0, 0, 0x43, 0x2F, 0xC1);
  song.Cell(2, 4, 0, 0x13, 0x00, 0x00);
  song.Cell(2, 2, 1, 0x54, 0x1C, 0x10);
  song.Cell(2, 6, 2, 0xF3);
  return song;
}

TEST(STFReader, PackedFixturePlaysAndRoundTrips) {
  const TBytes packed = PackSTF(BuildSTF(FixtureSong()));
  auto image = ImageOf(packed);
  ModulePtr m = NewModule();
  ASSERT_TRUE(LoadSTF(*image, static_cast<int32_t>(packed.size()), *m));
  EXPECT_EQ(m->Title, "OUR OWN FIXTURE");
  EXPECT_EQ(m->Positions.Length, 3);
  EXPECT_EQ(m->Positions.Loop, 1);
  EXPECT_EQ(m->Pattern(0)->Length, 16);
  EXPECT_EQ(m->Pattern(1)->Length, 8);
  EXPECT_EQ(m->Pattern(1)->Rows[0].Channel[0].Note, 41);   // D-3 (38) moved up 3
  ExpectPlaysAndRoundTrips(*m, "STF fixture");
}

TEST(STFReader, RefusedFilesLeaveTheModuleAlone) {
  struct TCase { const char* what; TBytes packed; };
  TBytes shortData = BuildSTF(FixtureSong());
  // 3,640 bytes is one fewer than the 3,641 a single-pattern file needs in SizeRule, so these
  // bytes depack but the conversion refuses them.
  shortData.resize(3640);
  TBytes noEnd = PackSTF(BuildSTF(FixtureSong()));
  // Dropping the last packed byte takes away the end code the depacker needs.
  noEnd.pop_back();
  TBytes copies{0xEE, 0x06, 0x01};   // one byte, then copies of it past the output's end
  // Each 0x02 0xFF 0x01 is a copy of 3 + 255 = 258 bytes from offset 1, so 90 of them ask for
  // 23,220 bytes, past the depacker's 21,497-byte limit.
  for (int i = 0; i < 90; ++i) copies.insert(copies.end(), {0x02, 0xFF, 0x01});
  const TCase cases[] = {
      {"does not unpack", noEnd},
      {"unpacks to too little", PackSTF(shortData)},
      {"copies until the output is full", copies},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = ImageOf(c.packed);
    ModulePtr m = NewModule();
    EXPECT_FALSE(LoadSTF(*image, static_cast<int32_t>(c.packed.size()), *m));
    // A refused load must not fill in positions or drop the test pattern NewModule put there.
    EXPECT_EQ(m->Positions.Length, 0);
    EXPECT_NE(m->Pattern(kTestPattern), nullptr);   // as NewModule made it
    ExpectNoConvert("refused.stf", c.packed);
  }
}

TEST(STFReader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/stf", STFFile); }

}  // namespace
