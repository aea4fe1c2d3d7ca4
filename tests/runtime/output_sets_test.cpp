// A set of outputs whose placing is refused at any member leaves every old
// file as it was and no temporary; a signal removes the named temporaries
// and ends the process as the signal would; a nameless temporary leaves no
// trace in its folder while it is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/replace_file.h"
#include "runtime/run_error.h"
#include "runtime/temporary_file.h"
#include "support/program_cases.h"
#include "support/run_as.h"
#include "support/temp_file.h"

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child process as the unprivileged user; answers its exit
// code (-1 when it did not exit).
template <typename F>
int AsNobody(F body) {
  const pid_t child = fork();
  if (child == 0) {
    if (!BecomeNobody()) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a child process; answers the signal that ended it (0 when
// it exited).
template <typename F>
int EndingSignal(F body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool NamelessTemporariesWork(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

// In a sticky folder (mode 1777) the unprivileged user may replace its own
// files but not one of root's: a set that meets root's file anywhere puts
// back every file it had already replaced, and removes those it had made.
TEST(WriteFilesReplacing, ARefusedPlacementRestoresTheWholeSet) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, to own a file that another user may write but not replace";
  struct Case {
    std::vector<std::string> Outputs;  // in the order written
    std::vector<std::string> Theirs;   // existing files of the user
    std::string Refused;               // root's file the set reaches
  };
  const Case cases[] = {
      {{"a", "b", "root"}, {"a"}, "root"},
      {{"root", "a", "b"}, {"a", "b"}, "root"},
      {{"a", "root", "b"}, {"b"}, "root"},
      {{"new1", "new2", "root"}, {}, "root"},
  };
  for (const Case& c : cases) {
    TTempFile work("x");
    const std::string dir = work.Folder() + "/sticky";
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
    TTempFile::WriteAt(dir + "/" + c.Refused, "root's");
    fs::permissions(dir + "/" + c.Refused, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                               fs::perms::others_write);
    for (const std::string& name : c.Theirs) {
      TTempFile::WriteAt(dir + "/" + name, "old " + name);
      ASSERT_EQ(chown((dir + "/" + name).c_str(), kNobodyUser, kNobodyGroup), 0);
    }
    const auto before = ReadFolder(dir);
    std::vector<TOutputBytes> outputs;
    for (const std::string& name : c.Outputs) outputs.push_back({dir + "/" + name, "new " + name});
    const int code = AsNobody([&] {
      try {
        WriteFilesReplacing(outputs, {});
      } catch (const TRunError& e) {
        const std::string expected = "cannot replace \"" + dir + "/" + c.Refused + "\": Operation not permitted";
        return std::string(e.what()) == expected ? 1 : 2;
      }
      return 0;
    });
    EXPECT_EQ(code, 1) << c.Outputs[0];
    EXPECT_EQ(ReadFolder(dir), before) << c.Outputs[0];
  }
}

// Without a refusal the same set replaces every file and keeps nothing else.
TEST(WriteFilesReplacing, ASetReplacesEveryFileAndLeavesNothingBeside) {
  TTempFile work("x");
  const std::string d = work.Folder();
  TTempFile::WriteAt(d + "/a", "old a");
  TTempFile::WriteAt(d + "/b", "old b");
  WriteFilesReplacing({{d + "/a", "new a"}, {d + "/new", "new"}, {d + "/b", "new b"}}, {});
  EXPECT_EQ(ReadFolder(d), (TFolderFiles{{"a", "new a"}, {"b", "new b"}, {"new", "new"}}));
}

// A named temporary (the form used where the file system refuses nameless
// ones) is removed when one of the four signals ends the run, and the run
// ends by that signal.
TEST(SignalCleanup, ASignalRemovesNamedTemporariesAndEndsTheRun) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    TTempFile work("x");
    const std::string d = work.Folder();
    TTempFile::WriteAt(d + "/old", "old");
    const int ended = EndingSignal([&] {
      TTemporary first;
      TTemporary second;
      if (CreateNamedTemporary(d, first) != 0 || CreateNamedTemporary(d, second) != 0) _exit(1);
      if (ReadFolder(d).size() != 3) _exit(2);
      raise(signal);
      _exit(3);
    });
    EXPECT_EQ(ended, signal);
    EXPECT_EQ(ReadFolder(d), (TFolderFiles{{"old", "old"}})) << signal;
  }
}

// A signal the run was told to ignore stays ignored, and a temporary placed
// or discarded before a signal is no longer the handler's to remove.
TEST(SignalCleanup, IgnoredSignalsStayIgnoredAndPlacedFilesStay) {
  TTempFile work("x");
  const std::string d = work.Folder();
  const int ended = EndingSignal([&] {
    std::signal(SIGHUP, SIG_IGN);
    TTemporary t;
    if (CreateNamedTemporary(d, t) != 0) _exit(1);
    raise(SIGHUP);
    if (PlaceTemporary(t, d + "/placed") != 0) _exit(2);
    TTemporary gone;
    if (CreateNamedTemporary(d, gone) != 0) _exit(3);
    DiscardTemporary(gone);
    raise(SIGTERM);
    _exit(4);
  });
  EXPECT_EQ(ended, SIGTERM);
  EXPECT_EQ(ReadFolder(d), (TFolderFiles{{"placed", ""}}));
}

// While an output is written its folder shows nothing new, so even a run
// killed outright leaves nothing behind.
TEST(TOutputFile, ANamelessTemporaryLeavesNoTraceUntilItIsPlaced) {
  TTempFile work("x");
  const std::string d = work.Folder();
  if (!NamelessTemporariesWork(d)) GTEST_SKIP() << "the file system of " << d << " refuses O_TMPFILE";
  TTempFile::WriteAt(d + "/old", "old");
  const int ended = EndingSignal([&] {
    TOutputFile out(d + "/new");
    TOutputFile replacing(d + "/old");
    out.Write("new");
    replacing.Write("new");
    out.Complete();
    replacing.Complete();
    raise(SIGKILL);
  });
  EXPECT_EQ(ended, SIGKILL);
  EXPECT_EQ(ReadFolder(d), (TFolderFiles{{"old", "old"}}));
}
