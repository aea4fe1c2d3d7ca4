// Temporaries made, named, placed and removed through the system's calls.
#include "runtime/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "runtime/output_target.h"
#include "runtime/signal_cleanup.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNameTries = 100;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as any new file
constexpr unsigned kNameNumbers = 1000000000u;

// A short hidden name in `folder` that is probably free, so that any output
// name that fits its folder leaves room beside it.
fs::path FreshName(const fs::path& folder, const char* suffix) {
  std::random_device seed;
  std::mt19937 random(seed());
  return folder / (".ayt" + std::to_string(random() % kNameNumbers) + suffix);
}

// A nameless file open as `fd` is reached for linking through /proc.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int LinkNameless(const TTemporary& t, const fs::path& name) {
  if (linkat(AT_FDCWD, DescriptorPath(t.Descriptor).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  return errno;
}

// Records a name just made, removing it again when it cannot be recorded.
void Track(TTemporary& t, const fs::path& name) {
  t.Name = name;
  try {
    t.Slot = TrackTemporary(name.c_str());
  } catch (...) {
    DiscardTemporary(t);
    throw;
  }
}

// The temporary has become another file (or is gone): its name is no
// longer ours to remove, and its descriptor is closed.
void Forget(TTemporary& t) {
  UntrackTemporary(t.Slot);
  t.Slot = -1;
  t.Name.clear();
  if (t.Descriptor >= 0) close(t.Descriptor);
  t.Descriptor = -1;
}

// Gives a nameless temporary a fresh hidden name in `folder`.
int NameTemporary(TTemporary& t, const fs::path& folder) {
  if (!t.Name.empty()) return 0;
  for (int i = 0; i < kNameTries; ++i) {
    const fs::path name = FreshName(folder, ".tmp");
    const int error = LinkNameless(t, name);
    if (error == 0) {
      Track(t, name);
      return 0;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// Moves the file `target` to a fresh name beside it, for a file system that
// cannot exchange two names in one step.
int MoveAside(const fs::path& target, fs::path& aside) {
  for (int i = 0; i < kNameTries; ++i) {
    aside = FreshName(FolderOf(target), ".old");
    if (renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EINVAL) {  // no RENAME_NOREPLACE here either: look first
      struct stat st {};
      if (lstat(aside.c_str(), &st) == 0) continue;
      if (std::rename(target.c_str(), aside.c_str()) == 0) return 0;
    }
    if (errno != EEXIST && errno != EINVAL) return errno;
  }
  return EEXIST;
}

}  // namespace

int CreateTemporary(const fs::path& folder, TTemporary& t) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) {
    // Putting it in place links it through /proc; without /proc, take a
    // named one.
    if (access(DescriptorPath(fd).c_str(), F_OK) == 0) {
      t.Descriptor = fd;
      return 0;
    }
    close(fd);
  }
  return CreateNamedTemporary(folder, t);
}

int CreateNamedTemporary(const fs::path& folder, TTemporary& t) {
  const TSignalsBlocked blocked;
  for (int i = 0; i < kNameTries; ++i) {
    const fs::path name = FreshName(folder, ".tmp");
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) {
      t.Descriptor = fd;
      Track(t, name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int SetTemporaryMode(const TTemporary& t, mode_t mode) { return fchmod(t.Descriptor, mode) == 0 ? 0 : errno; }

int PlaceTemporary(TTemporary& t, const fs::path& target) {
  const TSignalsBlocked blocked;
  if (t.Name.empty()) {
    // Nothing of that name yet: the nameless file gets it in one step.
    const int error = LinkNameless(t, target);
    if (error == 0) {
      Forget(t);
      return 0;
    }
    if (error != EEXIST) return error;
    if (const int named = NameTemporary(t, FolderOf(target))) return named;
  }
  if (std::rename(t.Name.c_str(), target.c_str()) != 0) return errno;
  Forget(t);
  return 0;
}

int PlaceKeepingOld(TTemporary& t, const fs::path& target, TKeptFile& kept) {
  const TSignalsBlocked blocked;
  kept = TKeptFile{};
  kept.Target = target;
  struct stat st {};
  if (lstat(target.c_str(), &st) != 0) return PlaceTemporary(t, target);
  if (const int error = NameTemporary(t, FolderOf(target))) return error;
  if (renameat2(AT_FDCWD, t.Name.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    kept.Existed = true;
    kept.Name = t.Name;  // the temporary's name now holds the old file
    Forget(t);
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  fs::path aside;
  if (const int error = MoveAside(target, aside)) return error;
  if (std::rename(t.Name.c_str(), target.c_str()) != 0) {
    const int error = errno;
    std::rename(aside.c_str(), target.c_str());
    return error;
  }
  kept.Existed = true;
  kept.Name = aside;
  Forget(t);
  return 0;
}

void RestoreKept(const TKeptFile& kept) {
  if (kept.Target.empty()) return;  // an output written directly: nothing was placed
  const TSignalsBlocked blocked;
  if (kept.Existed) {
    std::rename(kept.Name.c_str(), kept.Target.c_str());
  } else {
    unlink(kept.Target.c_str());
  }
}

void DropKept(const TKeptFile& kept) {
  if (kept.Existed) unlink(kept.Name.c_str());
}

void DiscardTemporary(TTemporary& t) {
  const TSignalsBlocked blocked;
  if (!t.Name.empty()) unlink(t.Name.c_str());
  Forget(t);
}
