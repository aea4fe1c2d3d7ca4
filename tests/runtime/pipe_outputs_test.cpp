// Every program writing into a pipe or a socket through /dev/stdout (or
// another name of it: /dev/fd/1, /proc/self/fd/1, a symbolic link): the
// stream carries exactly the bytes the program writes to a file, and the
// program's line goes to standard error instead.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_as.h"
#include "support/run_program.h"
#include "support/temp_file.h"

namespace fs = std::filesystem;

namespace {

// A folder with the inputs: the demo tune, the example test lines and 50
// register frames of a tone.
void WriteInputs(const std::string& dir) {
  TTempFile::WriteAt(dir + "/song.pt3", ReadAll(std::string(AYT_SOURCE_DIR) + "/examples/demo.pt3"));
  TTempFile::WriteAt(dir + "/lines.txt", ReadAll(std::string(AYT_SOURCE_DIR) + "/examples/transposecheck.txt"));
  std::string frames(14 * 50, '\0');
  for (size_t i = 0; i < 50; ++i) {
    frames[14 * i] = static_cast<char>(100 + i);
    frames[14 * i + 7] = 0x3E;
    frames[14 * i + 8] = 15;
    frames[14 * i + 13] = static_cast<char>(255);
  }
  TTempFile::WriteAt(dir + "/song.regs", frames);
}

// Runs the program in `dir` with its standard output into a pipe; answers
// what came through it, standard error and the exit code.
TRun RunIntoPipe(const std::string& program, const std::string& dir, const std::string& args) {
  std::string cmd = "cd " + Quoted(dir) + " && { " + Quoted(std::string(AYT_BIN_DIR) + "/" + program) + " " + args +
                    " 2> err.txt; echo $? > code.txt; } | cat > piped.bin";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  TRun r;
  r.Out = ReadAll(dir + "/piped.bin");
  r.Err = ReadAll(dir + "/err.txt");
  r.Code = std::atoi(ReadAll(dir + "/code.txt").c_str());
  for (const char* name : {"piped.bin", "err.txt", "code.txt"}) fs::remove(dir + "/" + name);
  return r;
}

struct TPipeCase {
  const char* Program;
  std::string ToFile;   // arguments writing the output `File`
  std::string ToPipe;   // arguments writing it into standard output
  std::string File;
  std::string Link;     // a symbolic link to /dev/stdout made first ("" for none)
};

}  // namespace

TEST(PipeOutputs, EveryProgramWritesTheFilesBytesIntoAPipe) {
  const TPipeCase cases[] = {
      {"chiprender", "song.pt3 out.raw 2 AY 48000 1", "song.pt3 /dev/stdout 2 AY 48000 1", "out.raw", ""},
      {"chiprender", "song.pt3 out.raw 1", "song.pt3 /dev/fd/1 1", "out.raw", ""},
      {"chiprender", "song.pt3 out.raw 1", "song.pt3 /proc/self/fd/1 1", "out.raw", ""},
      {"chipvoice", "frames AY 48000 1773400 out.raw song.regs", "frames AY 48000 1773400 /dev/stdout song.regs",
       "out.raw", ""},
      {"transposecheck", "lines.txt out.txt", "lines.txt /dev/stdout", "out.txt", ""},
      {"modconvert", "song.pt3 out", "song.pt3 piped", "out.pt3", "piped.pt3"},
      {"moddump", "song.pt3 out", "song.pt3 piped", "out.regs", "piped.regs"},
  };
  for (const TPipeCase& c : cases) {
    SCOPED_TRACE(std::string(c.Program) + " " + c.ToPipe);
    TTempFile work("x");
    const std::string dir = work.Folder();
    WriteInputs(dir);
    const TRun toFile = RunProgram(c.Program, dir, c.ToFile);
    ASSERT_EQ(toFile.Code, 0) << toFile.Err;
    const std::string expected = ReadAll(dir + "/" + c.File);
    ASSERT_FALSE(expected.empty());
    if (!c.Link.empty()) fs::create_symlink("/dev/stdout", dir + "/" + c.Link);
    const TRun toPipe = RunIntoPipe(c.Program, dir, c.ToPipe);
    EXPECT_EQ(toPipe.Code, 0) << toPipe.Err;
    EXPECT_EQ(toPipe.Out.size(), expected.size());
    EXPECT_TRUE(toPipe.Out == expected);
    // The line the program printed beside the file comes on standard error.
    EXPECT_EQ(toPipe.Err, toFile.Out);
    if (!c.Link.empty()) {
      EXPECT_TRUE(fs::is_symlink(dir + "/" + c.Link));
    }
  }
}

// A run that fails before writing prints its line on standard error too,
// and nothing comes through the pipe.
TEST(PipeOutputs, FailureLinesGoToStandardErrorAsWell) {
  struct Case {
    const char* Program;
    std::string Args;
    std::string Link;
    int Code;
    std::string Line;
  };
  const Case cases[] = {
      {"chiprender", "song.xyz /dev/stdout 1", "", 2, "UNKNOWN\n"},
      {"chiprender", "song.pt3 /dev/stdout 1 AY 7999", "", 1,
       "chiprender <module> <out.raw> <seconds> [YM|AY] [sample rate] [allocation]\n"},
      {"moddump", "song.xyz piped", "piped.regs", 2, "UNKNOWN\n"},
      {"modconvert", "song.xyz piped", "piped.ztm", 2, "UNKNOWN\n"},
      {"modconvert", "--text lines.txt piped", "piped-2.json", 4, "TEXTERROR 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Program) + " " + c.Args);
    TTempFile work("x");
    const std::string dir = work.Folder();
    WriteInputs(dir);
    TTempFile::WriteAt(dir + "/song.xyz", "not a module");
    if (!c.Link.empty()) fs::create_symlink("/dev/stdout", dir + "/" + c.Link);
    const TRun r = RunIntoPipe(c.Program, dir, c.Args);
    EXPECT_EQ(r.Code, c.Code);
    EXPECT_EQ(r.Err, c.Line);
    EXPECT_EQ(r.Out, "");
  }
}

// The outputs beside the one in the pipe are still files, written as one set.
TEST(PipeOutputs, ModconvertWritesItsTextModuleBesideThePipe) {
  TTempFile work("x");
  const std::string dir = work.Folder();
  WriteInputs(dir);
  ASSERT_EQ(RunProgram("modconvert", dir, "song.pt3 out").Code, 0);
  fs::create_symlink("/dev/stdout", dir + "/piped.pt3");
  const TRun toPipe = RunIntoPipe("modconvert", dir, "song.pt3 piped");
  EXPECT_EQ(toPipe.Code, 0) << toPipe.Err;
  EXPECT_EQ(ReadAll(dir + "/piped.ztm"), ReadAll(dir + "/out.ztm"));
}

TEST(PipeOutputs, ASocketAsStandardOutputIsWrittenThroughTheStream) {
  TTempFile work("x");
  const std::string dir = work.Folder();
  WriteInputs(dir);
  ASSERT_EQ(RunProgram("chiprender", dir, "song.pt3 out.raw 1").Code, 0);
  ASSERT_EQ(RunProgram("transposecheck", dir, "lines.txt out.txt").Code, 0);
  TRun r;
  EXPECT_TRUE(RunIntoSocket(dir, {"chiprender", "song.pt3", "/dev/stdout", "1"}, STDOUT_FILENO, r) ==
              ReadAll(dir + "/out.raw"));
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(RunIntoSocket(dir, {"transposecheck", "lines.txt", "/dev/stdout"}, STDOUT_FILENO, r) ==
              ReadAll(dir + "/out.txt"));
  EXPECT_EQ(r.Code, 0) << r.Err;
}
