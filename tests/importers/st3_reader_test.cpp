// The ST3 converter: the layout checks (with the bounds that keep every read
// inside the file), the STC image it writes (sample ticks, positions,
// ornaments, the moved pattern table and streams), the title, and the real
// file.
#include <gtest/gtest.h>

#include <string>

#include "importers/st3_reader.h"
#include "importers/stc_format.h"
#include "importers/stc_reader.h"
#include "support/import_checks.h"
#include "support/st3_image.h"

namespace {

// The smallest valid module: one sample with one tick and one position. Its one pattern's channel
// A selects sample 1 (0x60) and plays note 0x30, then 0xFF. Channels B and C hold a rest (0x81)
// then 0xFF. The hand-made layout uses the same streams and yields a pattern of length 1.
TSt3Module OnePattern() {
  TSt3Module m;
  m.Samples[0].Ticks = {{0, 0x0F, 0}};
  m.Positions = {{0, 0}};
  m.Patterns = {{TBytes{0x60, 0x30, 0xFF}, TBytes{0x81, 0xFF}, TBytes{0x81, 0xFF}}};
  return m;
}

// Converts `bytes` read as `length` bytes; a refused image stays unchanged.
bool Converts(const TBytes& bytes, int32_t length, TSpeccyModule& image) {
  // The bytes are copied in first so that the snapshot below holds this file. A refusal can then
  // be compared with it byte for byte.
  CopyToImage(bytes, image);
  const TSpeccyModule before = image;
  // The length is passed apart from the bytes, so a case can cut the file short without changing
  // its contents.
  const bool converted = ConvertST3ToSTC(image, length);
  if (!converted) {
    EXPECT_TRUE(image.Bytes == before.Bytes) << "a refused image must stay unchanged";
  }
  return converted;
}

// The smallest layouts: one sample, then the position list, the tables and
// one pattern, laid out by hand.
TBytes HandMade(bool block) {
  // With the block, the sample starts at 64 and leaves 9..63 for the 55-byte text. Without it, the
  // sample follows the 9-byte header directly.
  const uint32_t sample = block ? 64 : 9;
  // The sample body is 130 bytes: the two repeat bytes, then 32 ticks of four bytes each.
  const uint32_t list = sample + 130;
  // Only the sample table's entry adds d. The header words at 1, 3, 5 and 7 stay plain file
  // offsets.
  const uint16_t d = 0x1000;
  TImageBuilder b(0);
  b.Byte(0, 4);
  if (block) b.Text(9, "KSA SOFTWARE COMPILATION OF A NAME");
  b.Bytes(sample, {2, 3, 0x05, 0x00, 0x0C, 0x00});   // repeat 2..3, tick 0: tone +5, volume 12
  b.Bytes(list, {1, 0, 0});                          // one position: pattern 0
  const uint32_t samples = list + 3;
  // A count of 1, then that sample's address.
  b.Byte(samples, 1);
  b.Word(samples + 1, static_cast<uint16_t>(sample + d));
  const uint32_t ornaments = samples + 3;
  // A count of 0: no ornaments.
  b.Byte(ornaments, 0);
  const uint32_t streams = ornaments + 1;
  // Channel A is 3 bytes, and channels B and C are 2 bytes each. The table's three words below
  // point at offsets 0, 3 and 5 of this run.
  b.Bytes(streams, {0x60, 0x30, 0xFF, 0x81, 0xFF, 0x81, 0xFF});
  const uint32_t table = streams + 7;
  b.Word(table, static_cast<uint16_t>(streams));
  b.Word(table + 2, static_cast<uint16_t>(streams + 3));
  b.Word(table + 4, static_cast<uint16_t>(streams + 5));
  // The header words, in order: position list, sample table, ornament table, pattern table.
  b.Word(1, static_cast<uint16_t>(list));
  b.Word(3, static_cast<uint16_t>(samples));
  b.Word(5, static_cast<uint16_t>(ornaments));
  b.Word(7, static_cast<uint16_t>(table));
  return b.FileBytes();
}

TEST(ST3Converter, SmallestLayoutsWithAndWithoutTheBlock) {
  for (const bool block : {false, true}) {
    SCOPED_TRACE(block ? "block" : "no block");
    const TBytes bytes = HandMade(block);
    // This is the list offset's low byte: 9 + 130 = 139 without the block, and 64 + 130 = 194 with
    // it.
    EXPECT_EQ(bytes[1], block ? 194 : 139);
    TSpeccyModule image;
    ASSERT_TRUE(Converts(bytes, static_cast<int32_t>(bytes.size()), image));
    // One sample record, one position, no ornaments, one table entry.
    EXPECT_EQ(image.Byte(stc::kDelay), 4);
    EXPECT_EQ(image.Byte(stc::kSampleRecords), 0);
    // Volume 12 goes in the first tick byte. Bit 5 of the second byte marks the positive tone, and
    // the third byte holds its magnitude 5.
    EXPECT_EQ(image.Byte(stc::kSampleRecords + 1), 0x0C);
    EXPECT_EQ(image.Byte(stc::kSampleRecords + 2), 0x20);
    EXPECT_EQ(image.Byte(stc::kSampleRecords + 3), 5);
    // The repeat 2..3 becomes start 2 and length 3 - 2 = 1.
    EXPECT_EQ(image.Byte(stc::kSampleRecords + 97), 2);
    EXPECT_EQ(image.Byte(stc::kSampleRecords + 98), 1);
    // The 27-byte header plus one 99-byte sample record gives 126.
    EXPECT_EQ(image.Word(stc::kPositionList), 126);
    EXPECT_EQ(image.Byte(126), 0);
    // The position list is a count byte and one 2-byte pair, so 126 + 3 = 129. With no ornament
    // records, the pattern table also starts at 129.
    EXPECT_EQ(image.Word(stc::kOrnamentRecords), 129);
    EXPECT_EQ(image.Word(stc::kPatternTable), 129);
    EXPECT_EQ(image.Byte(129), 0);
    // Table entry at 129: pattern number, three stream words (130..135), then 0xFF at 136. The
    // streams therefore start at 137.
    EXPECT_EQ(image.Word(130), 137);   // streams right after the table's 0xFF
    EXPECT_EQ(image.Word(132), 140);
    EXPECT_EQ(image.Word(134), 142);
    EXPECT_EQ(image.Byte(136), 0xFF);
    EXPECT_EQ(image.Word(stc::kSizeField), 137 + 7);
    ModulePtr m = NewModule();
    ASSERT_TRUE(LoadSTC(image, static_cast<int32_t>(bytes.size()), *m));
    EXPECT_EQ(m->Pattern(0)->Rows[0].Channel[0].Note, 0x30);
    EXPECT_EQ(m->Pattern(0)->Length, 1);
    EXPECT_EQ(m->Sample(1)->Ticks[0].ToneShift, 5);
  }
}

TEST(ST3Converter, Refusals) {
  struct TCase {
    const char* name;
    // Each case damages a copy of a valid file, or shortens the length it is read with.
    void (*spoil)(TBytes& bytes, const TSt3Layout& layout, int32_t& length);
  };
  const TCase cases[] = {
      {"position list at 9", [](TBytes& b, const TSt3Layout&, int32_t&) { b[1] = 9; b[2] = 0; }},
      {"sample area not whole samples",
       [](TBytes& b, const TSt3Layout& l, int32_t&) { b[1] = static_cast<uint8_t>(l.Positions - 1); }},
      {"pattern byte 7", [](TBytes& b, const TSt3Layout& l, int32_t&) { b[l.Positions + 2] = 7; }},
      {"no positions", [](TBytes& b, const TSt3Layout& l, int32_t&) { b[l.Positions] = 0; }},
      {"last position cut short", [](TBytes&, const TSt3Layout& l, int32_t& length) {
         // This is one byte short of the count byte plus two 2-byte positions, so the second
         // position is cut.
         length = static_cast<int32_t>(l.Positions) + 1 + 2 * 2 - 1; }},
      {"sample table past the end",
       [](TBytes& b, const TSt3Layout& l, int32_t&) { b[l.SampleTable] = 200; }},
      {"first sample before offset 9", [](TBytes& b, const TSt3Layout& l, int32_t&) {
         b[l.SampleTable + 1] = 8; b[l.SampleTable + 2] = 0; }},
      {"addresses that put the file past 64 KB",
       [](TBytes& b, const TSt3Layout& l, int32_t&) { b[l.SampleTable + 2] = 0xFF; }},
      {"a sample before the file's start", [](TBytes& b, const TSt3Layout& l, int32_t&) {
         // These bytes are the second sample's address.
         b[l.SampleTable + 3] = 5; b[l.SampleTable + 4] = 0x3F; }},
      {"a sample past the end", [](TBytes& b, const TSt3Layout& l, int32_t&) { b[l.SampleTable + 4] = 0x7F; }},
      {"an ornament before the file's start", [](TBytes& b, const TSt3Layout& l, int32_t&) {
         b[l.OrnamentTable + 1] = 0; b[l.OrnamentTable + 2] = 0x3F; }},
      {"an ornament past the end", [](TBytes& b, const TSt3Layout& l, int32_t&) { b[l.OrnamentTable + 2] = 0x7F; }},
      {"pattern table past the end", [](TBytes& b, const TSt3Layout& l, int32_t&) { b[l.Positions + 2] = 6 * 40; }},
      {"no streams", [](TBytes& b, const TSt3Layout& l, int32_t&) {
         // Pointing the pattern table at the stream bytes themselves leaves no streams before it.
         b[7] = static_cast<uint8_t>(l.Streams); b[8] = static_cast<uint8_t>(l.Streams >> 8); }},
  };
  TSt3Module m = OnePattern();
  m.Samples.push_back({});
  // The second sample and second position give the cases something to damage past the first entry.
  m.Positions = {{0, 0}, {0, 0}};
  TSt3Layout layout;
  const TBytes good = BuildSt3(m, &layout);
  TSpeccyModule image;
  // The unspoiled file must convert, so each refusal below comes from its one change.
  ASSERT_TRUE(Converts(good, layout.Length, image));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBytes bytes = good;
    int32_t length = layout.Length;
    c.spoil(bytes, layout, length);
    // The same image is reused, but Converts copies each case's bytes in before converting.
    EXPECT_FALSE(Converts(bytes, length, image));
  }
}

TEST(ST3Converter, SampleTicks) {
  struct TCase {
    TSt3Tick tick;
    uint8_t b0, b1, b2;
  };
  // Fields are tone, then the byte whose low nibble becomes the volume. Magnitude bits 8..11 land
  // in the high nibble of the first byte, as 0x123 gives 0x1F and 0x7FF gives 0x70.
  const TCase cases[] = {
      {{5, 0x0A, 0x00}, 0x0A, 0x20, 0x05},         // positive: bit 5 set
      {{-5, 0x0A, 0x00}, 0x0A, 0x00, 0x05},        // negative: clear, same magnitude
      {{0, 0x0A, 0x00}, 0x0A, 0x00, 0x00},         // zero: clear
      {{-0x123, 0x9F, 0x1F}, 0x1F, 0xDF, 0x23},    // tone and noise off, noise 31
      {{0x7FF, 0x00, 0xE3}, 0x70, 0x23, 0xFF},     // magnitude bits 8-11 in b0; v's high bits dropped
  };
  TSt3Module m = OnePattern();
  for (const TCase& c : cases) m.Samples[0].Ticks.push_back(c.tick);
  // Removing the original tick makes record tick j match case j.
  m.Samples[0].Ticks.erase(m.Samples[0].Ticks.begin());
  m.Samples[0].Start = 4;
  m.Samples[0].End = 10;
  // This second sample starts past its end, to show the length byte wrapping.
  m.Samples.push_back({10, 4, {}});
  TSt3Layout layout;
  const TBytes bytes = BuildSt3(m, &layout);
  TSpeccyModule image;
  ASSERT_TRUE(Converts(bytes, layout.Length, image));
  for (size_t j = 0; j < std::size(cases); ++j) {
    // Ticks are 3 bytes each, after the record's number byte.
    const uint32_t at = stc::kSampleRecords + 1 + 3 * static_cast<uint32_t>(j);
    EXPECT_EQ(image.Byte(at), cases[j].b0) << j;
    EXPECT_EQ(image.Byte(at + 1), cases[j].b1) << j;
    EXPECT_EQ(image.Byte(at + 2), cases[j].b2) << j;
  }
  EXPECT_EQ(image.Byte(stc::kSampleRecords + 97), 4);
  // Byte 98 is End minus Start: 10 - 4 = 6.
  EXPECT_EQ(image.Byte(stc::kSampleRecords + 98), 6);
  EXPECT_EQ(image.Byte(stc::kSampleRecords + 99), 1);      // second record, number 1
  EXPECT_EQ(image.Byte(stc::kSampleRecords + 99 + 97), 10);
  EXPECT_EQ(image.Byte(stc::kSampleRecords + 99 + 98), 250);   // 4 - 10 modulo 256
}

TEST(ST3Converter, ByteBeforeThePatternTableOnlyWhenItEndsAPattern) {
  for (const uint8_t last : {uint8_t{0xFF}, uint8_t{0x81}}) {
    TSt3Module m = OnePattern();
    // The 0x81 is always copied into the streams. The following byte is copied only when it is
    // 0xFF, as `copied` shows.
    m.BeforeTable = {0x81, last};
    TSt3Layout layout;
    const TBytes bytes = BuildSt3(m, &layout);
    TSpeccyModule image;
    ASSERT_TRUE(Converts(bytes, layout.Length, image));
    // 27 + one sample record + a one-position list + one ornament record +
    // one table entry and its 0xFF, then the streams: 7 bytes, the 0x81 and
    // perhaps the last byte.
    const uint32_t streams = 27 + 99 + 3 + 33 + 8;
    const uint32_t copied = 7 + 1 + (last == 0xFF ? 1 : 0);
    EXPECT_EQ(image.Word(stc::kSizeField), streams + copied) << int(last);
  }
}

TEST(ST3Converter, STCImagePast64KBIsRefused) {
  // 255 sample and 255 ornament addresses all naming the same bodies
  // (33,660 bytes of records) and 34,000 bytes of streams: the STC form
  // would need more than 65,536 bytes.
  TSt3Module m = OnePattern();
  m.Base = 0;
  // 255 records of 99 bytes plus 255 of 33 bytes make 33,660 bytes, since each table entry yields
  // its own record.
  m.SampleTable.assign(255, 0);
  m.OrnamentTable.assign(255, 0);
  m.Patterns[0][0] = TBytes(34000, 0x81);
  m.Patterns[0][0].push_back(0xFF);
  TSt3Layout layout;
  const TBytes bytes = BuildSt3(m, &layout);
  TSpeccyModule image;
  EXPECT_FALSE(Converts(bytes, layout.Length, image));
  ModulePtr module = NewModule();
  CopyToImage(bytes, image);
  // The loader refuses through the same conversion and leaves the module without positions.
  EXPECT_FALSE(LoadST3(image, layout.Length, *module));
  EXPECT_EQ(module->Positions.Length, 0);

  // The same with 30,000 bytes of streams fits.
  m.Patterns[0][0].resize(30000);
  // Shrinking drops the old end code, so the last byte is set to 0xFF again.
  m.Patterns[0][0].back() = 0xFF;
  const TBytes fits = BuildSt3(m, &layout);
  EXPECT_TRUE(Converts(fits, layout.Length, image));
}

TEST(ST3Converter, Title) {
  TSt3Module m = OnePattern();
  m.Block = true;
  m.Name = "A NAME";
  TSt3Layout layout;
  TBytes bytes = BuildSt3(m, &layout);
  TSpeccyModule image;
  CopyToImage(bytes, image);
  ModulePtr module = NewModule();
  ASSERT_TRUE(LoadST3(image, layout.Length, *module));
  // The block's 27-character name is kept with its trailing blanks.
  EXPECT_EQ(module->Title, "A NAME" + std::string(21, ' '));   // as it stands
  EXPECT_EQ(module->Author, "");

  // Without the block the bytes at 9 are the first sample's: no title.
  m.Block = false;
  // Printable bytes at offset 9 still give no title when there is no block.
  m.Samples[0] = {0x41, 0x42, {{0x4443, 0x45, 0x46}}};
  bytes = BuildSt3(m, &layout);
  CopyToImage(bytes, image);
  module = NewModule();
  ASSERT_TRUE(LoadST3(image, layout.Length, *module));
  EXPECT_EQ(module->Title, "");
}

TEST(ST3Converter, ModuleFromTheImage) {
  TSt3Module m;
  m.Delay = 5;
  std::vector<TSt3Tick> ticks;
  for (int j = 0; j < 32; ++j) ticks.push_back({static_cast<int16_t>(j * 3 - 40), static_cast<uint8_t>(15 - j / 3), static_cast<uint8_t>(j)});
  m.Samples = {{0, 0, ticks}, {3, 9, ticks}, {0, 0, {}}};
  m.Ornaments = {std::vector<int8_t>(32, 7), {0, 4, 7, 12}, {0, -12}};
  // Positions are (transposition, pattern) pairs, and equal pairs share one slot. Positions 0 and
  // 2 are both (0, 1), which gives slots 0, 1, 0, 2.
  m.Positions = {{0, 1}, {5, 0}, {0, 1}, {-3, 2}};
  m.Patterns = {
      {TBytes{0x61, 0x71, 0x30, 0x31, 0xFF}, TBytes{0x60, 0x20, 0x80}, TBytes{0x81}},
      {TBytes{0xA2, 0x62, 0x40, 0x8C, 0x10, 0x41, 0xFF}, TBytes{0x72, 0x61, 0x24, 0x25, 0x26}, TBytes{0x82, 0x81}},
      {TBytes{0x60, 0x50, 0xFF}, TBytes{0x81}, TBytes{0x81}},
  };
  TSt3Layout layout;
  const TBytes bytes = BuildSt3(m, &layout);
  TSpeccyModule image;
  CopyToImage(bytes, image);
  ModulePtr module = NewModule();
  ASSERT_TRUE(LoadST3(image, layout.Length, *module));
  EXPECT_EQ(module->InitialDelay, 5);
  ASSERT_EQ(module->Positions.Length, 4);
  const int expected[] = {0, 1, 0, 2};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(module->Positions.Value[k], expected[k]);
  // Slot 0 is pattern 1. Its 0xA2 gives each note two rows, so the notes land on rows 0 and 2 and
  // the length is 4.
  EXPECT_EQ(module->Pattern(0)->Rows[0].Channel[0].Note, 0x40);
  EXPECT_EQ(module->Pattern(0)->Rows[2].Channel[0].Note, 0x41);   // skip 1
  EXPECT_EQ(module->Pattern(0)->Rows[2].Envelope, 0x10);
  EXPECT_EQ(module->Pattern(0)->Length, 4);
  // Pattern 0 plays note 0x30 under transposition 5.
  EXPECT_EQ(module->Pattern(1)->Rows[0].Channel[0].Note, 0x35);
  EXPECT_EQ(module->Pattern(2)->Rows[0].Channel[0].Note, 0x50 - 3);
  ASSERT_NE(module->Sample(2), nullptr);                   // ST3 sample 1
  // Start 3 and end 9 become length 6. Ticks 2..8 repeat after tick 32: seven ticks, so the length
  // is 39.
  EXPECT_EQ(module->Sample(2)->Length, 9 + 32 - 2);        // repeat 3, length 6
  EXPECT_EQ(module->Sample(2)->Loop, 32);
  EXPECT_EQ(module->Sample(2)->Ticks[0].ToneShift, -40);
  EXPECT_EQ(module->Sample(2)->Ticks[32], module->Sample(2)->Ticks[2]);
  // No channel code selects ornament 0, so it is not made.
  EXPECT_EQ(module->Ornament(0), nullptr);
  ASSERT_NE(module->Ornament(1), nullptr);
  EXPECT_EQ(module->Ornament(1)->Steps[3], 12);
  // The whole module must play and survive saving and reloading.
  ExpectPlaysAndRoundTrips(*module, "ST3 fixture");
}

// Every file in modules/st3 must import.
TEST(ST3Converter, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/st3", ST3File); }

}  // namespace
