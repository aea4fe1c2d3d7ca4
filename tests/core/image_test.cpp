/*
 * Checks TSpeccyModule byte and word access across the 0xFFFF to 0x0000 wrap, in both byte orders,
 * plus signed byte reads.
 */
#include <gtest/gtest.h>

#include "core/image.h"

TEST(Image, ReadsWrapAt64K) {
  TSpeccyModule image;
  image.SetByte(0xFFFF, 0x34);
  image.SetByte(0x0000, 0x12);
  EXPECT_EQ(image.Word(0xFFFF), 0x1234);
  EXPECT_EQ(image.BigWord(0xFFFF), 0x3412);
  EXPECT_EQ(image.Byte(0x10000), 0x12);
  EXPECT_EQ(image.SignedByte(0xFFFF), 0x34);
  image.SetByte(5, 0xFF);
  EXPECT_EQ(image.SignedByte(5), -1);
  image.SetWord(0xFFFF, 0xBEEF);
  EXPECT_EQ(image.Byte(0xFFFF), 0xEF);
  EXPECT_EQ(image.Byte(0), 0xBE);
}
