// What the programs do with the files around them: an output that names an
// input (by another spelling or through a link) is refused before anything
// is written; a full disk leaves the old outputs as they were and no
// temporary behind; endless inputs end with a message naming the limit; an
// empty input name is a file error; control bytes in messages are escaped;
// values the text format cannot hold are fitted with one warning line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/image.h"
#include "core/pt3_writer.h"
#include "devkit/module_builder.h"
#include "support/long_song.h"
#include "support/program_cases.h"

namespace fs = std::filesystem;

namespace {

const std::string kOld = "old contents";
const std::string kText = "[Module]\nSpeed=255\nPlayOrder=0\n";   // 64 rows of 255 ticks
const std::string kLines = "0 0 0 0 0 0 1 2 3 0 7\n";
const std::string kRefused = "is the input file";
const std::string kCannotWrite = "cannot write file";
const std::string kTextLimits =
    "(command delay at most 15, noise/envelope shift -16..15, at least 1 pattern row, sample tick and "
    "ornament step, title and author of at most 32 bytes, none below 32, no ornament 0)";
const std::string kPT3Limits =
    "(envelope shift of a sample tick -16..15, title and author at most 32 bytes, position count at most "
    "255, ornament 0 a single step 0)";

std::string Song() { return ReadAll(fs::path(AYT_SOURCE_DIR) / "examples" / "demo.pt3"); }

}  // namespace

TEST(ProgramFiles, AnOutputNamingAnInputIsRefused) {
  const std::string song = Song();
  const TProgramCase cases[] = {
      {"transposecheck", "t.txt ./t.txt", {{"t.txt", kLines}}, {}, "", 217, kRefused, {{"t.txt", kLines}}},
      {"transposecheck", "t.txt l.txt", {{"t.txt", kLines}}, {{"l.txt", "t.txt"}}, "", 217, kRefused,
       {{"t.txt", kLines}, {"l.txt", kLines}}},
      {"modconvert", "--text s.json s", {{"s.json", kText}}, {}, "", 217, kRefused, {{"s.json", kText}}},
      {"modconvert", "song.pt3 ./song", {{"song.pt3", song}, {"song.ztm", kOld}}, {}, "", 217, kRefused,
       {{"song.pt3", song}, {"song.ztm", kOld}}},
      {"modconvert", "song.pt3 o", {{"song.pt3", song}}, {{"o.ztm", "song.pt3"}}, "", 217, kRefused,
       {{"song.pt3", song}, {"o.ztm", song}}},
      {"moddump", "song.pt3 o", {{"song.pt3", song}, {"o.json", kOld}}, {{"o.regs", "./song.pt3"}}, "", 217, kRefused,
       {{"song.pt3", song}, {"o.json", kOld}, {"o.regs", song}}},
      {"chiprender", "song.pt3 l.raw 1", {{"song.pt3", song}}, {{"l.raw", "song.pt3"}}, "", 217, kRefused,
       {{"song.pt3", song}, {"l.raw", song}}},
  };
  for (const TProgramCase& c : cases) ExpectProgramCase(c);
}

// A disk that fills up halfway: the exit code says so, and every old output
// is still there, whole (a pair stays a pair), with no temporary beside it.
TEST(ProgramFiles, AFullDiskLeavesTheOldOutputs) {
  const std::string song = Song();
  const TFolderFiles pair = {{"song.pt3", song}, {"o.pt3", kOld}, {"o.ztm", kOld}};
  const TFolderFiles dumps = {{"song.pt3", song}, {"o.json", kOld}, {"o.regs", kOld}};
  const TFolderFiles textDumps = {{"t.ztm", kText}, {"o.json", kOld}, {"o.regs", kOld}};
  const TFolderFiles raw = {{"song.pt3", song}, {"o.raw", kOld}};
  const TFolderFiles lines = {{"t.txt", kLines}, {"o.txt", kOld}};
  const TProgramCase cases[] = {
      {"modconvert", "song.pt3 o", pair, {}, FileSizeLimit(4096), 217, kCannotWrite, pair},
      {"moddump", "song.pt3 o", dumps, {}, FileSizeLimit(4096), 217, kCannotWrite, dumps},
      {"modconvert", "--text t.ztm o", textDumps, {}, FileSizeLimit(8192), 217, kCannotWrite, textDumps},
      {"chiprender", "song.pt3 o.raw 10", raw, {}, FileSizeLimit(65536), 217, kCannotWrite, raw},
      {"transposecheck", "t.txt o.txt", lines, {}, FileSizeLimit(1024), 217, kCannotWrite, lines},
  };
  for (const TProgramCase& c : cases) ExpectProgramCase(c);
  // Without the limit the same runs replace the old files.
  ExpectProgramCase({"modconvert", "song.pt3 o", pair, {}, "", 0, "", {{"song.pt3", song}, {"o.pt3", "*"}, {"o.ztm", "*"}}});
  ExpectProgramCase({"transposecheck", "t.txt o.txt", lines, {}, "", 0, "", {{"t.txt", kLines}, {"o.txt", "*"}}});
}

// A song of many hours rendered to a device that takes nothing ends at the
// first buffer that fails, not after rendering the whole song.
TEST(ProgramFiles, ChiprenderStopsAtTheFirstFailedWrite) {
  ExpectProgramCase({"chiprender", "long.pt3 /dev/full 1e9", {{"long.pt3", LongSongPT3()}}, {}, "", 217,
                     "cannot write file: \"/dev/full\"", {{"long.pt3", "*"}}});
}

// Endless inputs end with the limit named; an empty input name is a file
// error, not standard input.
TEST(ProgramFiles, EndlessOrMissingInputs) {
  const TProgramCase cases[] = {
      {"transposecheck", "/dev/zero o.txt", {}, {}, "", 217, "longer than 65536 bytes", {}},
      {"modconvert", "--text /dev/zero o", {}, {}, "", 217, "longer than 16777216 bytes", {}},
      {"modconvert", "--text '' o < /dev/null", {}, {}, "", 217, "cannot open file for reading: \"\"", {}},
      {"modconvert", "--text < /dev/null", {}, {}, "", 217, "cannot open file for reading: \"\"", {}},
  };
  for (const TProgramCase& c : cases) ExpectProgramCase(c);
}

TEST(ProgramFiles, ControlBytesInAMessageAreEscaped) {
  const std::string line("0 0 0 0 0 0 7\0x 2 3 0 7\n", 24);
  ExpectProgramCase({"transposecheck", "n.txt o.txt", {{"n.txt", line}}, {}, "", 217,
                     "Runtime error 217: \"7\\x00x\" is not a valid integer value\n", {{"n.txt", line}}});
}

// A command delay above 15 is written as 15 with one warning line, and the
// text modconvert wrote reads back.
TEST(ProgramFiles, ModconvertFitsTheTextFormAndSaysSo) {
  TModuleBuilder b;
  b.Positions({0});
  b.Pattern(0, 2);
  b.Cell(0, 0, 0) = NoteCell(40, 1, 15);
  b.Cell(0, 0, 0).Command = {kCmdSlideDown, 20, 1};
  b.Cell(0, 1, 1).Command = {kCmdSlideDown, 16, 2};
  b.Sample(1, {ToneTick(15)});
  TTempFile song("song.pt3", std::string_view(PT3FileOf(b.Module())));
  const TRun run = RunProgram("modconvert", song.Folder(), "song.pt3 o");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Err, "modconvert: 2 value(s) changed to fit the text module format " + kTextLimits + "\n");
  const std::string text = ReadAll(song.Folder() + "/o.ztm");
  EXPECT_NE(text.find(" 1F.1|"), std::string::npos);
  EXPECT_NE(text.find(" 1F.2|"), std::string::npos);
  const TRun back = RunProgram("modconvert", song.Folder(), "--text o.ztm back");
  EXPECT_EQ(back.Code, 0) << back.Err;
  EXPECT_EQ(back.Out, "OK text\n");
}

// 256 positions do not fit the PT3 count byte (it says 255; the list holds
// all of them), and a control byte in the title does not fit the text form:
// one warning line for each form, naming it.
TEST(ProgramFiles, ModconvertSaysWhatEachFormChanged) {
  TModuleBuilder b;
  b.Positions({0});
  b.Module().Positions.Length = kMaxPositions;   // every position names pattern 0
  b.Pattern(0, 1);
  b.Cell(0, 0, 0) = NoteCell(40, 1, 15);
  b.Sample(1, {ToneTick(15)});
  b.Module().Title = "a\x01" "b";
  TTempFile song("song.pt3", std::string_view(PT3FileOf(b.Module())));
  const TRun run = RunProgram("modconvert", song.Folder(), "song.pt3 o");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "OK 13 0\n");
  EXPECT_EQ(run.Err, "modconvert: 1 value(s) changed to fit the PT3 format " + kPT3Limits +
                         "\nmodconvert: 1 value(s) changed to fit the text module format " + kTextLimits + "\n");
  const std::string pt3 = ReadAll(song.Folder() + "/o.pt3");
  ASSERT_GT(pt3.size(), 201u + kMaxPositions);
  EXPECT_EQ(static_cast<uint8_t>(pt3[101]), 255);
  EXPECT_EQ(pt3.substr(201, kMaxPositions), std::string(kMaxPositions, '\0'));
  EXPECT_EQ(static_cast<uint8_t>(pt3[201 + kMaxPositions]), 0xFF);
}
