// The ".ay" reader: fields of a packed song, and every way a container can
// point outside itself.
#include "z80player/ay_file.h"

#include <gtest/gtest.h>

#include "ay_pack.h"
#include "runtime/run_error.h"
#include "support/testdata.h"

using namespace chipvoice;

namespace {

// Fills every song field with fixed values, and tests change single fields such as Length or Init
// to tell songs apart.
TPackSong SongWithBlocks(std::vector<TPackBlock> blocks) {
  TPackSong song;
  song.Length = 300;
  song.RegisterHigh = 0x12;
  song.RegisterLow = 0x34;
  song.Stack = 0xF000;
  song.Init = 0x8000;
  song.Interrupt = 0x8010;
  song.Blocks = std::move(blocks);
  return song;
}

TAYImage Image(const std::vector<uint8_t>& bytes) {
  return TAYImage::FromBytes(bytes.data(), bytes.size());
}

// Position of the first block entry of song 0 in a packed file.
int32_t FirstBlockEntry(const TAYImage& image) {
  // Follows the chain that PackAY writes: the header's song-table offset, then the song entry's
  // data offset, then the data record's block-list offset.
  int32_t entry = image.Follow(kAYSongsOffsetField);
  int32_t data = image.Follow(entry + kAYSongDataOffsetField);
  return image.Follow(data + kAYBlocksOffsetField);
}

// Big-endian, as PackAY writes its words, so a patched field reads the same way as a packed one.
void PutWord(std::vector<uint8_t>& bytes, int32_t at, uint16_t value) {
  bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(value >> 8);
  bytes[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(value);
}

}  // namespace

// Two songs with different blocks, Length and Init. Reading song 1 must return its own values and
// the shared ones, and each block's FileOffset must point at that block's first byte in the file
// (4 and 6).
TEST(AYFile, ReadsTheFieldsOfTheChosenSong) {
  TPackSong first = SongWithBlocks({{0x8000, {1, 2, 3}}});
  TPackSong second = SongWithBlocks({{0x9000, {4, 5}}, {0x4000, {6}}});
  second.Length = 77;
  second.Init = 0x9001;
  auto bytes = PackAY({first, second});
  TAYSong song = ReadAYSong(Image(bytes), 1);
  EXPECT_EQ(song.Length, 77);
  EXPECT_EQ(song.RegisterHigh, 0x12);
  EXPECT_EQ(song.RegisterLow, 0x34);
  EXPECT_EQ(song.Stack, 0xF000);
  EXPECT_EQ(song.Init, 0x9001);
  EXPECT_EQ(song.Interrupt, 0x8010);
  EXPECT_EQ(song.FirstBlockAddress, 0x9000);
  ASSERT_EQ(song.Blocks.size(), 2u);
  EXPECT_EQ(song.Blocks[0].Address, 0x9000);
  EXPECT_EQ(song.Blocks[0].Length, 2);
  EXPECT_EQ(bytes[static_cast<size_t>(song.Blocks[0].FileOffset)], 4);
  EXPECT_EQ(song.Blocks[1].Address, 0x4000);
  EXPECT_EQ(bytes[static_cast<size_t>(song.Blocks[1].FileOffset)], 6);
}

// With two songs, numbers 0 and 1 read, while 2 and -1 both throw.
TEST(AYFile, SongNumberOutsideTheTableIsRejected) {
  auto bytes = PackAY({SongWithBlocks({}), SongWithBlocks({})});
  TAYImage image = Image(bytes);
  EXPECT_NO_THROW(ReadAYSong(image, 0));
  EXPECT_NO_THROW(ReadAYSong(image, 1));
  EXPECT_THROW(ReadAYSong(image, 2), TRunError);
  EXPECT_THROW(ReadAYSong(image, -1), TRunError);
}

// 32 bytes loaded at 0xFFF0 run past the 64K address space, so only 0x10000 - 0xFFF0 = 16 of them
// are kept.
TEST(AYFile, BlockIsCutAtTheEndOfMemory) {
  auto bytes = PackAY({SongWithBlocks({{0xFFF0, std::vector<uint8_t>(32, 7)}})});
  TAYSong song = ReadAYSong(Image(bytes), 0);
  ASSERT_EQ(song.Blocks.size(), 1u);
  EXPECT_EQ(song.Blocks[0].Length, 16);
}

// The block's length field (entry + 2) is raised to 1000. The length read back is 4, because the
// block's bytes end the packed file.
TEST(AYFile, BlockIsCutAtTheEndOfTheFile) {
  auto bytes = PackAY({SongWithBlocks({{0x8000, {1, 2, 3, 4}}})});
  TAYImage packed = Image(bytes);
  PutWord(bytes, FirstBlockEntry(packed) + 2, 1000);
  TAYSong song = ReadAYSong(Image(bytes), 0);
  ASSERT_EQ(song.Blocks.size(), 1u);
  EXPECT_EQ(song.Blocks[0].Length, 4);  // the block's bytes end the file
}

// A block with no bytes adds nothing to Blocks, but FirstBlockAddress still comes from it (0x7000)
// and not from the first block that has bytes.
TEST(AYFile, EmptyBlockIsSkippedButItsAddressStillStartsTheSong) {
  auto bytes = PackAY({SongWithBlocks({{0x7000, {}}, {0x8000, {9}}})});
  TAYSong song = ReadAYSong(Image(bytes), 0);
  EXPECT_EQ(song.FirstBlockAddress, 0x7000);
  ASSERT_EQ(song.Blocks.size(), 1u);
  EXPECT_EQ(song.Blocks[0].Address, 0x8000);
}

// A block whose bytes would start among the 16 zeros after the file is cut
// to nothing and skipped; one whose offset leaves the file and its zeros is
// refused before anything there is read.
TEST(AYFile, BlockOffsetOutsideTheFileIsSkippedOrRejected) {
  // Each target is a position counted from the start of the file, and a patched copy is read for
  // each one. The block entry's offset field is at entry + 4.
  auto bytes = PackAY({SongWithBlocks({{0x8000, {1, 2}}})});
  int32_t entry = FirstBlockEntry(Image(bytes));
  const auto size = static_cast<int32_t>(bytes.size());
  struct Case { const char* what; int32_t target; bool read; size_t blocks; };
  const Case cases[] = {
      {"before the file", -1, false, 0},
      {"far before the file", -30000, false, 0},
      {"start of the file", 0, true, 1},
      {"end of the file (nothing to copy)", size, true, 0},
      {"just past the end of the file", size + 1, true, 0},
      {"on the last trailing zero", size + kAYTrailingZeros - 1, true, 0},
      {"past the trailing zeros", size + kAYTrailingZeros, false, 0},
      {"far past the file", size + 30000, false, 0},
  };
  for (const Case& c : cases) {
    auto patched = bytes;
    // The offset field counts from its own position, so the stored value is target - (entry + 4).
    // Casting to uint16_t wraps negative distances: a target of -1 gives -(entry + 5).
    PutWord(patched, entry + 4, static_cast<uint16_t>(c.target - (entry + 4)));
    if (!c.read) {
      EXPECT_THROW(ReadAYSong(Image(patched), 0), TRunError) << c.what;
      continue;
    }
    const TAYSong song = ReadAYSong(Image(patched), 0);
    EXPECT_EQ(song.FirstBlockAddress, 0x8000) << c.what;
    EXPECT_EQ(song.Blocks.size(), c.blocks) << c.what;
  }
}

// Each of the four offset fields on the path to the block list is patched, once to point one byte
// before the file and once to point 20 bytes past its end. Every one of these reads must throw.
TEST(AYFile, OffsetFieldsPointingOutsideAreRejected) {
  auto bytes = PackAY({SongWithBlocks({{0x8000, {1}}})});
  TAYImage image = Image(bytes);
  int32_t entry = image.Follow(kAYSongsOffsetField);
  int32_t data = image.Follow(entry + kAYSongDataOffsetField);
  const int32_t fields[] = {kAYSongsOffsetField, entry + kAYSongDataOffsetField,
                            data + kAYPointsOffsetField, data + kAYBlocksOffsetField};
  for (int32_t field : fields) {
    for (int32_t distance : {-field - 1, static_cast<int32_t>(bytes.size()) + 20 - field}) {
      auto patched = bytes;
      PutWord(patched, field, static_cast<uint16_t>(distance));
      EXPECT_THROW(ReadAYSong(Image(patched), 0), TRunError) << field << " " << distance;
    }
  }
}

// The file is cut exactly where the block list starts.
TEST(AYFile, TheSixteenTrailingZerosEndABlockList) {
  // The list's end marker cut off by a short file: the zeros after the file
  // end it, as they would in the loader's image.
  auto bytes = PackAY({SongWithBlocks({})});
  TAYImage image = Image(bytes);
  int32_t list = FirstBlockEntry(image);
  bytes.resize(static_cast<size_t>(list));
  TAYSong song = ReadAYSong(Image(bytes), 0);
  EXPECT_TRUE(song.Blocks.empty());
}

// Reads every prefix of a packed file, from 0 bytes to all of them. Each read either throws
// TRunError or returns blocks whose bytes lie wholly inside the prefix.
TEST(AYFile, EveryTruncationIsReadOrRejectedWithinTheImage) {
  auto bytes = PackAY({SongWithBlocks({{0x8000, {1, 2, 3}}, {0x9000, {4, 5}}})});
  for (size_t n = 0; n <= bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    try {
      TAYSong song = ReadAYSong(Image(cut), 0);
      for (const TAYBlock& b : song.Blocks) {
        EXPECT_GE(b.FileOffset, 0);
        EXPECT_LE(b.FileOffset + b.Length, static_cast<int32_t>(n));
      }
    } catch (const TRunError&) {
    }
  }
}

// Each shared file must read every one of its songs with at least one block, and reading one song
// past the last must throw.
TEST(AYFile, SharedTestFilesHaveEverySongReadable) {
  struct Case { const char* file; int32_t songs; };
  const Case cases[] = {{"pinebit_zxmusicfm_fuxoft-commando.ay", 1},
                        {"pinebit_zxmusicfm_matty-batman-cathedral.ay", 7}};
  AYT_NEED_TESTDATA(TestDataPath("ay"));
  for (const Case& c : cases) {
    TAYImage image = TAYImage::FromFile(TestDataPath("ay").append(c.file).string());
    for (int32_t s = 0; s < c.songs; ++s) {
      TAYSong song = ReadAYSong(image, s);
      EXPECT_FALSE(song.Blocks.empty()) << c.file << " " << s;
    }
    EXPECT_THROW(ReadAYSong(image, c.songs), TRunError) << c.file;
  }
}

// Its last two songs give their second block a negative offset (a
// distance past 32767 read as signed): those two are refused, the others read.
TEST(AYFile, SharedFileWithNegativeBlockOffsetsRefusesThoseSongsOnly) {
  // Songs 0 to 6 each give two blocks, and songs 7 and 8 throw.
  AYT_NEED_TESTDATA(TestDataPath("ay"));
  const TAYImage image = TAYImage::FromFile(TestDataPath("ay").append("demos_smc1.ay").string());
  for (int32_t s = 0; s < 7; ++s) EXPECT_EQ(ReadAYSong(image, s).Blocks.size(), 2u) << s;
  EXPECT_THROW(ReadAYSong(image, 7), TRunError);
  EXPECT_THROW(ReadAYSong(image, 8), TRunError);
}

// A path that does not exist fails as TRunError.
TEST(AYFile, MissingFileFails) {
  EXPECT_THROW(TAYImage::FromFile("/nonexistent/none.ay"), TRunError);
}
