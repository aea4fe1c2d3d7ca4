// Outputs replaced whole. The bytes of an output go to a temporary in the
// target's folder (temporary_file.h: nameless where the file system allows),
// which becomes the target only once it is complete; until then the old
// file (perhaps another run's result) stays as it was, and a failure, a
// signal or an output dropped unfinished leaves no temporary. The old
// file's permission bits are kept, and an output that is a symbolic link is
// replaced at the file it points to, so the link stays; a loop of links is
// refused. A name that reaches one of the process's own descriptors
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N, a link to one) is written through
// a duplicate of that descriptor, at its position and with its flags, as any
// program writes to a stream it was given; anything else that is not a
// regular file (a device such as /dev/null, a FIFO) is opened by name and
// written directly. Every refusal names the file and gives the system's
// reason.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/output_target.h"
#include "runtime/temporary_file.h"

// One output written piece by piece (raw samples, frame after frame). Every
// write is checked, so a full disk ends the run at the first piece that does
// not fit (TRunError).
class TOutputFile {
 public:
  explicit TOutputFile(const std::string& path);
  // An output whose name was resolved already (ResolveOutput).
  TOutputFile(const std::string& path, const TOutputTarget& target);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Write(const uint8_t* bytes, size_t count);
  void Write(std::string_view bytes);
  // Flushes and closes what was written: the temporary is complete.
  void Complete();
  // Makes the completed temporary the target.
  void PutInPlace();
  // Complete, then PutInPlace.
  void Finish();
  // PutInPlace within a set: the file it replaces is kept in `kept` until
  // the set is in place (RestoreKept, DropKept). On a refusal nothing of
  // this output changed.
  void PutInPlaceKeepingOld(TKeptFile& kept);

 private:
  [[noreturn]] void Fail(int error);
  [[noreturn]] void Refused(int error);
  void Abandon();
  bool Placed() const;
  void KeepPermissions();
  void OpenStream(int fd);
  void OpenDescriptor();
  void OpenTemporary();

  std::string path_;        // as given, for messages
  TOutputTarget target_;
  TTemporary temporary_;    // unused for outputs written directly
  std::FILE* file_ = nullptr;
};

// Writes `bytes` as the file `path`; a failure throws TRunError.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

struct TOutputBytes {
  std::string Path;
  std::string Bytes;
};

// Every output of a run: none may be the same file as one of `inputs`, nor
// two of them one file (checked before anything is written); all are
// written and completed first, then put in place together with the
// clean-up signals blocked. When putting one in place is refused, those
// already in place get their old files back (or are removed when there were
// none), so a failure at any point leaves every old output as it was.
void WriteFilesReplacing(const std::vector<TOutputBytes>& outputs, const std::vector<std::string>& inputs);
