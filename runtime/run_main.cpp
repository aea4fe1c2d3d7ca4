// Top-level failure handler shared by every program.
#include "runtime/run_main.h"

#include <cstdio>
#include <exception>

int RunMain(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Runtime error %d: %s\n", kUncaughtFailureExitCode, e.what());
  } catch (...) {
    std::fprintf(stderr, "Runtime error %d: unknown failure\n", kUncaughtFailureExitCode);
  }
  // Both handlers fall through to here, so lines already buffered for standard output are flushed
  // before the failure code is returned.
  std::fflush(stdout);
  return kUncaughtFailureExitCode;
}
