// Outputs replaced whole: the old file stays until the new one is complete,
// no temporary is left behind, permission bits and symbolic links are kept,
// and a full disk (a file-size limit in a child process, or /dev/full) is
// noticed at the first write that fails.
#include "runtime/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/run_error.h"
#include "support/run_program.h"
#include "support/temp_file.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `body` in a child process whose files may not grow beyond `limit`
// bytes (writes beyond it fail, as on a full disk); answers its exit code.
int WithFileSizeLimit(rlim_t limit, void (*body)(const std::string&), const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    try {
      body(path);
    } catch (const TRunError&) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteHundredPieces(const std::string& path) {
  const std::vector<uint8_t> piece(4096, 'n');
  TOutputFile out(path);
  for (int i = 0; i < 100; ++i) out.Write(piece.data(), piece.size());
  out.Finish();
}

void WriteTwoFiles(const std::string& path) {
  WriteFilesReplacing({{path + ".small", "new"}, {path + ".big", std::string(100000, 'n')}}, {});
}

}  // namespace

TEST(TOutputFile, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
  TTempFile file("out.raw", std::string_view("old"));
  EXPECT_EQ(WithFileSizeLimit(20000, WriteHundredPieces, file.Path()), 1);
  EXPECT_EQ(file.ReadText(), "old");
  EXPECT_EQ(Names(file.Folder()), std::vector<std::string>{"out.raw"});
  EXPECT_EQ(WithFileSizeLimit(1000000, WriteHundredPieces, file.Path()), 0);
  EXPECT_EQ(fs::file_size(file.Path()), 409600u);
}

// When one output of a set cannot be written, none replaces its file.
TEST(WriteFilesReplacing, AFailureReplacesNothing) {
  TTempFile file("o");
  TTempFile::WriteAt(file.Path() + ".small", "old small");
  TTempFile::WriteAt(file.Path() + ".big", "old big");
  EXPECT_EQ(WithFileSizeLimit(20000, WriteTwoFiles, file.Path()), 1);
  EXPECT_EQ(ReadAll(file.Path() + ".small"), "old small");
  EXPECT_EQ(ReadAll(file.Path() + ".big"), "old big");
  EXPECT_EQ(Names(file.Folder()), (std::vector<std::string>{"o.big", "o.small"}));
  EXPECT_THROW(WriteFilesReplacing({{file.Path() + ".small", "new"}, {file.Folder() + "/none/x", "x"}}, {}),
               TRunError);
  EXPECT_EQ(ReadAll(file.Path() + ".small"), "old small");
  EXPECT_EQ(WithFileSizeLimit(1000000, WriteTwoFiles, file.Path()), 0);
  EXPECT_EQ(ReadAll(file.Path() + ".small"), "new");
}

TEST(WriteFilesReplacing, AnOutputNamingAnInputIsRefusedBeforeAnyWrite) {
  TTempFile input("in.txt", std::string_view("input"));
  const std::string other = input.Folder() + "/other.txt";
  EXPECT_THROW(WriteFilesReplacing({{other, "x"}, {input.Folder() + "/./in.txt", "y"}}, {input.Path()}),
               TRunError);
  EXPECT_EQ(input.ReadText(), "input");
  EXPECT_EQ(Names(input.Folder()), std::vector<std::string>{"in.txt"});
}

// /dev/full takes nothing: the first piece too big for the buffer fails at
// once, a small one when the file is completed.
TEST(TOutputFile, DeviceOutputsAreWrittenDirectlyAndEveryWriteIsChecked) {
  const std::vector<uint8_t> big(65536, 1);
  TOutputFile full("/dev/full");
  EXPECT_THROW(full.Write(big.data(), big.size()), TRunError);
  TOutputFile small("/dev/full");
  small.Write("x");
  EXPECT_THROW(small.Finish(), TRunError);
  TOutputFile null("/dev/null");
  null.Write(big.data(), big.size());
  EXPECT_NO_THROW(null.Finish());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A pipe reached through the names of its descriptor, or a FIFO through a
// symbolic link, gets the bytes directly: nothing is made beside the name.
TEST(TOutputFile, APipeIsWrittenDirectlyByAnyOfItsNames) {
  TTempFile dir("x");
  const std::string fifo = dir.Folder() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("fifo", dir.Folder() + "/to-fifo");
  const int fifoReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifoReader, 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string fd = std::to_string(ends[1]);
  fs::create_symlink("/dev/fd/" + fd, dir.Folder() + "/to-pipe");
  struct Case { std::string name; int reader; };
  const Case cases[] = {{"/dev/fd/" + fd, ends[0]},
                        {"/proc/self/fd/" + fd, ends[0]},
                        {dir.Folder() + "/to-pipe", ends[0]},
                        {dir.Folder() + "/to-fifo", fifoReader}};
  for (const Case& c : cases) {
    WriteFileReplacing(c.name, "bytes of " + c.name);
    std::string got(100, '\0');
    const ssize_t n = read(c.reader, got.data(), got.size());
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(got, "bytes of " + c.name);
  }
  EXPECT_EQ(Names(dir.Folder()), (std::vector<std::string>{"fifo", "to-fifo", "to-pipe"}));
  EXPECT_TRUE(fs::is_fifo(fifo));
  close(ends[0]);
  close(ends[1]);
  close(fifoReader);
}

TEST(TOutputFile, AnOutputDroppedUnfinishedLeavesTheOldFile) {
  TTempFile file("out.txt", std::string_view("old"));
  {
    TOutputFile out(file.Path());
    out.Write("new");
  }
  EXPECT_EQ(file.ReadText(), "old");
  EXPECT_EQ(Names(file.Folder()), std::vector<std::string>{"out.txt"});
  EXPECT_THROW(TOutputFile(""), TRunError);
}

TEST(TOutputFile, ReplacingKeepsThePermissionBits) {
  TTempFile file("out.txt", std::string_view("old"));
  const fs::perms bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(file.Path(), bits);
  WriteFileReplacing(file.Path(), "new");
  EXPECT_EQ(file.ReadText(), "new");
  EXPECT_EQ(fs::status(file.Path()).permissions(), bits);
}

// A link (to a link) is written through: the links stay, the file they
// reach gets the bytes, and its temporary was made in its own folder.
TEST(TOutputFile, AnOutputThatIsASymbolicLinkIsWrittenThrough) {
  TTempFile target("real.txt", std::string_view("old"));
  TTempFile links("x");
  const std::string first = links.Folder() + "/first.txt";
  const std::string second = links.Folder() + "/second.txt";
  fs::create_symlink(target.Path(), second);
  fs::create_symlink("second.txt", first);
  WriteFileReplacing(first, "new");
  EXPECT_TRUE(fs::is_symlink(first));
  EXPECT_TRUE(fs::is_symlink(second));
  EXPECT_EQ(target.ReadText(), "new");
  EXPECT_EQ(Names(links.Folder()), (std::vector<std::string>{"first.txt", "second.txt"}));
  EXPECT_EQ(Names(target.Folder()), std::vector<std::string>{"real.txt"});
  // A link to a file not yet made makes it.
  const std::string dangling = links.Folder() + "/dangling.txt";
  fs::create_symlink("made.txt", dangling);
  WriteFileReplacing(dangling, "made");
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadAll(links.Folder() + "/made.txt"), "made");
}

// The temporary's name is short: an output name that fits its folder's
// 255-byte limit can be written.
TEST(TOutputFile, ALongOutputNameStillFits) {
  TTempFile dir("x");
  const std::string name = std::string(250, 'b') + ".pt3";
  WriteFileReplacing(dir.Folder() + "/" + name, "new");
  EXPECT_EQ(ReadAll(dir.Folder() + "/" + name), "new");
  EXPECT_EQ(Names(dir.Folder()), std::vector<std::string>{name});
}
