// Whole-file replacement through a temporary file and a rename.
#include "runtime/replace_file.h"

#include <memory>
#include <random>
#include <system_error>

#include "runtime/files.h"
#include "runtime/report_stream.h"
#include "runtime/run_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTemporaryNameTries = 100;
constexpr int kMaxLinkHops = 40;

// The file a name finally reaches through symbolic links (the name itself
// when it is no link, or when the links go round in a circle).
fs::path FollowLinks(const fs::path& path) {
  fs::path p = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(p, error))) return p;
    const fs::path link = fs::read_symlink(p, error);
    if (error) return p;
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return path;
}

// Creates a file that did not exist before ("x" mode) in `folder`, with a
// short name, so that any output name that fits its folder leaves room.
std::FILE* CreateTemporary(const fs::path& folder, fs::path& name) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    name = folder / (".ayt" + std::to_string(random() % 1000000000u) + ".tmp");
    if (std::FILE* f = std::fopen(name.c_str(), "wbx")) return f;
  }
  return nullptr;
}

}  // namespace

TOutputFile::TOutputFile(const std::string& path) : path_(path) {
  if (path.empty()) throw TRunError("cannot open file for writing: \"\"");
  std::error_code error;
  // The system follows every link here, /proc's links to open descriptors
  // (pipes, sockets) included, which FollowLinks cannot read as paths.
  const fs::file_status reached = fs::status(path, error);
  if (fs::exists(reached) && !fs::is_regular_file(reached)) {
    OpenDirectly();
    return;
  }
  // A regular file (or none yet): replaced at the end of its links, which is
  // the file `reached` describes.
  target_ = FollowLinks(path);
  keepPermissions_ = fs::exists(reached);
  permissions_ = reached.permissions();
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  file_ = CreateTemporary(folder, temporary_);
  if (file_ == nullptr) throw TRunError("cannot create a temporary file beside \"" + path_ + "\"");
}

void TOutputFile::OpenDirectly() {
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr && IsStandardOutput(path_)) {
    file_ = stdout;
    borrowed_ = true;
  }
  if (file_ == nullptr) throw TRunError("cannot open file for writing: \"" + path_ + "\"");
}

TOutputFile::~TOutputFile() { Abandon(); }

void TOutputFile::Abandon() {
  if (file_ != nullptr && !borrowed_) std::fclose(file_);
  file_ = nullptr;
  std::error_code ignored;
  if (!temporary_.empty()) fs::remove(temporary_, ignored);
  temporary_.clear();
}

void TOutputFile::Fail() {
  Abandon();
  throw TRunError("cannot write file: \"" + path_ + "\"");
}

void TOutputFile::Write(const uint8_t* bytes, size_t count) {
  if (file_ == nullptr) Fail();
  if (count != 0 && std::fwrite(bytes, 1, count, file_) != count) Fail();
}

void TOutputFile::Write(std::string_view bytes) {
  Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TOutputFile::Complete() {
  if (file_ == nullptr) Fail();
  const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  const bool closed = borrowed_ || std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) Fail();
}

void TOutputFile::PutInPlace() {
  if (temporary_.empty()) return;
  std::error_code error;
  if (keepPermissions_) fs::permissions(temporary_, permissions_, error);
  fs::rename(temporary_, target_, error);
  if (error) Fail();
  temporary_.clear();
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
  for (const TOutputBytes& output : outputs) RefuseOutputNamingInput(output.Path, inputs);
  std::vector<std::unique_ptr<TOutputFile>> files;
  for (const TOutputBytes& output : outputs) {
    files.push_back(std::make_unique<TOutputFile>(output.Path));
    files.back()->Write(output.Bytes);
    files.back()->Complete();
  }
  for (const auto& file : files) file->PutInPlace();
}
