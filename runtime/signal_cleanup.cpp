// The signal handler's table of temporary names, and its installation.
#include "runtime/signal_cleanup.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>

#include "runtime/run_error.h"

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// A run holds at most four outputs at once (moddump's two dumps per chip).
constexpr int kSlots = 8;

struct TSlot {
  volatile sig_atomic_t Live = 0;
  char Path[PATH_MAX] = {};
};

// The process-wide state (see the header).
std::array<TSlot, kSlots> gSlots;
bool gHandlerInstalled = false;

extern "C" void RemoveTemporariesAndEnd(int signal) {
  for (TSlot& slot : gSlots) {
    if (slot.Live != 0) unlink(slot.Path);
  }
  // The handler was installed for one delivery (SA_RESETHAND): the signal,
  // blocked while the handler runs, now ends the process the default way
  // once the handler returns.
  raise(signal);
}

sigset_t CleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kCleanupSignals) sigaddset(&set, s);
  return set;
}

void InstallHandler() {
  for (const int s : kCleanupSignals) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    action.sa_mask = CleanupSignals();
    action.sa_flags = SA_RESETHAND;
    sigaction(s, &action, nullptr);
  }
  gHandlerInstalled = true;
}

}  // namespace

TSignalsBlocked::TSignalsBlocked() {
  const sigset_t set = CleanupSignals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

TSignalsBlocked::~TSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

int TrackTemporary(const char* path) {
  if (!gHandlerInstalled) InstallHandler();
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX) throw TRunError("the name of a temporary file is too long to be removed on a signal");
  for (int i = 0; i < kSlots; ++i) {
    TSlot& slot = gSlots[static_cast<size_t>(i)];
    if (slot.Live != 0) continue;
    std::memcpy(slot.Path, path, length + 1);
    slot.Live = 1;
    return i;
  }
  throw TRunError("too many temporary files at once");
}

void UntrackTemporary(int slot) {
  if (slot >= 0 && slot < kSlots) gSlots[static_cast<size_t>(slot)].Live = 0;
}
