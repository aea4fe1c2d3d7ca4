// The STF depacker: each operation, overlapping copies, the output limit of
// 21,497 bytes, and the failures that leave the image as it was.
#include <gtest/gtest.h>

#include <optional>

#include "importers/stf_depacker.h"
#include "support/stf_image.h"

namespace {

// Depacks `packed`; answers the unpacked bytes, or nothing on failure (the
// image and length are then checked to be unchanged).
std::optional<TBytes> Depack(const TBytes& packed) {
  auto image = ImageOf(packed);
  image->Bytes[kImageSize - 1] = 0x5A;   // a byte past the data, to see it kept
  const auto before = std::make_unique<TSpeccyModule>(*image);
  int32_t length = static_cast<int32_t>(packed.size());
  if (!DepackSTF(*image, length)) {
    EXPECT_EQ(length, static_cast<int32_t>(packed.size()));
    EXPECT_TRUE(image->Bytes == before->Bytes) << "a failure changed the image";
    return std::nullopt;
  }
  EXPECT_EQ(image->Bytes[kImageSize - 1], 0x5A);
  return TBytes(image->Bytes.begin(), image->Bytes.begin() + length);
}

TBytes Repeat(size_t count, uint8_t value) { return TBytes(count, value); }

TEST(STFDepacker, EndCodeLiteralAndFill) {
  EXPECT_EQ(Depack({0x41, 0x03}), TBytes{0x41});
  EXPECT_EQ(Depack({0x63, 0x0E, 0x61, 0x62, 0x03}), (TBytes{0x61, 0x62, 0x63}));
  EXPECT_EQ(Depack({0x00, 0x0C, 0x07, 0x03}), (TBytes{0x07, 0x07, 0x07, 0x07, 0x00}));
}

TEST(STFDepacker, EachOperation) {
  struct TCase { const char* what; TBytes codes; TBytes expected; };
  // Every stream is preceded by byte 0 = 0xEE, the last byte written.
  const TCase cases[] = {
      {"7: two bytes of 0xFF", {0x07}, {0xFF, 0xFF}},
      {"7: two bytes of 0", {0x0F}, {0x00, 0x00}},
      {"7: two bytes of 30", {0xFF}, {30, 30}},
      {"6: one literal byte", {0x06, 0x99}, {0x99}},
      {"6: 32 literal bytes", Concat({{0xFE}, Repeat(32, 0x44)}), Repeat(32, 0x44)},
      {"4: 3 bytes", {0x04, 0x21}, Repeat(3, 0x21)},
      {"4: 34 bytes", {0xFC, 0x22}, Repeat(34, 0x22)},
      {"0: 3 bytes", {0x00, 0x00, 0x23}, Repeat(3, 0x23)},
      {"0: 256 x 1 + 4 + 3 bytes", {0x08, 0x04, 0x24}, Repeat(263, 0x24)},
      {"1: copy 3 from offset 2", {0x0E, 1, 2, 0x01, 0x02}, {1, 2, 1, 2, 1}},
      {"1: copy 10 from offset 3", {0x16, 1, 2, 3, 0xE1, 0x03}, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}},
      {"2: copy 3 + n from offset lo", {0x0E, 7, 8, 0x02, 0x02, 0x02}, {7, 8, 7, 8, 7, 8, 7}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Depack(Concat({{0xEE}, c.codes, {0x03}})), Concat({c.expected, {0xEE}}));
  }
}

TEST(STFDepacker, ShortCopyTakesBitTwoIntoTheOffset) {
  // 300 bytes: 0x10, then 0x20 .. ; c = 0x05 (operation 5): offset 256 + lo.
  TBytes codes{0x08, 0x01, 0x10, 0x06, 0x20};   // 256 + 1 + 3 = 260 bytes of 0x10, then 0x20
  codes.insert(codes.end(), {0x05, 0x04});      // offset 256 + 4 = 260: the first bytes, count 3
  const auto out = Depack(Concat({{0xEE}, codes, {0x03}}));
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 260u + 1 + 3 + 1);
  EXPECT_EQ((*out)[260], 0x20);
  EXPECT_EQ(TBytes(out->begin() + 261, out->begin() + 264), (TBytes{0x10, 0x10, 0x10}));
  // Bits 3 and 4 too: c = 0x1D is offset 7 x 256 + lo with count 3.
  TBytes longer{0x38, 0xFD, 0x11, 0x06, 0x30, 0x1D, 0x00};   // 2048 bytes, 0x30, then offset 1792
  const auto far = Depack(Concat({{0xEE}, longer, {0x03}}));
  ASSERT_TRUE(far);
  EXPECT_EQ(far->size(), 2048u + 1 + 3 + 1);
  EXPECT_EQ((*far)[2049], 0x11);
  // Offset 2047 after 1,000 bytes reaches before the output's start.
  EXPECT_FALSE(Depack(Concat({{0xEE}, {0x18, 0xE5, 0x11, 0x1D, 0xFF}, {0x03}})));
}

TEST(STFDepacker, OverlappingCopiesRepeatTheLastBytes) {
  // Offset 1, count 5: c = 0x41 ((c >> 5) + 3 = 5).
  EXPECT_EQ(Depack({0xEE, 0x06, 0x77, 0x41, 0x01, 0x03}), (TBytes{0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0xEE}));
  // Long copy, offset 2, count 258.
  const auto out = Depack({0xEE, 0x0E, 0x01, 0x02, 0x02, 0xFF, 0x02, 0x03});
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 2u + 258 + 1);
  for (size_t i = 0; i < 260; ++i) EXPECT_EQ((*out)[i], i % 2 == 0 ? 1 : 2) << i;
}

TEST(STFDepacker, OffsetZeroReadsTheByteAboutToBeWritten) {
  // The output starts zeroed: a copy from offset 0 writes zeros.
  EXPECT_EQ(Depack({0xEE, 0x06, 0x55, 0x01, 0x00, 0x03}), (TBytes{0x55, 0, 0, 0, 0xEE}));
}

TEST(STFDepacker, Failures) {
  struct TCase { const char* what; TBytes packed; };
  const TCase cases[] = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"no end code", {0x41, 0x06, 0x01}},
      {"copy operand missing", {0x98, 0xF2}},
      {"second copy operand missing", {0x98, 0x06, 0x01, 0x02, 0x05}},
      {"fill operand missing", {0x41, 0x04}},
      {"long fill operand missing", {0x41, 0x00, 0x05}},
      {"literal past the data", {0x41, 0x0E, 0x61}},
      {"copy before the output", {0x41, 0x06, 0x01, 0x01, 0x02, 0x03}},
      {"long copy before the output", {0x41, 0x06, 0x01, 0x0A, 0x00, 0x00, 0x03}},
  };
  for (const TCase& c : cases) EXPECT_FALSE(Depack(c.packed)) << c.what;
}

// Fills of 8,194 bytes (the longest) up to `total`, then the end code.
TBytes FillsTo(int32_t total) {
  TBytes codes{0xEE};
  int32_t made = 0;
  while (made < total) {
    const int32_t n = std::min(total - made, 8194);
    if (n >= 3) {
      const int32_t m = n - 3;
      codes.insert(codes.end(), {static_cast<uint8_t>((m >> 8) << 3), static_cast<uint8_t>(m & 0xFF), 0x01});
    } else {
      codes.push_back(static_cast<uint8_t>(((n - 1) << 3) | 0x06));   // literal bytes
      codes.insert(codes.end(), static_cast<size_t>(n), 0x01);
    }
    made += n;
  }
  codes.push_back(0x03);
  return codes;
}

TEST(STFDepacker, OutputLimit) {
  // 21,496 bytes and the end code: exactly 21,497.
  const auto fits = Depack(FillsTo(kSTFUnpackedMax - 1));
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->size(), static_cast<size_t>(kSTFUnpackedMax));
  EXPECT_EQ(fits->back(), 0xEE);
  // 21,497 bytes leave the end code no room.
  EXPECT_FALSE(Depack(FillsTo(kSTFUnpackedMax)));
  // A fill that would pass the limit.
  EXPECT_FALSE(Depack(FillsTo(kSTFUnpackedMax + 100)));
  // A stream that goes on to the limit without the end code.
  TBytes endless = FillsTo(kSTFUnpackedMax);
  endless.pop_back();
  EXPECT_FALSE(Depack(endless));
}

TEST(STFDepacker, PackedFixtureUnpacksToItself) {
  TSTFSong song;
  song.Title = "A SONG OF OUR OWN";
  song.Cell(1, 0, 0, 0x34, 0x10, 0x00);
  const TBytes data = BuildSTF(song);
  EXPECT_EQ(Depack(PackSTF(data)), data);
}

}  // namespace
