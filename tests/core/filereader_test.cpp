// Module file reading: extensions, the two-module footer, ".fxm" files and
// the real PT3 files of the shared test data. Files are made by the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "core/filereader.h"
#include "runtime/run_error.h"
#include "support/temp_file.h"
#include "support/testdata.h"

namespace {

// Bytes 0, 1, 2, ... (mod 251, so no run of the pattern lines up with 256).
std::vector<uint8_t> Counting(size_t count, uint8_t start = 1) {
  // Values count up from `start` and wrap at 251, so 250 is followed by 0 and 251 to 255 never
  // occur.
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((start + i) % 251);
  return bytes;
}

// Sixteen bytes: each identifier followed by its size, low byte first, then the four marker bytes
// "02TS".
void AppendFooter(std::vector<uint8_t>& file, const char* id1, uint16_t size1, const char* id2,
                  uint16_t size2) {
  file.insert(file.end(), id1, id1 + 4);
  file.push_back(static_cast<uint8_t>(size1 & 0xFF));
  file.push_back(static_cast<uint8_t>(size1 >> 8));
  file.insert(file.end(), id2, id2 + 4);
  file.push_back(static_cast<uint8_t>(size2 & 0xFF));
  file.push_back(static_cast<uint8_t>(size2 >> 8));
  file.insert(file.end(), {'0', '2', 'T', 'S'});
}

// Compares `count` bytes of `bytes` from `from` with the image from `at`; the caller keeps both
// ranges in bounds.
bool ImageHolds(const TSpeccyModule& image, uint32_t at, const std::vector<uint8_t>& bytes,
                size_t from, size_t count) {
  return std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                    bytes.begin() + static_cast<std::ptrdiff_t>(from + count), image.Bytes.begin() + at);
}

// True when every image byte from `at` to the end is 0, meaning nothing was written past the
// module.
bool ImageZeroFrom(const TSpeccyModule& image, uint32_t at) {
  return std::all_of(image.Bytes.begin() + at, image.Bytes.end(), [](uint8_t b) { return b == 0; });
}

// Results of one read, kept on the heap since the image holds 65,536 bytes.
struct TRead {
  TSpeccyModule image;
  TModuleFileInfo info;
  Available_Types type = Unknown;
};

std::unique_ptr<TRead> Read(const std::string& path) {
  auto r = std::make_unique<TRead>();
  r->type = ReadModuleFile(r->image, path, r->info);
  return r;
}

}  // namespace

// The extension is lowercased and taken from the last dot after the last '/'; a name that starts
// with its only dot has none, and a trailing dot gives ".".
TEST(FileExtension, LastDotAfterTheLastSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"song.PT3", ".pt3"}, {"dir/a.b.Stc", ".stc"}, {"dir.pt3/song", ""}, {".pt3", ""},
      {"dir/.pt3", ""},     {"x.", "."},             {"noext", ""},        {"a/b/c.AY", ".ay"},
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(FileExtension(name), ext) << name;
}

// ".ay" maps to FXMFile like ".fxm"; only whole extensions match, so ".pt" and ".pt33" are
// unknown.
TEST(ExtensionType, TheEighteenExtensions) {
  const std::pair<const char*, Available_Types> cases[] = {
      {"a.pt2", PT2File}, {"a.pt1", PT1File}, {"a.st1", ST1File}, {"a.stc", STCFile},
      {"a.st3", ST3File}, {"a.stf", STFFile}, {"a.stp", STPFile}, {"a.sqt", SQTFile},
      {"a.asc", ASCFile}, {"a.as0", ASC0File}, {"a.psc", PSCFile}, {"a.fls", FLSFile},
      {"a.gtr", GTRFile}, {"a.ftc", FTCFile}, {"a.fxm", FXMFile}, {"a.ay", FXMFile},
      {"a.psm", PSMFile}, {"a.pt3", PT3File}, {"a.txt", Unknown}, {"a.pt", Unknown},
      {"a.pt33", Unknown}, {"pt3", Unknown},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(ExtensionType(name), type) << name;
}

// Identifiers must match exactly, upper case and '!' included; ST1 and FXM have none. The numeric
// values of two enumerators are pinned as well.
TEST(ModuleTypeFromId, TheTwelveIdentifiers) {
  const std::pair<const char*, Available_Types> cases[] = {
      {"PT1!", PT1File}, {"PT2!", PT2File}, {"PT3!", PT3File}, {"ASC!", ASCFile},
      {"PSC!", PSCFile}, {"FTC!", FTCFile}, {"STC!", STCFile}, {"PSM!", PSMFile},
      {"STP!", STPFile}, {"GTR!", GTRFile}, {"FLS!", FLSFile}, {"SQT!", SQTFile},
      {"ST1!", Unknown}, {"FXM!", Unknown}, {"pt3!", Unknown}, {"PT3 ", Unknown},
  };
  for (const auto& [id, type] : cases) EXPECT_EQ(ModuleTypeFromId(id), type) << id;
  EXPECT_EQ(PSMFile, 17);
  EXPECT_EQ(PT3File, 13);
}

// An unknown extension returns before the file is opened: the image and Size keep their old
// contents, and only Type2 is reset to Unknown.
TEST(ReadModuleFile, UnknownExtensionIsNotOpened) {
  TTempFile missing("song.txt");  // never written: opening it would fail
  TSpeccyModule image;
  image.Bytes.fill(0x5A);
  TModuleFileInfo info;
  info.Size = 1234;
  info.Type2 = PT3File;
  EXPECT_EQ(ReadModuleFile(image, missing.Path(), info), Unknown);
  EXPECT_EQ(info.Size, 1234);
  EXPECT_EQ(info.Type2, Unknown);
  EXPECT_TRUE(std::all_of(image.Bytes.begin(), image.Bytes.end(), [](uint8_t b) { return b == 0x5A; }));
}

// A known extension with no file behind it throws TRunError instead of returning Unknown.
TEST(ReadModuleFile, MissingFileThrows) {
  TTempFile missing("song.pt3");
  TSpeccyModule image;
  TModuleFileInfo info;
  EXPECT_THROW(ReadModuleFile(image, missing.Path(), info), TRunError);
}

// Without a footer the whole file is one module: Size is its length, Type2 stays Unknown and the
// rest of the image is zero.
TEST(ReadModuleFile, UpperCaseExtension) {
  const auto bytes = Counting(300);
  TTempFile file("SONG.PT3", bytes);
  const auto r = Read(file.Path());
  EXPECT_EQ(r->type, PT3File);
  EXPECT_EQ(r->info.Size, 300);
  EXPECT_EQ(r->info.Type2, Unknown);
  EXPECT_TRUE(ImageHolds(r->image, 0, bytes, 0, 300));
  EXPECT_TRUE(ImageZeroFrom(r->image, 300));
}

// 100 module bytes plus the footer: the first 60 (PT3) go into the image, while the second
// module's 40 only set Type2 and Size2; the footer's type overrides the .pt2 extension.
TEST(ReadModuleFile, FooterWinsOverTheExtension) {
  auto bytes = Counting(100);
  AppendFooter(bytes, "PT3!", 60, "STC!", 40);
  TTempFile file("two.pt2", bytes);
  const auto r = Read(file.Path());
  EXPECT_EQ(r->type, PT3File);
  EXPECT_EQ(r->info.Size, 60);
  EXPECT_EQ(r->info.Type2, STCFile);
  EXPECT_EQ(r->info.Size2, 40);
  EXPECT_TRUE(ImageHolds(r->image, 0, bytes, 0, 60));
  EXPECT_TRUE(ImageZeroFrom(r->image, 60));
}

// An unknown first identifier makes the whole file unknown; an unknown second one only drops the
// second module.
TEST(ReadModuleFile, FooterIdentifiers) {
  auto unknownFirst = Counting(40);
  AppendFooter(unknownFirst, "XYZ!", 20, "PT3!", 20);
  TTempFile first("a.pt3", unknownFirst);
  EXPECT_EQ(Read(first.Path())->type, Unknown);

  auto unknownSecond = Counting(40);
  AppendFooter(unknownSecond, "PT2!", 20, "ST1!", 20);
  TTempFile second("a.pt3", unknownSecond);
  const auto r = Read(second.Path());
  EXPECT_EQ(r->type, PT2File);
  EXPECT_EQ(r->info.Type2, Unknown);
  EXPECT_EQ(r->info.Size, 20);
}

// The file is 30 bytes plus the 16-byte footer, 46 in all; a first size of 1000 is cut to those
// 46, footer bytes included.
TEST(ReadModuleFile, FooterSizeBeyondTheFileReadsWhatThereIs) {
  auto bytes = Counting(30);
  AppendFooter(bytes, "PT3!", 1000, "PT3!", 5);
  TTempFile file("a.pt3", bytes);
  const auto r = Read(file.Path());
  EXPECT_EQ(r->type, PT3File);
  EXPECT_EQ(r->info.Size, 46);
  EXPECT_TRUE(ImageHolds(r->image, 0, bytes, 0, 46));
}

// Sixteen bytes or fewer read as unknown whatever the extension, and an empty file does too; 17
// bytes read as a module of 17.
TEST(ReadModuleFile, SixteenBytesOrLessIsUnknown) {
  TTempFile sixteen("a.pt3", Counting(16));
  EXPECT_EQ(Read(sixteen.Path())->type, Unknown);
  TTempFile empty("a.stc", std::vector<uint8_t>{});
  EXPECT_EQ(Read(empty.Path())->type, Unknown);
  TTempFile seventeen("a.pt3", Counting(17));
  const auto r = Read(seventeen.Path());
  EXPECT_EQ(r->type, PT3File);
  EXPECT_EQ(r->info.Size, 17);
}

// 70,000 bytes are cut to the 65,536 the image holds.
TEST(ReadModuleFile, LongFileFillsTheImage) {
  const auto bytes = Counting(70000);
  TTempFile file("big.stc", bytes);
  const auto r = Read(file.Path());
  EXPECT_EQ(r->type, STCFile);
  EXPECT_EQ(r->info.Size, 65536);
  EXPECT_TRUE(ImageHolds(r->image, 0, bytes, 0, 65536));
}

// A .fxm file has a 6-byte header with the load address in bytes 4 and 5, low byte first; the body
// from byte 6 goes to 0x8000 and is cut at the image's end, 65,536 - 32,768 = 32,768 of its 40,000
// bytes.
TEST(ReadModuleFile, FxmPlacedAtItsLoadAddress) {
  auto bytes = Counting(40006, 7);
  bytes[0] = 'F';
  bytes[4] = 0x00;
  bytes[5] = 0x80;
  TTempFile file("song.fxm", bytes);
  const auto r = Read(file.Path());
  EXPECT_EQ(r->type, FXMFile);
  EXPECT_EQ(r->info.LoadAddress, 0x8000);
  EXPECT_EQ(r->info.Size, 32768);
  EXPECT_EQ(r->info.PlayLength, 0);
  EXPECT_EQ(r->info.ContainerByte, 31);
  EXPECT_TRUE(ImageHolds(r->image, 0x8000, bytes, 6, 32768));
  // Nothing is written below the load address.
  EXPECT_TRUE(std::all_of(r->image.Bytes.begin(), r->image.Bytes.begin() + 0x8000,
                          [](uint8_t b) { return b == 0; }));
}

TEST(ReadModuleFile, FxmWithoutItsLoadAddressIsUnknown) {
  // Five bytes lack the load address and read as unknown.
  TTempFile five("a.fxm", Counting(5));
  EXPECT_EQ(Read(five.Path())->type, Unknown);
  // The load address alone is a module with no bytes.
  auto bytes = Counting(6);
  bytes[4] = 0xFF;
  bytes[5] = 0xFF;
  // Six bytes, fewer than the 17 the .pt3 and .stc cases above need, still read, and the
  // upper-case extension is recognised too.
  TTempFile six("a.FXM", bytes);
  const auto r = Read(six.Path());
  EXPECT_EQ(r->type, FXMFile);
  EXPECT_EQ(r->info.Size, 0);
  EXPECT_EQ(r->info.LoadAddress, 0xFFFF);
}

// Each shared PT3 file must read whole: its length as Size, its bytes from address 0 and no second
// module.
TEST(ReadModuleFile, EveryRealPt3File) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  int files = 0;
  for (const std::filesystem::path& file : TestDataFiles("modules/pt3")) {
    ++files;
    const std::string path = file.string();
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file longer than the image could not be compared whole, so it stops the test.
    ASSERT_LE(bytes.size(), kImageSize) << path;
    const auto r = Read(path);
    EXPECT_EQ(r->type, PT3File) << path;
    EXPECT_EQ(r->info.Size, static_cast<int32_t>(bytes.size())) << path;
    EXPECT_EQ(r->info.Type2, Unknown) << path;
    EXPECT_TRUE(ImageHolds(r->image, 0, bytes, 0, bytes.size())) << path;
  }
  EXPECT_GT(files, 0);
}

TEST(ReadModuleFile, FooterHiddenByPaddingIsNoFooter) {
  // Two modules and their footer, then 0x1A padding: the last 16 bytes are
  // padding, so the file reads as one PT3 module of its whole size.
  const std::string path = TestDataPath("modules/pt3/wwarthen_RomWBW_rl2wofts.pt3").string();
  AYT_NEED_TESTDATA(path);
  const auto r = Read(path);
  EXPECT_EQ(r->type, PT3File);
  // Size is the file's full length, padding included.
  EXPECT_EQ(r->info.Size, static_cast<int32_t>(std::filesystem::file_size(path)));
  EXPECT_EQ(r->info.Type2, Unknown);
  EXPECT_EQ(r->info.Size2, 0);
}

TEST(ReadModuleFile, RelocatesSqtAndFlsImages) {
  std::vector<uint8_t> sqt(64, 0);
  const auto putWord = [&sqt](size_t at, uint16_t v) {
    sqt[at] = static_cast<uint8_t>(v & 0xFF);
    sqt[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  putWord(2, 0x100A);  // load address 0x1000
  putWord(6, 0x1014);
  putWord(8, 0x1028);  // empty position list at 40
  TTempFile sqtFile("a.sqt", sqt);
  const auto r = Read(sqtFile.Path());
  EXPECT_EQ(r->type, SQTFile);
  // Each pointer is moved down by the load address: 0x100A becomes 10, 0x1014 becomes 20 and
  // 0x1028 becomes 40.
  EXPECT_EQ(r->image.Word(2), 10);
  EXPECT_EQ(r->image.Word(6), 20);
  EXPECT_EQ(r->image.Word(8), 40);

  // Two hundred zero bytes with the .fls extension are refused rather than read as a module.
  TTempFile flsFile("a.fls", std::vector<uint8_t>(200, 0));
  EXPECT_EQ(Read(flsFile.Path())->type, Unknown);
}
