// Scratch files for tests: a unique path in the system's temporary folder
// (process id and a counter, so concurrent test runs never share one),
// removed when the object goes out of scope.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

class TTempFile {
 public:
  // `name` ends the path, so its extension is the file's extension.
  explicit TTempFile(const std::string& name) {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("ayt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / name).string();
  }
  TTempFile(const std::string& name, const std::vector<uint8_t>& bytes) : TTempFile(name) {
    Write(bytes);
  }
  TTempFile(const std::string& name, std::string_view text) : TTempFile(name) {
    Write(std::vector<uint8_t>(text.begin(), text.end()));
  }
  ~TTempFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  const std::string& Path() const { return path_; }
  // The folder the file lives in (for sibling paths that must not exist).
  std::string Folder() const { return dir_.string(); }

  static void WriteAt(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  void Write(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string ReadText() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path dir_;
  std::string path_;
};
