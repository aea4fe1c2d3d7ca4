// What an output name reaches: the process's own descriptors by any of their
// names, devices, files existing or not (through links), a loop of links;
// which pairs of outputs are one file; and the system's reason in every
// message about a file it refused.
#include "runtime/output_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/replace_file.h"
#include "runtime/run_error.h"
#include "support/temp_file.h"

namespace fs = std::filesystem;

namespace {

// The message of the TRunError `body` throws ("" when it throws none).
template <typename F>
std::string MessageOf(F body) {
  // Only a TRunError is caught, so any other exception leaves the helper; a body that returns
  // normally yields the empty string, which no expected message below equals.
  try {
    body();
  } catch (const TRunError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(ResolveOutput, NamesOfOwnDescriptorsReachTheDescriptor) {
  TTempFile dir("x");
  // A real descriptor is opened so the cases cover a number above the three standard ones; it
  // stays open until the end so the number stays valid while each name is resolved.
  const int fd = open(dir.Path().c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const std::string n = std::to_string(fd);
  fs::create_symlink("/dev/stderr", dir.Folder() + "/to-stderr");
  // to-link reaches standard error through two links, the first one relative, so resolution must
  // follow a chain of links and not just one.
  fs::create_symlink("to-stderr", dir.Folder() + "/to-link");
  fs::create_symlink("/dev/fd/" + n, dir.Folder() + "/to-fd");
  struct Case {
    std::string Name;
    int Descriptor;
  };
  // Each spelling of a descriptor must resolve to Kind Descriptor with the same number: the /dev
  // aliases, /proc/self, /proc/thread-self, the process's own pid, and links to any of these.
  const Case cases[] = {
      {"/dev/stdout", 1},          {"/dev/stderr", 2},
      {"/dev/fd/1", 1},            {"/dev/fd/" + n, fd},
      {"/proc/self/fd/" + n, fd},  {"/proc/thread-self/fd/" + n, fd},
      {"/proc/" + std::to_string(getpid()) + "/fd/" + n, fd},
      {dir.Folder() + "/to-stderr", 2}, {dir.Folder() + "/to-link", 2},
      {dir.Folder() + "/to-fd", fd},
  };
  for (const Case& c : cases) {
    const TOutputTarget t = ResolveOutput(c.Name);
    EXPECT_EQ(t.Kind, TOutputKind::Descriptor) << c.Name;
    EXPECT_EQ(t.Descriptor, c.Descriptor) << c.Name;
  }
  close(fd);
}

TEST(ResolveOutput, FilesDevicesAndFilesNotYetMade) {
  TTempFile file("real.txt", std::string_view("old"));
  const std::string dir = file.Folder();
  fs::create_symlink("real.txt", dir + "/to-real");
  // The link is made before sub exists, and its target is expected as made.txt in the folder
  // itself, with Exists false, so a target that does not exist yet still resolves to a file path.
  fs::create_symlink("sub/../made.txt", dir + "/to-new");
  fs::create_directory(dir + "/sub");
  fs::create_symlink("/dev/null", dir + "/to-null");
  // Expected paths are compared whole, so they are built from the canonical folder, with no links
  // left in the temporary folder's own path.
  const fs::path real = fs::canonical(dir);
  struct Case {
    std::string Name;
    TOutputKind Kind;
    bool Exists;
    fs::path File;  // for files: where the bytes go
  };
  // A folder, with or without a trailing slash, is expected as Device beside /dev/null and a link
  // to it; only File cases also check where the bytes go.
  const Case cases[] = {
      {file.Path(), TOutputKind::File, true, real / "real.txt"},
      {dir + "/to-real", TOutputKind::File, true, real / "real.txt"},
      {dir + "/sub/../to-real", TOutputKind::File, true, real / "real.txt"},
      {dir + "/to-new", TOutputKind::File, false, real / "made.txt"},
      {dir + "/sub/new.txt", TOutputKind::File, false, real / "sub" / "new.txt"},
      {"/dev/null", TOutputKind::Device, true, {}},
      {dir + "/to-null", TOutputKind::Device, true, {}},
      {dir + "/sub", TOutputKind::Device, true, {}},
      {dir + "/sub/", TOutputKind::Device, true, {}},
  };
  for (const Case& c : cases) {
    const TOutputTarget t = ResolveOutput(c.Name);
    EXPECT_EQ(t.Kind, c.Kind) << c.Name;
    EXPECT_EQ(t.Exists, c.Exists) << c.Name;
    if (c.Kind == TOutputKind::File) {
      EXPECT_EQ(t.File, c.File) << c.Name;
    }
  }
}

TEST(ResolveOutput, ALoopOfLinksIsRefusedAsTheSystemRefusesIt) {
  TTempFile dir("x");
  const std::string d = dir.Folder();
  fs::create_symlink("l2", d + "/l1");
  fs::create_symlink("l1", d + "/l2");
  fs::create_symlink("self", d + "/self");
  fs::create_symlink("l1", d + "/loopdir");
  // loopdir/x meets the loop in a folder part, not in the last name; each name must give the
  // system's loop text and must also make a replacing write throw.
  for (const std::string& name : {d + "/l1", d + "/self", d + "/loopdir/x"}) {
    EXPECT_NE(MessageOf([&] { ResolveOutput(name); }).find("Too many levels of symbolic links"), std::string::npos)
        << name;
    EXPECT_THROW(WriteFileReplacing(name, "x"), TRunError);
  }
  // The failed writes must leave every link in place, so a refused replace neither removes nor
  // overwrites the looping link.
  EXPECT_TRUE(fs::is_symlink(d + "/l1"));
  EXPECT_TRUE(fs::is_symlink(d + "/l2"));
  EXPECT_TRUE(fs::is_symlink(d + "/self"));
}

TEST(SameOutputFile, OnlyWhenOneWouldLoseTheOthersBytes) {
  TTempFile file("a", std::string_view("old"));
  const std::string d = file.Folder();
  fs::create_hard_link(d + "/a", d + "/hard");
  fs::create_symlink("a", d + "/soft");
  fs::create_symlink("new", d + "/to-new");
  fs::create_symlink("./new", d + "/to-new-2");
  fs::create_symlink("/dev/stdout", d + "/to-stdout");
  struct Case {
    std::string A, B;
    bool Same;
  };
  // Outputs count as the same when one would lose the other's bytes: a hard link, a symbolic link,
  // a ./ spelling, or two links to one absent name. Two different absent names are not the same,
  // and neither are device names, even when paired with themselves.
  const Case cases[] = {
      {d + "/a", d + "/hard", true},          {d + "/a", d + "/soft", true},
      {d + "/a", d + "/./a", true},           {d + "/to-new", d + "/to-new-2", true},
      {d + "/to-new", d + "/new", true},      {d + "/a", d + "/new", false},
      {d + "/new", d + "/other", false},      {"/dev/null", "/dev/null", false},
      {"/dev/stdout", d + "/to-stdout", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameOutputFile(ResolveOutput(c.A), ResolveOutput(c.B)), c.Same) << c.A << " " << c.B;
  }
  // A descriptor reaching a regular file is that file.
  const int fd = open((d + "/a").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  // Opened for appending to a, the descriptor must match the hard link to the same file, yet not
  // standard output.
  EXPECT_TRUE(SameOutputFile(ResolveOutput("/dev/fd/" + std::to_string(fd)), ResolveOutput(d + "/hard")));
  EXPECT_FALSE(SameOutputFile(ResolveOutput("/dev/fd/" + std::to_string(fd)), ResolveOutput("/dev/fd/1")));
  close(fd);
}

// Every refusal names the file as given and the system's reason.
TEST(FileMessages, NameTheFileAndTheSystemsReason) {
  TTempFile file("in.txt", std::string_view("x"));
  const std::string d = file.Folder();
  fs::create_directory(d + "/folder");
  // The descriptor is opened only for reading, so naming it as an output must fail with Bad file
  // descriptor.
  const int readOnly = open(file.Path().c_str(), O_RDONLY);
  ASSERT_GE(readOnly, 0);
  const std::string ro = "/dev/fd/" + std::to_string(readOnly);
  struct Case {
    std::string Message;
    std::string Expected;
  };
  // Each message is taken while the array is built. A missing parent fails when the temporary
  // beside the file is made. A folder read fails at the read step, not the open. /dev/full fails
  // on the write with No space left.
  const Case cases[] = {
      {MessageOf([&] { TOutputFile out(d + "/none/x.raw"); }),
       "cannot create a temporary file beside \"" + d + "/none/x.raw\": No such file or directory"},
      {MessageOf([&] { TOutputFile out(d + "/folder/."); }),
       "cannot open file for writing: \"" + d + "/folder/.\": Is a directory"},
      {MessageOf([&] { TOutputFile out(ro); }), "cannot open file for writing: \"" + ro + "\": Bad file descriptor"},
      {MessageOf([&] { TOutputFile out(""); }), "cannot open file for writing: \"\": No such file or directory"},
      {MessageOf([&] { OpenForReading(d + "/folder"); }), "cannot read file: \"" + d + "/folder\": Is a directory"},
      {MessageOf([&] { OpenForReading(d + "/none"); }),
       "cannot open file for reading: \"" + d + "/none\": No such file or directory"},
      {MessageOf([&] { WriteFileReplacing("/dev/full", "x"); }),
       "cannot write file: \"/dev/full\": No space left on device"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Message, c.Expected);
  close(readOnly);
}
