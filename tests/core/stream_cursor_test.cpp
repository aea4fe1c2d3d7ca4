/*
 * Checks TStreamCursor reading a TSpeccyModule image: reads wrap from offset 0xFFFF to 0, and
 * after BeginEntry an entry may take kEntryBudget bytes, after which Byte returns 0 and Exhausted
 * turns true.
 */
#include <gtest/gtest.h>

#include "core/stream_cursor.h"

TEST(StreamCursor, ReadsWrapAtTheImageEnd) {
  TSpeccyModule image;
  image.SetByte(0xFFFE, 0x12);
  image.SetByte(0xFFFF, 0x34);
  image.SetByte(0x0000, 0x56);
  image.SetByte(0x0001, 0xFE);
  TStreamCursor in(image, 0xFFFE);
  EXPECT_EQ(in.Peek(), 0x12);
  // BigWord reads the high byte first (0x12 then 0x34), while Word at 0xFFFF reads the low byte
  // first, giving 0x5634 across the wrap.
  EXPECT_EQ(in.BigWord(), 0x1234);
  EXPECT_EQ(in.Offset(), 0);   // wrapped
  EXPECT_EQ(in.Byte(), 0x56);
  EXPECT_EQ(in.SignedByte(), -2);
  in.SetOffset(0xFFFF);
  EXPECT_EQ(in.Word(), 0x5634);
  EXPECT_FALSE(in.Exhausted());
}

TEST(StreamCursor, BudgetEndsAnEntryAfter65536Bytes) {
  TSpeccyModule image;
  image.Bytes.fill(0x07);
  TStreamCursor in(image, 0x8000);
  in.BeginEntry();
  uint32_t taken = 0;
  while (true) {
    const uint8_t b = in.Byte();
    if (in.Exhausted()) {
      EXPECT_EQ(b, 0);
      break;
    }
    ++taken;
    ASSERT_LE(taken, kEntryBudget);
  }
  EXPECT_EQ(taken, kEntryBudget);
  // Taking the whole budget walks exactly once round the 65536-byte image, so the offset lands
  // back on 0x8000.
  EXPECT_EQ(in.Offset(), 0x8000);   // once round the image
  in.Skip(5);
  EXPECT_TRUE(in.Exhausted());
}

TEST(StreamCursor, EachEntryGetsAFullBudget) {
  TSpeccyModule image;
  TStreamCursor in(image, 0);
  for (int entry = 0; entry < 3; ++entry) {
    in.BeginEntry();
    in.Skip(kEntryBudget);
    EXPECT_FALSE(in.Exhausted()) << entry;
  }
}
