// Outputs in the places around a run that are not a plain new file: a name
// of a descriptor the program already holds (written through it, where it
// stands, never truncated or replaced), two outputs of one run that are one
// file (refused before anything is written), a set of outputs one of which
// may not be replaced (none is), a run stopped by a signal (no temporary
// left), a loop of symbolic links (refused), and /dev/null as both output
// and standard output (the program's line stays on standard output).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/pt3_format.h"
#include "support/long_song.h"
#include "support/program_cases.h"
#include "support/pt3_image_builder.h"
#include "support/run_as.h"
#include "support/run_program.h"
#include "support/temp_file.h"

namespace fs = std::filesystem;

namespace {

const std::string kOld = "old contents\n";
// A text module of two modules: `modconvert --text` writes x.json, x.regs,
// x-2.json and x-2.regs from it.
const std::string kTwoModules = "[Module]\nSpeed=3\nPlayOrder=0\n[MODULE]\nSpeed=3\nPlayOrder=0\n";

std::string Example(const std::string& name) { return ReadAll(fs::path(AYT_SOURCE_DIR) / "examples" / name); }

// A PT3 file for two chips: moddump writes x.json, x.regs, x-2.json and
// x-2.regs from it.
std::string TwoChipFile() {
  const Bytes bytes = TwoChipPT3();
  return std::string(bytes.begin(), bytes.end());
}

// Writes `files` into `dir`, readable by every user, as is the folder, so
// that a run as nobody reads them too.
void WriteReadable(const std::string& dir, const TFolderFiles& files) {
  fs::permissions(dir, static_cast<fs::perms>(0755));
  for (const auto& [name, bytes] : files) {
    TTempFile::WriteAt(dir + "/" + name, bytes);
    fs::permissions(dir + "/" + name, static_cast<fs::perms>(0644));
  }
}

// The demo tune and the example test lines.
void WriteInputs(const std::string& dir) {
  WriteReadable(dir, {{"song.pt3", Example("demo.pt3")}, {"lines.txt", Example("transposecheck.txt")}});
}

// What a folder holds, name by name, links not followed: a symbolic link
// as its target, a file as a line of its owner, mode, number of names and
// size, then its bytes.
TFolderFiles Snapshot(const std::string& dir) {
  TFolderFiles files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    struct stat s {};
    std::ostringstream d;
    if (lstat(e.path().c_str(), &s) != 0) {
      d << "(gone)";
    } else if (S_ISLNK(s.st_mode)) {
      d << "link to " << fs::read_symlink(e.path()).string();
    } else if (S_ISDIR(s.st_mode)) {
      d << kFolder;
    } else {
      const std::string bytes = ReadAll(e.path());
      d << "file of user " << s.st_uid << ", mode " << std::oct << (s.st_mode & 07777) << std::dec << ", "
        << s.st_nlink << " name(s), " << bytes.size() << " bytes\n"
        << bytes;
    }
    files[name] = d.str();
  }
  return files;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::string Joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) (text += ' ') += name;
  return text;
}

// The folder holds what it held: names missing, added or changed are
// listed, a changed file by its first line (not its bytes, which may be
// long).
void ExpectSameFolder(const TFolderFiles& before, const TFolderFiles& after) {
  std::string differences;
  for (const auto& [name, what] : before) {
    const auto found = after.find(name);
    if (found == after.end()) {
      differences += " gone:" + name;
    } else if (found->second != what) {
      differences += " changed:" + name + " (now " + found->second.substr(0, found->second.find('\n')) + ")";
    }
  }
  for (const auto& file : after) {
    if (before.count(file.first) == 0) differences += " new:" + file.first;
  }
  EXPECT_EQ(differences, "");
}

// The bytes `command` writes as the plain file `file` in `dir`.
std::string PlainFileBytes(const std::string& dir, const std::string& command, const std::string& file) {
  const TRun r = RunShell(dir, command);
  EXPECT_EQ(r.Code, 0) << command << ": " << r.Err;
  const std::string bytes = ReadAll(dir + "/" + file);
  fs::remove(dir + "/" + file);
  EXPECT_FALSE(bytes.empty()) << command;
  return bytes;
}

// True once `pid` holds a descriptor on a file in `folder`: its output,
// under whatever name the writer gives it while it is unfinished.
bool HoldsFileIn(pid_t pid, const std::string& folder) {
  std::error_code error;
  fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code unread;
    const std::string target = fs::read_symlink(it->path(), unread).string();
    if (!unread && target.rfind(folder + "/", 0) == 0) return true;
  }
  return false;
}

}  // namespace

// A name that reaches a descriptor the program holds (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, a link to one) is written
// through that descriptor, where it stands and with its own flags: what
// the shell wrote before stays, appending appends, and what follows the
// run comes after the output's bytes.
TEST(OutputCases, ANameOfAHeldDescriptorIsWrittenThroughIt) {
  struct TCase {
    std::string ToFile;               // the run writing the bytes as the plain file `File`
    std::string File;
    std::string Script;               // the same bytes through a descriptor
    std::vector<std::string> Made;    // files the script makes (all others stay as they were)
    int Code;
    std::string ErrHas;
    std::string Result;               // the file that then holds Head, the bytes and Tail
    std::string Head;
    std::string Tail;
  };
  const std::string lines = Example("transposecheck.txt");
  const std::string text = "transposecheck lines.txt out.txt";
  const std::string raw = "chiprender song.pt3 out.raw 1";
  const TCase cases[] = {
      {text, "out.txt", "printf 'HEAD\\n' > a\ntransposecheck lines.txt /dev/stdout >> a", {"a"}, 0, "", "a",
       "HEAD\n", ""},
      {raw, "out.raw", "printf 'HEAD\\n' > b\nchiprender song.pt3 /dev/fd/3 1 3>> b", {"b"}, 0, "", "b", "HEAD\n",
       ""},
      {raw, "out.raw", "{ echo HEAD; chiprender song.pt3 /dev/stdout 1; echo TAIL; } > g", {"g"}, 0, "", "g",
       "HEAD\n", "TAIL\n"},
      {raw, "out.raw", "printf 'HEAD\\n' > e\nchiprender song.pt3 /dev/stderr 1 2>> e", {"e"}, 0, "", "e",
       "HEAD\n", ""},
      {text, "out.txt", "printf 'HEAD\\n' > p\ntransposecheck lines.txt /proc/self/fd/4 4>> p", {"p"}, 0, "", "p",
       "HEAD\n", ""},
      {text, "out.txt", "ln -s /dev/stdout l.txt\nprintf 'HEAD\\n' > d\ntransposecheck lines.txt l.txt >> d",
       {"l.txt", "d"}, 0, "", "d", "HEAD\n", ""},
      // A file whose name is gone: written through the descriptor, read
      // back through another one, and no file made under a name of it.
      {text, "out.txt", "exec 5> gone 6< gone\nrm gone\ntransposecheck lines.txt /dev/fd/5\ncat <&6 > copy",
       {"copy"}, 0, "", "copy", "", ""},
      // Standard output appending to the input is still the input.
      {"", "", "transposecheck lines.txt /dev/stdout >> lines.txt", {}, 217, "is the input file", "lines.txt",
       lines, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Script);
    TTempFile work("x");
    const std::string dir = work.Folder();
    WriteInputs(dir);
    const std::string bytes = c.ToFile.empty() ? "" : PlainFileBytes(dir, c.ToFile, c.File);
    std::set<std::string> names = Names(dir);
    names.insert(c.Made.begin(), c.Made.end());
    const TRun r = RunShell(dir, "set -e\n" + c.Script);
    EXPECT_EQ(r.Code, c.Code) << r.Err;
    EXPECT_NE(r.Err.find(c.ErrHas), std::string::npos) << r.Err;
    const std::string result = ReadAll(dir + "/" + c.Result);
    const std::string expected = c.Head + bytes + c.Tail;
    EXPECT_EQ(result.size(), expected.size());
    EXPECT_TRUE(result == expected) << c.Result << " starts " << result.substr(0, 16);
    EXPECT_EQ(Joined(Names(dir)), Joined(names));
  }
}

// The same for a socket that is not standard output: it has no name to open
// again, only the descriptor.
TEST(OutputCases, ASocketReachedAsADescriptorNumberIsWrittenThroughIt) {
  struct TCase {
    std::string ToFile;
    std::string File;
    std::vector<std::string> Args;   // the same bytes into the socket as descriptor 4
  };
  const TCase cases[] = {
      {"transposecheck lines.txt out.txt", "out.txt", {"transposecheck", "lines.txt", "/dev/fd/4"}},
      {"transposecheck lines.txt out.txt", "out.txt", {"transposecheck", "lines.txt", "/proc/self/fd/4"}},
      {"chiprender song.pt3 out.raw 1", "out.raw", {"chiprender", "song.pt3", "/dev/fd/4", "1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[2]);
    TTempFile work("x");
    const std::string dir = work.Folder();
    WriteInputs(dir);
    const std::string expected = PlainFileBytes(dir, c.ToFile, c.File);
    TRun r;
    const std::string bytes = RunIntoSocket(dir, c.Args, 4, r);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
  }
}

// Standard output on a file the user may write, in a folder the user may
// not: the file is written through standard output, with no temporary
// needed beside it.
TEST(OutputCases, StandardOutputOnAWritableFileInALockedFolder) {
  TTempFile work("x");
  const std::string dir = work.Folder();
  WriteInputs(dir);
  const std::string expected = PlainFileBytes(dir, "transposecheck lines.txt out.txt", "out.txt");
  const std::string locked = dir + "/locked";
  fs::create_directory(locked);
  TTempFile::WriteAt(locked + "/out.txt", kOld);
  fs::permissions(locked + "/out.txt", static_cast<fs::perms>(0666));
  // Root may write any folder: the run is then nobody's, in root's folder.
  const bool asNobody = RunningAsRoot();
  fs::permissions(locked, static_cast<fs::perms>(asNobody ? 0755 : 0555));
  const TRun r = RunShell(dir, "transposecheck lines.txt /dev/stdout > locked/out.txt", asNobody);
  fs::permissions(locked, static_cast<fs::perms>(0755));   // for the cleanup
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(ReadAll(locked + "/out.txt") == expected);
  EXPECT_EQ(Joined(Names(locked)), " out.txt");
}

// Two outputs of one run that reach one file (by a symbolic link, one to a
// file not made yet, or a hard link) would leave one of them lost: the run
// is refused before anything is written, naming both.
TEST(OutputCases, TwoOutputsThatAreOneFileAreRefused) {
  struct TCase {
    std::string Command;
    TFolderFiles Before;
    TFolderFiles Links;       // symbolic links: name -> target
    TFolderFiles HardLinks;   // name -> an existing file
    std::vector<std::string> Named;
  };
  const std::string song = Example("demo.pt3");
  const std::string two = TwoChipFile();
  // Without the links, every output named below is written.
  {
    TTempFile work("x");
    WriteReadable(work.Folder(), {{"two.pt3", two}, {"two.ztm", kTwoModules}});
    const TRun dump = RunShell(work.Folder(), "moddump two.pt3 d");
    ASSERT_EQ(dump.Out, "OK 13 0\n") << dump.Err;
    ASSERT_TRUE(fs::exists(work.Folder() + "/d-2.regs"));
    const TRun text = RunShell(work.Folder(), "modconvert --text two.ztm t");
    ASSERT_EQ(text.Code, 0) << text.Err;
    ASSERT_TRUE(fs::exists(work.Folder() + "/t-2.regs"));
  }
  const TCase cases[] = {
      {"moddump two.pt3 x", {{"two.pt3", two}}, {{"x-2.regs", "x.regs"}}, {}, {"x.regs", "x-2.regs"}},
      {"modconvert --text two.ztm x", {{"two.ztm", kTwoModules}}, {{"x-2.regs", "x.regs"}}, {},
       {"x.regs", "x-2.regs"}},
      {"modconvert song.pt3 y", {{"song.pt3", song}}, {{"y.ztm", "y.pt3"}}, {}, {"y.pt3", "y.ztm"}},
      {"modconvert song.pt3 y", {{"song.pt3", song}}, {{"y.pt3", "t"}, {"y.ztm", "./t"}}, {}, {"y.pt3", "y.ztm"}},
      {"modconvert song.pt3 y", {{"song.pt3", song}, {"y.pt3", kOld}}, {}, {{"y.ztm", "y.pt3"}},
       {"y.pt3", "y.ztm"}},
  };
  for (const TCase& c : cases) {
    std::string links;
    for (const auto& [name, target] : c.Links) links += ", " + name + " -> " + target;
    for (const auto& [name, file] : c.HardLinks) links += ", " + name + " = " + file;
    SCOPED_TRACE(c.Command + links);
    TTempFile work("x");
    const std::string dir = work.Folder();
    WriteReadable(dir, c.Before);
    for (const auto& [name, target] : c.Links) fs::create_symlink(target, dir + "/" + name);
    for (const auto& [name, file] : c.HardLinks) fs::create_hard_link(dir + "/" + file, dir + "/" + name);
    const TFolderFiles before = Snapshot(dir);
    const TRun r = RunShell(dir, c.Command);
    EXPECT_EQ(r.Code, 217) << r.Out << r.Err;
    for (const std::string& name : c.Named) EXPECT_NE(r.Err.find(name), std::string::npos) << r.Err;
    ExpectSameFolder(before, Snapshot(dir));
  }
}

// A set of outputs of which one may not be replaced (a file of root's in a
// sticky folder, replaced by nobody) replaces none of them, and leaves no
// temporary: the run fails naming that file.
TEST(OutputCases, ARefusedReplacementLeavesEveryOldOutput) {
  if (!RunningAsRoot()) {
    GTEST_SKIP() << "needs root: only root makes a file of another user for the run to meet";
  }
  struct TCase {
    std::string Command;
    std::vector<std::string> OfRoot;     // old outputs of root's, writable by all
    std::vector<std::string> OfNobody;   // old outputs of the user of the run
    std::string Refused;
  };
  const TCase cases[] = {
      {"modconvert song.pt3 x", {"x.ztm"}, {"x.pt3"}, "x.ztm"},
      {"modconvert song.pt3 x", {"x.ztm"}, {}, "x.ztm"},
      {"moddump song.pt3 o", {"o.json"}, {"o.regs"}, "o.json"},
      {"moddump song.pt3 o", {"o.json"}, {}, "o.json"},
      {"moddump two.pt3 x", {"x-2.json"}, {"x.json", "x.regs"}, "x-2.json"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command + " with " + c.Refused + " of root's");
    TTempFile work("x");
    const std::string dir = work.Folder();
    WriteReadable(dir, {{"song.pt3", Example("demo.pt3")}, {"two.pt3", TwoChipFile()}});
    fs::permissions(dir, static_cast<fs::perms>(01777));
    for (const std::string& name : c.OfRoot) {
      TTempFile::WriteAt(dir + "/" + name, kOld + name);
      fs::permissions(dir + "/" + name, static_cast<fs::perms>(0666));
    }
    for (const std::string& name : c.OfNobody) {
      TTempFile::WriteAt(dir + "/" + name, kOld + name);
      ASSERT_EQ(chown((dir + "/" + name).c_str(), kNobodyUser, kNobodyGroup), 0) << std::strerror(errno);
    }
    const TFolderFiles before = Snapshot(dir);
    const TRun r = RunShell(dir, c.Command, true);
    EXPECT_EQ(r.Code, 217) << r.Out << r.Err;
    const std::string message = "cannot replace \"" + c.Refused + "\": Operation not permitted";
    EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
    ExpectSameFolder(before, Snapshot(dir));
  }
}

// A run stopped by a signal while it writes leaves the folder as it was:
// the old output whole and no temporary beside it. The program ends by the
// signal it was sent.
TEST(OutputCases, AnInterruptedRunLeavesNoTemporary) {
  TTempFile inputs("long.pt3", LongSongPT3());
  const std::vector<std::string> render = {"chiprender", inputs.Path(), "out.raw", "100000"};
  const std::vector<std::string> voice = {"chipvoice", "frames", "AY", "48000", "1773400", "out.raw", "/dev/zero"};
  struct TCase {
    std::vector<std::string> Args;
    int Signal;
  };
  const TCase cases[] = {
      {render, SIGINT}, {render, SIGTERM}, {render, SIGHUP}, {render, SIGKILL},
      {voice, SIGINT},  {voice, SIGTERM},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0] + " stopped by " + strsignal(c.Signal));
    TTempFile work("out.raw", kOld);
    const std::string dir = fs::canonical(work.Folder()).string();
    const TFolderFiles before = Snapshot(dir);
    const pid_t child = StartProgram(dir, c.Args);
    ASSERT_GT(child, 0);
    bool seen = false;
    bool ended = false;
    const TDeadline deadline = SecondsFromNow(20);
    while (!seen && !ended && std::chrono::steady_clock::now() < deadline) {
      seen = HoldsFileIn(child, dir);
      int status = 0;
      ended = !seen && waitpid(child, &status, WNOHANG) == child;
      if (!seen && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!seen) {
      if (!ended) WaitUntil(child, std::chrono::steady_clock::now());
      ADD_FAILURE() << (ended ? "the run ended" : "20 s passed") << " before its output was seen open";
      continue;
    }
    kill(child, c.Signal);
    const int status = WaitUntil(child, SecondsFromNow(20));
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == c.Signal)
        << "wait status " << status;
    ExpectSameFolder(before, Snapshot(dir));
  }
}

// Symbolic links that lead round in a circle reach no file: the output is
// refused, and the links stay.
TEST(OutputCases, ALoopOfSymbolicLinksIsRefused) {
  const std::string cases[] = {"transposecheck lines.txt l1", "chiprender song.pt3 l1 1"};
  for (const std::string& command : cases) {
    SCOPED_TRACE(command);
    TTempFile work("x");
    const std::string dir = work.Folder();
    WriteInputs(dir);
    fs::create_symlink("l2", dir + "/l1");
    fs::create_symlink("l1", dir + "/l2");
    const TFolderFiles before = Snapshot(dir);
    const TRun r = RunShell(dir, command);
    EXPECT_EQ(r.Code, 217) << r.Out << r.Err;
    EXPECT_NE(r.Err.find("Too many levels of symbolic links"), std::string::npos) << r.Err;
    EXPECT_TRUE(fs::is_symlink(dir + "/l1"));
    EXPECT_TRUE(fs::is_symlink(dir + "/l2"));
    ExpectSameFolder(before, Snapshot(dir));
  }
}

// /dev/null as the output with standard output on /dev/null too: the
// program's line goes where its standard output goes, nothing to standard
// error.
TEST(OutputCases, TheLineStaysOnStandardOutputWhenThatIsDevNull) {
  const std::string cases[] = {"chiprender song.pt3 /dev/null 1", "chiprender song.pt3 /dev/stdout 1"};
  for (const std::string& command : cases) {
    SCOPED_TRACE(command);
    TTempFile work("x");
    const std::string dir = work.Folder();
    WriteInputs(dir);
    TTempFile errors("err.txt");
    const std::set<std::string> names = Names(dir);
    const TRun r = RunShell(dir, command + " > /dev/null 2> " + Quoted(errors.Path()));
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(ReadAll(errors.Path()), "");
    EXPECT_EQ(Joined(Names(dir)), Joined(names));
  }
}

// An input that is a folder opens but never reads: every program names it
// with the system's reason, whichever reader meets it.
TEST(OutputCases, AFolderGivenAsAnInputIsNamed) {
  const TFolderFiles folder = {{"in.pt3", kFolder}};
  const std::string message = "cannot read file: \"in.pt3\": Is a directory";
  const TProgramCase cases[] = {
      {"chipvoice", "frames AY 48000 1773400 o.raw in.pt3", {}, {}, "mkdir in.pt3", 217, message, folder},
      {"transposecheck", "in.pt3 o.txt", {}, {}, "mkdir in.pt3", 217, message, folder},
      {"moddump", "in.pt3 o", {}, {}, "mkdir in.pt3", 217, message, folder},
      {"chiprender", "in.pt3 o.raw 1", {}, {}, "mkdir in.pt3", 217, message, folder},
      {"modconvert", "--text in.pt3 o", {}, {}, "mkdir in.pt3", 217, message, folder},
  };
  for (const TProgramCase& c : cases) ExpectProgramCase(c);
}
