// Programs started as child processes of a test, for runs a plain shell
// command line cannot set up: as the unprivileged user "nobody" (when the
// tests run as root), with a descriptor of the test's choosing, or stopped
// by a signal. Every wait has a deadline: a child still running then is
// killed, with its process group, instead of hanging the test.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

// Debian's "nobody" and "nogroup".
inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

using TDeadline = std::chrono::steady_clock::time_point;

inline TDeadline SecondsFromNow(int seconds) {
  return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

inline bool RunningAsRoot() { return geteuid() == 0; }

// For a child between fork and exec: signals that whoever started the tests
// left ignored or blocked (a shell ignores SIGINT in its background jobs)
// act again as they do by default.
inline void RestoreDefaultSignals() {
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// For a child: gives up root for nobody (supplementary groups, group, then
// user). False when any step fails.
inline bool BecomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(kNobodyGroup) == 0 && setuid(kNobodyUser) == 0;
}

// Reads each of `fds` until its last writer closes it, into `texts`.
// False when the deadline came first.
inline bool ReadUntilClosed(const std::vector<int>& fds, std::vector<std::string>& texts, TDeadline deadline) {
  texts.assign(fds.size(), std::string());
  std::vector<bool> open(fds.size(), true);
  char buffer[65536];
  for (;;) {
    std::vector<pollfd> waiting;
    std::vector<size_t> which;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (open[i]) {
        waiting.push_back({fds[i], POLLIN, 0});
        which.push_back(i);
      }
    }
    if (waiting.empty()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    for (size_t k = 0; ready > 0 && k < waiting.size(); ++k) {
      if (waiting[k].revents == 0) continue;
      const ssize_t n = read(waiting[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[which[k]].append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        open[which[k]] = false;
      }
    }
  }
}

// The wait status of `child` once it ends, waiting until `deadline`. A
// child still running then is killed with its process group; the answer
// is then -1.
inline int WaitUntil(pid_t child, TDeadline deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-child, SIGKILL);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  return -1;
}

// Runs `script` with /bin/sh in `dir` (the built programs first on its
// PATH), as nobody when `asNobody`, capturing standard output and standard
// error. A script still running after `seconds` is killed: its code is
// then -1 and its error output says so. A script ended by a signal has
// code -1 too.
inline TRun RunShell(const std::string& dir, const std::string& script, bool asNobody = false, int seconds = 60) {
  const std::string text = "PATH=" + Quoted(AYT_BIN_DIR) + ":\"$PATH\"\n" + script;
  TRun r;
  int out[2];
  int err[2];
  if (pipe(out) != 0) return r;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    RestoreDefaultSignals();
    if (dup2(out[1], STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0) _exit(120);
    for (const int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(121);
    if (asNobody && !BecomeNobody()) _exit(122);
    execl("/bin/sh", "sh", "-c", text.c_str(), static_cast<char*>(nullptr));
    _exit(123);
  }
  close(out[1]);
  close(err[1]);
  if (child < 0) {
    close(out[0]);
    close(err[0]);
    return r;
  }
  setpgid(child, child);
  const TDeadline deadline = SecondsFromNow(seconds);
  std::vector<std::string> texts;
  const bool closed = ReadUntilClosed({out[0], err[0]}, texts, deadline);
  close(out[0]);
  close(err[0]);
  const int status = WaitUntil(child, closed ? deadline : std::chrono::steady_clock::now());
  r.Out = texts[0];
  r.Err = texts[1];
  if (status == -1) r.Err += "\n(killed after " + std::to_string(seconds) + " s)";
  r.Code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// For a child: runs the built program of `args` in `dir`; never returns.
[[noreturn]] inline void ExecProgram(const std::string& dir, const std::vector<std::string>& args) {
  const std::string program = std::string(AYT_BIN_DIR) + "/" + args[0];
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (chdir(dir.c_str()) != 0) _exit(121);
  execv(program.c_str(), argv.data());
  _exit(122);
}

// A program started directly in `dir`, with standard input, output and error
// on /dev/null and its own process group.
inline pid_t StartProgram(const std::string& dir, const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    RestoreDefaultSignals();
    const int null = open("/dev/null", O_RDWR);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      if (dup2(null, fd) < 0) _exit(120);
    }
    if (null > STDERR_FILENO) close(null);
    ExecProgram(dir, args);
  }
  if (child > 0) setpgid(child, child);
  return child;
}

// Runs the program of `args` in `dir` with one end of a connected socket
// pair as its descriptor `fd` (standard output included; nothing else names
// the socket); answers the bytes that came out of the other end, and the
// exit code and standard error in `r`.
inline std::string RunIntoSocket(const std::string& dir, const std::vector<std::string>& args, int fd, TRun& r) {
  int ends[2];
  int err[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return "no socket";
  if (pipe(err) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    RestoreDefaultSignals();
    const int null = open("/dev/null", O_RDWR);
    if (dup2(null, STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0) _exit(120);
    close(null);
    close(err[0]);
    close(err[1]);
    // Out of the way first, so that `fd` may be any number, one of these too.
    const int socket = fcntl(ends[0], F_DUPFD, 100);
    close(ends[0]);
    close(ends[1]);
    if (socket < 0 || dup2(socket, fd) < 0) _exit(123);
    close(socket);
    ExecProgram(dir, args);
  }
  close(ends[0]);
  close(err[1]);
  if (child > 0) setpgid(child, child);
  const TDeadline deadline = SecondsFromNow(60);
  std::vector<std::string> texts;
  const bool closed = ReadUntilClosed({ends[1], err[0]}, texts, deadline);
  close(ends[1]);
  close(err[0]);
  const int status = child > 0 ? WaitUntil(child, closed ? deadline : std::chrono::steady_clock::now()) : -1;
  r.Err = texts[1];
  r.Code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return texts[0];
}
