// The stream for a program's lines, chosen from its outputs. The standard
// library cannot tell whether two names reach one pipe, socket or terminal
// (it compares regular files only), so the system's file identities are
// compared here.
#include "runtime/report_stream.h"

#include <sys/stat.h>
#include <unistd.h>

bool IsStandardOutput(const std::string& path) {
  struct stat output {};
  struct stat standard {};
  return stat(path.c_str(), &output) == 0 && fstat(STDOUT_FILENO, &standard) == 0 &&
         output.st_dev == standard.st_dev && output.st_ino == standard.st_ino;
}

bool StandardOutputDiscards() {
  struct stat standard {};
  struct stat null {};
  return fstat(STDOUT_FILENO, &standard) == 0 && S_ISCHR(standard.st_mode) && stat("/dev/null", &null) == 0 &&
         S_ISCHR(null.st_mode) && standard.st_rdev == null.st_rdev;
}

std::FILE* ReportStream(const std::vector<std::string>& outputs) {
  if (StandardOutputDiscards()) return stdout;
  for (const std::string& output : outputs) {
    if (IsStandardOutput(output)) return stderr;
  }
  return stdout;
}
