// ".ay" containers of the two tracker kinds, built by the tests: texts,
// the song data of each kind, and distances that point outside the file.
#include <gtest/gtest.h>

#include "core/filereader.h"
#include "runtime/run_error.h"
#include "support/temp_file.h"
#include "support/testdata.h"

namespace {

// Stores the low 16 bits of `value`, high byte first; negatives go in as two's complement, so -2
// becomes FF FE, and only -32768 to 32767 come back unchanged.
void PutBigWord(std::vector<uint8_t>& file, size_t at, int32_t value) {
  file[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
  file[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

// Header, author text, song name, song table entry, then the song data.
struct TAyFile {
  // The whole file, plus the offsets of the 4-byte song table entry and of the song data, which
  // the tests patch or compare against.
  std::vector<uint8_t> bytes;
  size_t entry = 0;
  size_t data = 0;
};

// Each pointer field holds a signed distance from its own position: header byte 12 to the author
// text, header byte 18 to the entry, the entry to the name, entry + 2 to the data. With author "a"
// and name "b", the author sits at 20, the name at 22, the entry at 24 and the data at 28, so the
// fields hold 8, 6, -2 and 2.
TAyFile MakeAy(const char* kind, const std::string& author, const std::string& name,
               const std::vector<uint8_t>& songData) {
  TAyFile ay;
  auto& f = ay.bytes;
  f.assign(20, 0);
  // Bytes 8 to 19 stay 0 apart from the two distances written at the end.
  std::copy_n("ZXAY", 4, f.begin());
  std::copy_n(kind, 4, f.begin() + 4);
  const size_t authorAt = f.size();
  f.insert(f.end(), author.begin(), author.end());
  f.push_back(0);
  const size_t nameAt = f.size();
  f.insert(f.end(), name.begin(), name.end());
  f.push_back(0);
  ay.entry = f.size();
  f.resize(f.size() + 4, 0);
  ay.data = f.size();
  f.insert(f.end(), songData.begin(), songData.end());
  // Distances are written last, once every offset is known.
  PutBigWord(f, 12, static_cast<int32_t>(authorAt) - 12);
  PutBigWord(f, 18, static_cast<int32_t>(ay.entry) - 18);
  PutBigWord(f, ay.entry, static_cast<int32_t>(nameAt - ay.entry));
  PutBigWord(f, ay.entry + 2, static_cast<int32_t>(ay.data - (ay.entry + 2)));
  return ay;
}

// Eight leading zero bytes, then `body` bytes of a repeating pattern; the tests below find the
// body in the image after skipping those eight.
std::vector<uint8_t> St11Data(size_t body) {
  std::vector<uint8_t> data(8 + body);
  for (size_t i = 8; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  return data;
}

// Results of one read; Read puts it on the heap, since the image is a full 65,536-byte space.
struct TRead {
  TSpeccyModule image;
  TModuleFileInfo info;
  Available_Types type = Unknown;
};

// Writes the bytes to a temporary file with the .ay extension, so the reader handles them as a
// container.
std::unique_ptr<TRead> Read(const std::vector<uint8_t>& bytes) {
  TTempFile file("song.ay", bytes);
  auto r = std::make_unique<TRead>();
  r->type = ReadModuleFile(r->image, file.Path(), r->info);
  return r;
}

}  // namespace

TEST(AyContainer, AmadSongData) {
  // Fourteen bytes come ahead of the body: from them the reader takes load address 0xC000,
  // container byte 0x2A and a play length of 774; the ten body bytes 0xA1 to 0xAA follow.
  std::vector<uint8_t> data = {0xC0, 0x00, 0x2A, 3, 0x01, 0x02, 9, 9, 9, 9, 9, 9, 9, 9};
  for (uint8_t i = 1; i <= 10; ++i) data.push_back(static_cast<uint8_t>(0xA0 + i));
  const auto r = Read(MakeAy("AMAD", " \tFuxoft\r\n", "Commando", data).bytes);
  EXPECT_EQ(r->type, FXMFile);
  EXPECT_EQ(r->info.LoadAddress, 0xC000);
  EXPECT_EQ(r->info.ContainerByte, 0x2A);
  EXPECT_EQ(r->info.PlayLength, 258 * 3);
  EXPECT_EQ(r->info.Size, 10);
  // Whitespace around the author text, tabs and line ends included, is trimmed.
  EXPECT_EQ(r->info.Author, "Fuxoft");
  EXPECT_EQ(r->info.Title, "Commando");
  // The body fills 0xC000 to 0xC009, and nothing is written on either side.
  EXPECT_EQ(r->image.Byte(0xC000), 0xA1);
  EXPECT_EQ(r->image.Byte(0xC009), 0xAA);
  EXPECT_EQ(r->image.Byte(0xC00A), 0);
  EXPECT_EQ(r->image.Byte(0xBFFF), 0);
}

TEST(AyContainer, TextsAreTrimmedThenCutTo32) {
  const std::string longAuthor = "  " + std::string(40, 'a') + "  ";
  const std::string longName = "\x01" + std::string(31, 'n') + "   ";
  // The author, 40 letters after trimming, is cut to 32; the name loses its leading 0x01 byte and
  // its trailing spaces, leaving 31 letters. 3585 is the smallest body that reads.
  const auto r = Read(MakeAy("ST11", longAuthor, longName, St11Data(3585)).bytes);
  EXPECT_EQ(r->type, ST1File);
  EXPECT_EQ(r->info.Author, std::string(32, 'a'));
  EXPECT_EQ(r->info.Title, std::string(31, 'n'));
}

TEST(AyContainer, St11BodyIsCutToWholePatterns) {
  const auto ay = MakeAy("ST11", "", "", St11Data(3585 + 100));
  const auto r = Read(ay.bytes);
  EXPECT_EQ(r->type, ST1File);
  // 3685 bytes hold 3009 + 576 + 100; the 100 left over after one whole 576-byte pattern are
  // dropped, leaving 3585.
  EXPECT_EQ(r->info.Size, 3585);
  EXPECT_TRUE(std::equal(r->image.Bytes.begin(), r->image.Bytes.begin() + 3585,
                         ay.bytes.begin() + static_cast<std::ptrdiff_t>(ay.data + 8)));
  // Nothing after the kept body reaches the image.
  EXPECT_EQ(r->image.Byte(3585), 0);
  EXPECT_EQ(r->info.Title, "");
}

TEST(AyContainer, St11BodySizeLimits) {
  // Bodies are 3009 bytes plus whole 576-byte patterns: 3584 lacks a pattern, 3009 + 108 * 576 +
  // 575 = 65,792 keeps 108 patterns (65,217 bytes), and 3009 + 109 * 576 = 65,793 would make 109
  // patterns, which is refused.
  const std::pair<size_t, Available_Types> cases[] = {
      {3584, Unknown}, {3585, ST1File}, {3009 + 108 * 576 + 575, ST1File}, {3009 + 109 * 576, Unknown},
  };
  for (const auto& [body, type] : cases) {
    EXPECT_EQ(Read(MakeAy("ST11", "x", "y", St11Data(body)).bytes)->type, type) << body;
  }
}

TEST(AyContainer, OtherKindsAreUnknown) {
  EXPECT_EQ(Read(MakeAy("EMUL", "a", "b", St11Data(4000)).bytes)->type, Unknown);
  auto wrongId = MakeAy("ST11", "a", "b", St11Data(4000));
  // Changing the first byte of "ZXAY" makes the file unknown even with a valid kind.
  wrongId.bytes[0] = 'z';
  EXPECT_EQ(Read(wrongId.bytes)->type, Unknown);
}

TEST(AyContainer, DistancesOutsideTheFileAreUnknown) {
  const auto good = MakeAy("AMAD", "a", "b", std::vector<uint8_t>(20, 1));
  const int32_t size = static_cast<int32_t>(good.bytes.size());
  ASSERT_EQ(Read(good.bytes)->type, FXMFile);
  struct TCase {
    size_t field;
    int32_t fieldPosition;
  };
  const TCase fields[] = {{12, 12}, {18, 18}, {good.entry, static_cast<int32_t>(good.entry)},
                          {good.entry + 2, static_cast<int32_t>(good.entry + 2)}};
  for (const TCase& c : fields) {
    // Targets are one byte before the file, as far back as a distance reaches (-32768), exactly
    // the end, and past it; each goes into one field of a copy of a valid file.
    for (int32_t target : {-1, -32768 + c.fieldPosition, size, size + 100}) {
      auto bad = good.bytes;
      const int32_t distance = target - c.fieldPosition;
      // Keeps only distances the 16-bit field can hold.
      if (distance < -32768 || distance > 32767) continue;
      PutBigWord(bad, c.field, distance);
      EXPECT_EQ(Read(bad)->type, Unknown) << "field " << c.field << " target " << target;
    }
  }
}

// Reads that run past the file's end throw TRunError instead of returning Unknown, unlike the bad
// distances above.
TEST(AyContainer, ShortFixedReadsThrow) {
  // Header cut short.
  EXPECT_THROW(Read({'Z', 'X', 'A', 'Y', 'A', 'M', 'A', 'D'}), TRunError);
  // An author text that the file ends before its 0 byte.
  auto noZero = MakeAy("AMAD", "a", "b", std::vector<uint8_t>(20, 1));
  // Points the author distance at the last byte, a 1 from the song data, so no 0 byte ends the
  // text inside the file.
  PutBigWord(noZero.bytes, 12, static_cast<int32_t>(noZero.bytes.size()) - 1 - 12);
  EXPECT_THROW(Read(noZero.bytes), TRunError);
  // "AMAD" song data cut short.
  EXPECT_THROW(Read(MakeAy("AMAD", "a", "b", {0xC0, 0x00, 1}).bytes), TRunError);
}

TEST(AyContainer, RealZ80MusicFilesAreNotTrackerMusic) {
  AYT_NEED_TESTDATA(TestDataPath("ay"));
  for (const char* name : {"pinebit_zxmusicfm_fuxoft-commando.ay", "pinebit_zxmusicfm_matty-batman-cathedral.ay"}) {
    TSpeccyModule image;
    TModuleFileInfo info;
    // Real files of this container hold code-driven music rather than tracker songs and read as
    // Unknown.
    EXPECT_EQ(ReadModuleFile(image, TestDataPath("ay").append(name).string(), info), Unknown) << name;
  }
}
