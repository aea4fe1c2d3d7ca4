// Outputs written through a temporary and put in place, alone or as a set,
// or written directly to the descriptor or device their name reaches.
#include "runtime/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "runtime/files.h"
#include "runtime/run_error.h"
#include "runtime/signal_cleanup.h"

namespace {

// Prefixes for RaiseFileError, which appends the quoted name and the system's reason.
constexpr const char* kCannotReplace = "cannot replace";
constexpr const char* kCannotCreate = "cannot create";
constexpr const char* kCannotMakeTemporary = "cannot create a temporary file beside";

// Refuses two outputs of one run that would be one file, before anything
// is written: the second would replace the first, or write into it.
void RefuseOutputsThatAreOneFile(const std::vector<TOutputBytes>& outputs, const std::vector<TOutputTarget>& targets) {
  // Each pair is compared once. outputs and targets correspond index for index, so the message can
  // name both paths as given.
  for (size_t i = 0; i < targets.size(); ++i) {
    for (size_t j = i + 1; j < targets.size(); ++j) {
      if (SameOutputFile(targets[i], targets[j])) {
        throw TRunError("the output files \"" + outputs[i].Path + "\" and \"" + outputs[j].Path + "\" are one file");
      }
    }
  }
}

// Puts every completed output of a set in place, or none: a refusal puts
// back the old files of those already placed.
void PutSetInPlace(const std::vector<std::unique_ptr<TOutputFile>>& files) {
  // Held across every placement and every restore, so a signal is delivered only after the set is
  // whole or wholly put back.
  const TSignalsBlocked blocked;
  std::vector<TKeptFile> kept;
  // With the room reserved, push_back does not reallocate, so a placement that succeeded is always
  // recorded.
  kept.reserve(files.size());
  try {
    for (const auto& file : files) {
      TKeptFile k;
      file->PutInPlaceKeepingOld(k);
      kept.push_back(k);
    }
  } catch (...) {
    // Restored in the reverse order of placement before the refusal is rethrown.
    for (auto k = kept.rbegin(); k != kept.rend(); ++k) RestoreKept(*k);
    throw;
  }
  // Old files are dropped only once every output is in place.
  for (const TKeptFile& k : kept) DropKept(k);
}

}  // namespace

TOutputFile::TOutputFile(const std::string& path) : TOutputFile(path, ResolveOutput(path)) {}

TOutputFile::TOutputFile(const std::string& path, const TOutputTarget& target) : path_(path), target_(target) {
  switch (target_.Kind) {
    case TOutputKind::Descriptor: OpenDescriptor(); break;
    case TOutputKind::Device:
      // "wb" truncates the device or FIFO through its name.
      file_ = std::fopen(path_.c_str(), "wb");
      if (file_ == nullptr) RaiseFileError(kCannotOpenForWriting, path_, errno);
      break;
    case TOutputKind::File: OpenTemporary(); break;
  }
}

// The stream over `fd`, which it owns from then on. fdopen neither
// truncates nor changes the descriptor's flags.
void TOutputFile::OpenStream(int fd) {
  // From here on the stream owns fd. On failure the descriptor is closed here, and any temporary
  // is discarded, before the throw.
  file_ = fdopen(fd, "wb");
  if (file_ != nullptr) return;
  const int error = errno;
  close(fd);
  Abandon();
  RaiseFileError(kCannotOpenForWriting, path_, error);
}

void TOutputFile::OpenDescriptor() {
  const int flags = fcntl(target_.Descriptor, F_GETFL);
  if (flags == -1) RaiseFileError(kCannotOpenForWriting, path_, errno);
  // Writing through a descriptor opened only for reading (standard input, for example) would fail,
  // so it is refused up front with EBADF.
  if ((flags & O_ACCMODE) == O_RDONLY) RaiseFileError(kCannotOpenForWriting, path_, EBADF);
  // Writing through a duplicate means that closing the stream closes only the copy, and the
  // process keeps its own descriptor open.
  const int fd = fcntl(target_.Descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd == -1) RaiseFileError(kCannotOpenForWriting, path_, errno);
  OpenStream(fd);
}

void TOutputFile::OpenTemporary() {
  if (const int error = CreateTemporary(FolderOf(target_.File), temporary_)) RaiseFileError(kCannotMakeTemporary, path_, error);
  // The stream gets its own duplicate, so temporary_ keeps its descriptor for placement after
  // Complete closes the stream.
  const int fd = fcntl(temporary_.Descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd == -1) {
    const int error = errno;
    Abandon();
    RaiseFileError(kCannotMakeTemporary, path_, error);
  }
  OpenStream(fd);
}

TOutputFile::~TOutputFile() { Abandon(); }

void TOutputFile::Abandon() {
  // Runs from the destructor and before every throw, so a failed or dropped output leaves no open
  // stream and no temporary.
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  DiscardTemporary(temporary_);
}

void TOutputFile::Fail(int error) {
  Abandon();
  RaiseFileError(kCannotWrite, path_, error);
}

void TOutputFile::Write(const uint8_t* bytes, size_t count) {
  // Writing after Complete or after a failure throws, with no system reason.
  if (file_ == nullptr) Fail(0);
  if (count != 0 && std::fwrite(bytes, 1, count, file_) != count) Fail(errno);
}

void TOutputFile::Write(std::string_view bytes) {
  Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TOutputFile::Complete() {
  if (file_ == nullptr) Fail(0);
  // ferror also catches an earlier write error that left its mark on the stream. errno is saved
  // before fclose can overwrite it.
  const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  int error = flushed ? 0 : errno;
  const bool closed = std::fclose(file_) == 0;
  // The first error wins.
  if (!closed && error == 0) error = errno;
  // Cleared before Fail, so that Abandon does not close the stream a second time.
  file_ = nullptr;
  if (!flushed || !closed) Fail(error);
}

// A temporary with neither a descriptor nor a name counts as placed, which makes a second
// PutInPlace do nothing.
bool TOutputFile::Placed() const { return temporary_.Descriptor < 0 && temporary_.Name.empty(); }

void TOutputFile::KeepPermissions() {
  // A new file keeps the temporary's own mode, while a replaced file keeps its old permission
  // bits.
  if (target_.Exists) SetTemporaryMode(temporary_, target_.Mode);
}

void TOutputFile::Refused(int error) {
  Abandon();
  RaiseFileError(target_.Exists ? kCannotReplace : kCannotCreate, path_, error);
}

void TOutputFile::PutInPlace() {
  // Descriptor and device outputs were written directly, so there is nothing to place.
  if (target_.Kind != TOutputKind::File || Placed()) return;
  KeepPermissions();
  if (const int error = PlaceTemporary(temporary_, target_.File)) Refused(error);
}

void TOutputFile::PutInPlaceKeepingOld(TKeptFile& kept) {
  // Cleared, so an output with nothing to place hands back an empty record rather than a stale
  // one.
  kept = TKeptFile{};
  if (target_.Kind != TOutputKind::File || Placed()) return;
  KeepPermissions();
  if (const int error = PlaceKeepingOld(temporary_, target_.File, kept)) Refused(error);
}

void TOutputFile::Finish() {
  Complete();
  PutInPlace();
}

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  TOutputFile file(path);
  file.Write(bytes);
  file.Finish();
}

void WriteFilesReplacing(const std::vector<TOutputBytes>& outputs, const std::vector<std::string>& inputs) {
  // The order is: check against the inputs, resolve every name, check the pairs, write and
  // complete each output, then place them. A throw before placement destroys the files, which
  // discards their temporaries, and no old output changes.
  for (const TOutputBytes& output : outputs) RefuseOutputNamingInput(output.Path, inputs);
  std::vector<TOutputTarget> targets;
  for (const TOutputBytes& output : outputs) targets.push_back(ResolveOutput(output.Path));
  RefuseOutputsThatAreOneFile(outputs, targets);
  std::vector<std::unique_ptr<TOutputFile>> files;
  for (size_t i = 0; i < outputs.size(); ++i) {
    files.push_back(std::make_unique<TOutputFile>(outputs[i].Path, targets[i]));
    files.back()->Write(outputs[i].Bytes);
    // Each stream closes before the next output opens, and only the placement waits for the whole
    // set.
    files.back()->Complete();
  }
  PutSetInPlace(files);
}
