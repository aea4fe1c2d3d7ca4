// Resolving an output name one link at a time.
#include "runtime/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "runtime/run_error.h"

namespace fs = std::filesystem;

namespace {

// The system's own limit on links followed in one name.
constexpr int kMaxLinkHops = 40;
constexpr size_t kMaxDescriptorDigits = 9;

[[noreturn]] void RaiseLoop(const std::string& path) { RaiseFileError(kCannotOpenForWriting, path, ELOOP); }

bool AllDigits(const std::string& s) {
  if (s.empty() || s.size() > kMaxDescriptorDigits) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The folder of the process's own descriptors, as realpath gives it:
// /proc/<pid>/fd (/proc/self/fd, /dev/fd) or /proc/<pid>/task/<tid>/fd
// (/proc/thread-self/fd).
bool IsOwnDescriptorFolder(const fs::path& folder) {
  const std::string process = "/proc/" + std::to_string(getpid());
  return folder == fs::path(process + "/fd") ||
         folder == fs::path(process + "/task/" + std::to_string(gettid()) + "/fd");
}

// The canonical form of `folder`; false when it cannot be reached.
bool RealFolder(const fs::path& folder, fs::path& real) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(folder.c_str(), nullptr), &std::free);
  if (resolved == nullptr) return false;
  real = resolved.get();
  return true;
}

TOutputTarget NewFile(const fs::path& file) {
  TOutputTarget t;
  t.File = file;
  return t;
}

TOutputTarget Existing(const fs::path& file, const struct stat& st) {
  TOutputTarget t;
  t.Kind = S_ISREG(st.st_mode) ? TOutputKind::File : TOutputKind::Device;
  t.File = file;
  t.Exists = true;
  t.DeviceId = st.st_dev;
  t.Inode = st.st_ino;
  t.Mode = st.st_mode & static_cast<mode_t>(07777);
  return t;
}

TOutputTarget OwnDescriptor(int fd) {
  TOutputTarget t;
  t.Kind = TOutputKind::Descriptor;
  t.Descriptor = fd;
  t.Exists = true;
  struct stat st {};
  if (fstat(fd, &st) == 0) {
    t.DeviceId = st.st_dev;
    t.Inode = st.st_ino;
  }
  return t;
}

// A name that ends in "/", "." or "..": it names a folder, or nothing; the
// system gives its own reason when it is opened.
TOutputTarget FolderForm(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ELOOP) RaiseLoop(path);
    return NewFile(path);
  }
  return Existing(path, st);
}

}  // namespace

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

TOutputTarget ResolveOutput(const std::string& path) {
  if (path.empty()) RaiseFileError(kCannotOpenForWriting, path, ENOENT);
  fs::path p = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    const fs::path name = p.filename();
    if (name.empty() || name == "." || name == "..") return FolderForm(path);
    fs::path folder;
    if (!RealFolder(FolderOf(p), folder)) {
      if (errno == ELOOP) RaiseLoop(path);
      return NewFile(p);  // making its temporary says why the folder is unreachable
    }
    if (IsOwnDescriptorFolder(folder) && AllDigits(name.string())) return OwnDescriptor(std::atoi(name.c_str()));
    const fs::path full = folder / name;
    struct stat st {};
    if (lstat(full.c_str(), &st) != 0) return NewFile(full);
    if (!S_ISLNK(st.st_mode)) return Existing(full, st);
    std::error_code error;
    const fs::path link = fs::read_symlink(full, error);
    if (error) return NewFile(full);
    p = link.is_absolute() ? link : folder / link;
  }
  RaiseLoop(path);
}

bool SameOutputFile(const TOutputTarget& a, const TOutputTarget& b) {
  if (a.Kind == TOutputKind::Device || b.Kind == TOutputKind::Device) return false;
  if (a.Kind == TOutputKind::Descriptor && b.Kind == TOutputKind::Descriptor) return false;
  if (a.Exists && b.Exists) return a.DeviceId == b.DeviceId && a.Inode == b.Inode;
  return !a.Exists && !b.Exists && a.File == b.File;
}
