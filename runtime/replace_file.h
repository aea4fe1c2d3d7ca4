// Outputs replaced whole. The bytes of an output go to a new temporary file
// with a short name in the target's folder, which is renamed over the
// target only once it is complete; until then the old file (perhaps another
// run's result) stays as it was, and a failure, or an output dropped
// unfinished, removes the temporary. The rename keeps the old file's
// permission bits, and an output that is a symbolic link is replaced at the
// file it points to, so the link stays. An output that reaches something
// other than a regular file (a device such as /dev/null, a terminal, a pipe
// or FIFO, a socket), by whatever name or link (/dev/stdout, /dev/fd/N and
// /proc/self/fd/N among them), is written directly; a standard output that
// cannot be opened by name (a socket) is written through the stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One output written piece by piece (raw samples, frame after frame). Every
// write is checked, so a full disk ends the run at the first piece that does
// not fit (TRunError).
class TOutputFile {
 public:
  explicit TOutputFile(const std::string& path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Write(const uint8_t* bytes, size_t count);
  void Write(std::string_view bytes);
  // Flushes and closes the file: the temporary is complete.
  void Complete();
  // Renames the completed temporary over the target.
  void PutInPlace();
  // Complete, then PutInPlace.
  void Finish();

 private:
  [[noreturn]] void Fail();
  void Abandon();
  void OpenDirectly();

  std::string path_;                  // as given, for messages
  std::filesystem::path target_;      // the file the bytes become
  std::filesystem::path temporary_;   // empty when written directly
  std::FILE* file_ = nullptr;
  bool borrowed_ = false;             // file_ is the standard output stream
  bool keepPermissions_ = false;
  std::filesystem::perms permissions_ = std::filesystem::perms::none;
};

// Writes `bytes` as the file `path`; a failure throws TRunError.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

struct TOutputBytes {
  std::string Path;
  std::string Bytes;
};

// Every output of a run: none may be the same file as one of `inputs`
// (checked before anything is written); all temporaries are written and
// completed first, then put in place, so a failure on any of them replaces
// nothing.
void WriteFilesReplacing(const std::vector<TOutputBytes>& outputs, const std::vector<std::string>& inputs);
