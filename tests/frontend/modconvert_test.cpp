// modconvert run as a program on the test PT3 files and crafted inputs, and
// its two output units: the ".pt3" file builder and whole-file replacement.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/pt3_writer.h"
#include "core/textreader.h"
#include "core/textwriter.h"
#include "frontend/pt3_file.h"
#include "runtime/replace_file.h"
#include "runtime/run_error.h"
#include "support/json_check.h"
#include "support/random_module.h"
#include "support/run_program.h"
#include "support/temp_file.h"
#include "support/testdata.h"

namespace fs = std::filesystem;

namespace {

// The files of a folder, sorted, without the capture files.
std::vector<std::string> FolderFiles(const std::string& dir) {
  // Only names are kept, and they are sorted so that comparisons with expected lists do not depend
  // on directory order.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A module whose PT3 image cannot fit: 85 long patterns of busy, distinct rows.
ModulePtr HugeModule() {
  ModulePtr m = NewModule();
  NewSample(1, *m);
  // Every pattern number from 0 to kMaxPattern gets kMaxPatternRows rows, and every position plays
  // them once in order. Notes wrap at kNoteCount, volumes run from 1 to 15, and slide values
  // change with row, pattern and channel, so rows seldom repeat.
  for (int n = 0; n <= kMaxPattern; ++n) {
    EnsurePattern(n, *m);
    TPattern& p = *m->Pattern(n);
    p.Length = kMaxPatternRows;
    for (int r = 0; r < kMaxPatternRows; ++r) {
      for (int c = 0; c < 3; ++c) {
        TChannelLine& cell = p.Rows[static_cast<size_t>(r)].Channel[static_cast<size_t>(c)];
        cell.Note = static_cast<int8_t>((r * 7 + n * 3 + c) % kNoteCount);
        cell.Volume = static_cast<int8_t>(1 + (r + n) % 15);
        cell.Command = {kCmdSlideDown, 1, static_cast<uint8_t>(r + c)};
      }
    }
    m->Positions.Value[static_cast<size_t>(n)] = n;
  }
  m->Positions.Length = kMaxPattern + 1;
  return m;
}

std::string ImageOf(const TModule& m) {
  // SavePT3 reports the image's size through `size`; only that many leading bytes of the buffer
  // are returned. A failed save is recorded but still returns a string.
  auto buffer = std::make_unique<TSpeccyModule>();
  int32_t size = 0;
  EXPECT_TRUE(SavePT3(*buffer, m, size));
  return std::string(reinterpret_cast<const char*>(buffer->Bytes.data()), static_cast<size_t>(size));
}

TEST(PT3File, ImageSizeRules) {
  struct {
    bool built;
    int32_t size;
    bool withFooter;
    bool fits;
  } cases[] = {{true, 65535, true, true},   {true, 65536, true, false}, {true, 65536, false, true},
               {true, 100, false, true},    {false, 100, false, false}, {false, 100, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ImageFits(c.built, c.size, c.withFooter), c.fits) << c.built << " " << c.size << " " << c.withFooter;
  }
}

TEST(PT3File, Footer) {
  // The footer is 16 bytes, and each size is written low byte first: 0x1234 becomes 34 12. The
  // literal is split before "02TS" because otherwise the hex escape \xFF would take in the 0 and 2
  // that follow.
  EXPECT_EQ(TwoModuleFooter(0x1234, 0xFFFF), std::string("PT3!\x34\x12PT3!\xFF\xFF" "02TS", 16));
}

TEST(PT3File, OneAndTwoImages) {
  ModulePtr a = TRandomModule(5, true).Make();
  ModulePtr b = TRandomModule(6, true).Make();
  std::string bytes;
  int32_t changed = 0;
  // With no second module, the file is exactly the first image with no footer; with one, it is
  // both images in order followed by the footer of their sizes.
  ASSERT_EQ(BuildPT3File(*a, nullptr, bytes, changed), TPT3FileStatus::Built);
  const std::string imageA = ImageOf(*a);
  EXPECT_EQ(bytes, imageA);
  ASSERT_EQ(BuildPT3File(*a, b.get(), bytes, changed), TPT3FileStatus::Built);
  const std::string imageB = ImageOf(*b);
  EXPECT_EQ(bytes, imageA + imageB +
                       TwoModuleFooter(static_cast<int32_t>(imageA.size()), static_cast<int32_t>(imageB.size())));
}

TEST(PT3File, TooBigImagesGiveNoBytes) {
  ModulePtr small = TRandomModule(7, true).Make();
  ModulePtr huge = HugeModule();
  // The non-empty start shows that a failure clears `bytes` instead of leaving old contents.
  std::string bytes = "stale";
  int32_t changed = 0;
  EXPECT_EQ(BuildPT3File(*huge, nullptr, bytes, changed), TPT3FileStatus::TooBig);
  EXPECT_TRUE(bytes.empty());
  // TooBig names the first module even when the second is small, and TooBig2 is given only when
  // the second module alone is too big.
  EXPECT_EQ(BuildPT3File(*huge, small.get(), bytes, changed), TPT3FileStatus::TooBig);
  EXPECT_EQ(BuildPT3File(*small, huge.get(), bytes, changed), TPT3FileStatus::TooBig2);
  EXPECT_TRUE(bytes.empty());
}

TEST(ReplaceFile, ReplacesWholeAndLeavesNoTemporary) {
  // The old contents are longer than the new ones, so any leftover tail would show that the file
  // was overwritten in place instead of replaced whole.
  TTempFile file("out.bin", std::string_view("old contents, longer than the new ones"));
  WriteFileReplacing(file.Path(), "new");
  EXPECT_EQ(file.ReadText(), "new");
  // No temporary file remains beside the target after the replacement.
  EXPECT_EQ(FolderFiles(file.Folder()), std::vector<std::string>{"out.bin"});
  // Empty contents also replace the file, leaving it empty.
  WriteFileReplacing(file.Path(), "");
  EXPECT_EQ(file.ReadText(), "");
}

TEST(ReplaceFile, FailureKeepsTheOldFile) {
  TTempFile file("dir.bin");
  // The target path is a non-empty directory, so replacing it fails; the directory must survive
  // and no temporary file may be left beside it.
  fs::create_directories(fs::path(file.Path()) / "inside");
  EXPECT_THROW(WriteFileReplacing(file.Path(), "x"), TRunError);
  EXPECT_TRUE(fs::is_directory(file.Path()));
  EXPECT_EQ(FolderFiles(file.Folder()), std::vector<std::string>{"dir.bin"});
  // A missing parent folder is also reported as TRunError.
  EXPECT_THROW(WriteFileReplacing(file.Folder() + "/missing/x.bin", "x"), TRunError);
}

TEST(Modconvert, NoArgumentsIsUnknown) {
  // The temporary file only supplies a working folder to run in.
  TTempFile dir("x");
  const TRun r = RunProgram("modconvert", dir.Folder(), "");
  EXPECT_EQ(r.Out, "UNKNOWN\n");
  EXPECT_EQ(r.Code, 2);
}

TEST(Modconvert, TextErrorWritesNothing) {
  struct {
    const char* text;
    const char* line;
  } cases[] = {{"Title=x\n", "TEXTERROR 1\n"}, {"[Module]\nSpeed=256\n", "TEXTERROR 3\n"},
               {"[Module]\n[Sample1]\n", "TEXTERROR 5\n"}};
  // Each malformed text exits with code 4 and prints its TEXTERROR line, and no output file
  // appears beside the input.
  for (const auto& c : cases) {
    TTempFile file("in.ztm", std::string_view(c.text));
    const TRun r = RunProgram("modconvert", file.Folder(), "--text in.ztm out");
    EXPECT_EQ(r.Out, c.line);
    EXPECT_EQ(r.Code, 4);
    EXPECT_EQ(FolderFiles(file.Folder()), std::vector<std::string>{"in.ztm"});
  }
}

TEST(Modconvert, TextModeWritesDumpsOfBothModules) {
  // The second section header, in a different letter case, starts a second module, whose outputs
  // get the "-2" suffix.
  TTempFile file("in.ztm", std::string_view("[Module]\nSpeed=0\nPlayOrder=0\n[MODULE]\nPlayOrder=1\n"));
  const TRun r = RunProgram("modconvert", file.Folder(), "--text in.ztm out");
  EXPECT_EQ(r.Out, "OK text\n");
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(FolderFiles(file.Folder()),
            (std::vector<std::string>{"in.ztm", "out-2.json", "out-2.regs", "out.json", "out.regs"}));
  for (const char* json : {"out.json", "out-2.json"}) {
    EXPECT_TRUE(TJsonCheck::Valid(ReadAll(fs::path(file.Folder()) / json))) << json;
  }
  // Speed 0 plays as 256 ticks per line: one empty 64-row pattern.
  EXPECT_EQ(fs::file_size(fs::path(file.Folder()) / "out.regs"), 64u * 256u * 14u);
  EXPECT_EQ(fs::file_size(fs::path(file.Folder()) / "out-2.regs"), 64u * 3u * 14u);
}

TEST(Modconvert, EmptyOutputBaseIsAFileError) {
  const fs::path pt3 = fs::path(AYT_SOURCE_DIR) / "examples" / "demo.pt3";
  TTempFile text("in.ztm", std::string_view("[Module]\n"));
  // An empty base in text mode, an empty base in module mode, and no base at all in module mode
  // are all file errors.
  const std::vector<std::string> argumentLists = {"--text in.ztm ''", Quoted(pt3.string()) + " ''",
                                                   Quoted(pt3.string())};
  for (const std::string& args : argumentLists) {
    const TRun r = RunProgram("modconvert", text.Folder(), args);
    // Code 217 comes with nothing on standard output, a message on standard error and no file
    // written.
    EXPECT_EQ(r.Code, 217) << args;
    EXPECT_EQ(r.Out, "") << args;
    EXPECT_FALSE(r.Err.empty()) << args;
    EXPECT_EQ(FolderFiles(text.Folder()), std::vector<std::string>{"in.ztm"}) << args;
  }
}

TEST(Modconvert, MissingTextFileIsAFileError) {
  TTempFile dir("x");
  const TRun r = RunProgram("modconvert", dir.Folder(), "--text none.ztm out");
  // A missing input in text mode is the same file error, exit code 217.
  EXPECT_EQ(r.Code, 217);
  EXPECT_EQ(r.Out, "");
  EXPECT_FALSE(r.Err.empty());
}

// The two chips of one song kept in two files, joined with a footer.
std::string TwoModuleFile() {
  const fs::path dir = TestDataPath("modules/pt3");
  const std::string a = ReadAll(dir / "deater_dos33fsprogs_dance_of_the_dead_Turbosound_module_1.pt3");
  const std::string b = ReadAll(dir / "deater_dos33fsprogs_dance_of_the_dead_Turbosound_module_2.pt3");
  // The footer sizes are the two files' byte lengths, so the joined file is read back as two
  // modules.
  return a + b + TwoModuleFooter(static_cast<int32_t>(a.size()), static_cast<int32_t>(b.size()));
}

// Module mode prints its line; the text it writes reads back and writes the
// same bytes; its text mode gives the register frames (and valid JSON) that
// moddump gives for the original file.
void ExpectConversionRoundTrip(const std::string& input, const std::string& line) {
  TTempFile work("x");
  const std::string dir = work.Folder();
  // The whole chain runs in one temporary folder: convert, reread the text, convert the text back,
  // then dump the original with moddump to compare frames.
  const TRun converted = RunProgram("modconvert", dir, Quoted(input) + " out");
  EXPECT_EQ(converted.Out, line);
  ASSERT_EQ(converted.Code, 0);

  const std::string text = ReadAll(fs::path(dir) / "out.ztm");
  std::istringstream in(text);
  ModulePtr m = NewModule();
  ModulePtr m2;
  // ReadTextModule returns 0 on success and fills m2 when the text holds a second module; writing
  // both again must give the text back byte for byte.
  ASSERT_EQ(ReadTextModule(in, *m, m2), 0);
  std::ostringstream again;
  WriteTextModule(again, *m);
  if (m2) WriteTextModule(again, *m2);
  EXPECT_EQ(again.str(), text);

  const TRun back = RunProgram("modconvert", dir, "--text out.ztm back");
  EXPECT_EQ(back.Out, "OK text\n");
  ASSERT_EQ(back.Code, 0);
  ASSERT_EQ(RunProgram("moddump", dir, Quoted(input) + " orig").Code, 0);
  for (const std::string suffix : {"", "-2"}) {
    const fs::path orig = fs::path(dir) / ("orig" + suffix + ".regs");
    const fs::path regs = fs::path(dir) / ("back" + suffix + ".regs");
    // A second chip's files must exist for both runs or for neither; when neither has them, that
    // suffix is skipped.
    ASSERT_EQ(fs::exists(regs), fs::exists(orig)) << suffix;
    if (!fs::exists(orig)) continue;
    EXPECT_EQ(ReadAll(regs), ReadAll(orig)) << suffix;
    EXPECT_TRUE(TJsonCheck::Valid(ReadAll(fs::path(dir) / ("back" + suffix + ".json")))) << suffix;
  }
}

TEST(Modconvert, TestPT3FilesRoundTrip) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  for (const fs::path& pt3 : TestDataFiles("modules/pt3")) {
    SCOPED_TRACE(pt3.filename().string());
    // Every single-module test file is expected to print this same line.
    ExpectConversionRoundTrip(pt3.string(), "OK 13 0\n");
  }
}

TEST(Modconvert, TwoModuleFileRoundTrip) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  TTempFile joined("song.pt3", std::string_view(TwoModuleFile()));
  // The joined file prints a line that reports both modules.
  ExpectConversionRoundTrip(joined.Path(), "OK 13 13\n");
}

// The ".pt3" file of a two-module song holds both new images and a footer
// with their sizes.
TEST(Modconvert, TwoModulePT3Layout) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  TTempFile joined("song.pt3", std::string_view(TwoModuleFile()));
  ASSERT_EQ(RunProgram("modconvert", joined.Folder(), "song.pt3 out").Code, 0);
  const std::string pt3 = ReadAll(fs::path(joined.Folder()) / "out.pt3");
  ASSERT_GT(pt3.size(), 16u);
  // The file's last 16 bytes are its footer; `word` reads a low-byte-first size at offsets 4 and
  // 10.
  const std::string footer = pt3.substr(pt3.size() - 16);
  const auto word = [&](size_t at) {
    return static_cast<int32_t>(static_cast<uint8_t>(footer[at]) | static_cast<uint8_t>(footer[at + 1]) << 8);
  };
  EXPECT_EQ(footer, TwoModuleFooter(word(4), word(10)));
  // Rebuilding the footer from the two sizes must give the same bytes, and sizes plus 16 must
  // equal the file's length, so nothing lies outside the two images and the footer.
  EXPECT_EQ(static_cast<size_t>(word(4) + word(10)) + 16u, pt3.size());
  // Each image is what the writer makes of the module that the text holds.
  std::ifstream in(fs::path(joined.Folder()) / "out.ztm", std::ios::binary);
  ModulePtr m = NewModule();
  ModulePtr m2;
  ASSERT_EQ(ReadTextModule(in, *m, m2), 0);
  ASSERT_NE(m2, nullptr);
  // The first image runs from byte 0 for the first size, and the second follows it directly.
  EXPECT_EQ(pt3.substr(0, static_cast<size_t>(word(4))), ImageOf(*m));
  EXPECT_EQ(pt3.substr(static_cast<size_t>(word(4)), static_cast<size_t>(word(10))), ImageOf(*m2));
}

// Converting a file over itself is refused before anything is written:
// the input and the other output stay as they were.
TEST(Modconvert, OutputOverItsOwnInput) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  const std::string song = TwoModuleFile();
  TTempFile work("x.pt3", std::string_view(song));
  const std::string dir = work.Folder();
  // An existing text output is written first, so the test can check that the refusal left it
  // untouched.
  TTempFile::WriteAt(dir + "/x.ztm", "older text");
  // "./x" spells the input's own folder and name differently, so the output "x.pt3" is the input
  // file itself.
  const TRun r = RunProgram("modconvert", dir, "x.pt3 ./x");
  EXPECT_EQ(r.Code, 217);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("is the input file"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadAll(fs::path(dir) / "x.pt3"), song);
  EXPECT_EQ(ReadAll(fs::path(dir) / "x.ztm"), "older text");
  // No new file appears, so the refusal came before any output was written.
  EXPECT_EQ(FolderFiles(dir), (std::vector<std::string>{"x.pt3", "x.ztm"}));
}

}  // namespace
