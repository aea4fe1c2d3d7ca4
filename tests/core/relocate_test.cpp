// Rebasing of FLS and SQT images. The images are laid out by the tests at
// offsets, then every stored address is moved by a load address; rebasing
// must give back the offsets and touch nothing else.
#include <gtest/gtest.h>

#include "core/relocate.h"

namespace {

void Put(TSpeccyModule& image, uint32_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) image.SetByte(at++, b);
}

// An FLS module laid out at offset 0: header (position list 24, ornament
// table 18, sample table 20, two patterns' streams), one ornament, one
// sample, a position list and pattern 1's three streams.
constexpr uint32_t kFlsLength = 162;
constexpr std::pair<uint32_t, uint16_t> kFlsAddresses[] = {
    {0, 24}, {2, 18}, {4, 20}, {6, 27}, {8, 30}, {10, 32}, {12, 27}, {14, 30}, {16, 32},
    {18, 34},  // ornament 1 (32 bytes at 34)
    {22, 66},  // sample 1 (96 bytes at 66, right after the ornament)
};

void LayOutFls(TSpeccyModule& image, uint16_t loadAddress) {
  for (const auto& [at, offset] : kFlsAddresses) image.SetWord(at, static_cast<uint16_t>(offset + loadAddress));
  Put(image, 24, {3, 1, 0});           // delay, pattern 1, end of the list
  Put(image, 27, {0x60, 0x10, 0xFF});  // channel A: sample 1, note; end
  Put(image, 30, {0x81, 0xFF});
  Put(image, 32, {0x81, 0xFF});
  for (uint32_t i = 0; i < 32; ++i) image.SetByte(34 + i, static_cast<uint8_t>(i & 7));
  for (uint32_t i = 0; i < 96; ++i) image.SetByte(66 + i, static_cast<uint8_t>(0x0F - (i % 3)));
}

}  // namespace

TEST(RelocateFls, FindsTheLoadAddressAndRebases) {
  for (uint16_t loadAddress : {uint16_t{0x8000}, uint16_t{0xC350}, uint16_t{0x6000}}) {
    auto expected = std::make_unique<TSpeccyModule>();
    LayOutFls(*expected, 0);
    auto image = std::make_unique<TSpeccyModule>();
    LayOutFls(*image, loadAddress);
    Available_Types type = FLSFile;
    RelocateModuleImage(*image, type, kFlsLength);
    EXPECT_EQ(type, FLSFile);
    EXPECT_EQ(image->Bytes, expected->Bytes) << loadAddress;
  }
}

TEST(RelocateFls, NoLoadAddressFitsIsUnknown) {
  auto image = std::make_unique<TSpeccyModule>();
  Available_Types type = FLSFile;
  RelocateModuleImage(*image, type, 1000);
  EXPECT_EQ(type, Unknown);

  // One byte of the stream changed: its end marker no longer meets channel B.
  LayOutFls(*image, 0x8000);
  image->SetByte(28, 0x82);
  type = FLSFile;
  RelocateModuleImage(*image, type, kFlsLength);
  EXPECT_EQ(type, Unknown);
}

TEST(RelocateFls, AddressesPastTheLengthAreUnknown) {
  auto image = std::make_unique<TSpeccyModule>();
  LayOutFls(*image, 0x8000);
  Available_Types type = FLSFile;
  RelocateModuleImage(*image, type, 100);  // sample data at 66..161 lies past 100
  EXPECT_EQ(type, FLSFile);                // ... but only the addresses are tested
  auto shortImage = std::make_unique<TSpeccyModule>();
  LayOutFls(*shortImage, 0x8000);
  type = FLSFile;
  RelocateModuleImage(*shortImage, type, 60);  // sample 1's address 66 >= 60
  EXPECT_EQ(type, Unknown);
}

namespace {
// An FLS image at load address 0 whose sample table starts at an odd offset
// (23) and whose position-list address is `positions`: the sample table walk
// runs from 23 in steps of 4 below positions + 2.
std::unique_ptr<TSpeccyModule> OddFls(uint16_t positions) {
  auto image = std::make_unique<TSpeccyModule>();
  image->SetWord(0, positions);
  image->SetWord(2, 19);  // ornament table
  image->SetWord(4, 21);  // sample table
  image->SetWord(6, 26);  // pattern 1, channel A
  image->SetWord(8, 28);  // channel B
  image->SetWord(19, 30); // ornament 1
  image->SetWord(23, 62); // sample 1
  Put(*image, 26, {0x10, 0xFF, 0x81, 0xFF});
  image->SetByte(0xFFFF, 0x77);
  return image;
}
}  // namespace

TEST(RelocateFls, SampleTableWalkThatWouldLeaveTheImageIsUnknown) {
  auto fits = OddFls(0xFFFD);  // last word at 65531
  Available_Types type = FLSFile;
  RelocateModuleImage(*fits, type, 158);
  EXPECT_EQ(type, FLSFile);

  auto leaves = OddFls(0xFFFF);  // would rebase the word at 65535
  const auto before = leaves->Bytes;
  type = FLSFile;
  RelocateModuleImage(*leaves, type, 158);
  EXPECT_EQ(type, Unknown);
  EXPECT_EQ(leaves->Bytes, before);
}

namespace {
// An SQT image with load address n = 0x1000: header, address tables from 10
// up to the pattern table at 20, the position list at 40.
std::unique_ptr<TSpeccyModule> MakeSqt(uint16_t n, uint8_t highestPattern) {
  auto image = std::make_unique<TSpeccyModule>();
  image->SetWord(0, 0x1234);
  image->SetWord(2, static_cast<uint16_t>(10 + n));  // sample table
  image->SetWord(4, static_cast<uint16_t>(14 + n));  // ornament table
  image->SetWord(6, static_cast<uint16_t>(20 + n));  // pattern table
  image->SetWord(8, static_cast<uint16_t>(60 + n));  // positions
  for (uint32_t at = 10; at < 60; at += 2) image->SetWord(at, static_cast<uint16_t>(n + 100 + at));
  // Two positions, then the end; the highest pattern sits in channel A's byte
  // of the second, with the effects bit set.
  Put(*image, 60, {0x81, 0, 0x02, 0, 0x01, 0, 3});
  Put(*image, 67, {0x01, 0, 0x01, 0, static_cast<uint8_t>(0x80 | highestPattern), 0, 3});
  return image;
}
}  // namespace

TEST(RelocateSqt, RebasesTheAddressTablesUpToTheHighestPattern) {
  auto image = MakeSqt(0x1000, 5);
  const auto before = image->Bytes;
  Available_Types type = SQTFile;
  RelocateModuleImage(*image, type, 200);
  EXPECT_EQ(type, SQTFile);
  // Count = (20 + 2 * 5) / 2 = 15: the words at 2, 4, ..., 30.
  EXPECT_EQ(image->Word(0), 0x1234);
  EXPECT_EQ(image->Word(2), 10);
  EXPECT_EQ(image->Word(4), 14);
  EXPECT_EQ(image->Word(6), 20);
  EXPECT_EQ(image->Word(8), 60);
  for (uint32_t at = 10; at <= 30; at += 2) EXPECT_EQ(image->Word(at), 100 + at) << at;
  for (uint32_t at = 32; at < kImageSize; ++at) ASSERT_EQ(image->Bytes[at], before[at]) << at;
}

TEST(RelocateSqt, LoadAddressTenLeavesTheImageUnchanged) {
  auto image = MakeSqt(0, 5);
  const auto before = image->Bytes;
  Available_Types type = SQTFile;
  RelocateModuleImage(*image, type, 200);
  EXPECT_EQ(type, SQTFile);
  EXPECT_EQ(image->Bytes, before);
}

TEST(RelocateSqt, CountPastTheImageStopsAtItsEnd) {
  // Pattern table address near the top: the count reaches past 65535.
  auto image = std::make_unique<TSpeccyModule>();
  image->SetWord(2, 0x001A);  // n = 0x10
  image->SetWord(6, 0xFFF0);  // count (0xFFE0 + 2 * 127) / 2 reaches offset 65758
  image->SetWord(8, 0x0010 + 0x100);
  Put(*image, 0x100, {0x7F, 0, 0x7F, 0, 0x7F, 0, 1});
  image->SetByte(0, 0xAB);
  image->SetByte(1, 0xCD);
  image->SetByte(0xFFFE, 0x34);
  image->SetByte(0xFFFF, 0x12);
  Available_Types type = SQTFile;
  RelocateModuleImage(*image, type, 65536);
  EXPECT_EQ(type, SQTFile);
  EXPECT_EQ(image->Word(0), 0xCDAB);            // nothing wrapped round
  EXPECT_EQ(image->Word(0xFFFE), 0x1234 - 0x10);  // the last whole word
  EXPECT_EQ(image->Word(2), 10);
}

TEST(RelocateSqt, PositionWalkStopsAtTheImageEnd) {
  auto image = std::make_unique<TSpeccyModule>();
  image->Bytes.fill(0x01);  // every entry non-zero, to the end
  image->SetWord(2, 10);
  image->SetWord(8, 0xFF00);
  Available_Types type = SQTFile;
  RelocateModuleImage(*image, type, 65536);
  EXPECT_EQ(type, SQTFile);
}

TEST(RelocateModuleImage, OtherTypesPassUnchanged) {
  for (Available_Types t : {PT3File, STCFile, FXMFile, Unknown, ST1File}) {
    auto image = MakeSqt(0x1000, 5);
    const auto before = image->Bytes;
    Available_Types type = t;
    RelocateModuleImage(*image, type, 200);
    EXPECT_EQ(type, t);
    EXPECT_EQ(image->Bytes, before);
  }
}
