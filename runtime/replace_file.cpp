// Whole-file replacement through a temporary file and a rename.
#include "runtime/replace_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "runtime/run_error.h"

namespace {

constexpr int kTemporaryNameTries = 100;

// Creates a file beside `path` that did not exist before ("x" mode) and
// answers its name.
std::FILE* CreateTemporary(const std::string& path, std::string& name) {
  for (int i = 0; i < kTemporaryNameTries; ++i) {
    name = path + ".tmp" + std::to_string(i);
    if (std::FILE* f = std::fopen(name.c_str(), "wbx")) return f;
  }
  throw TRunError("cannot create a temporary file beside \"" + path + "\"");
}

}  // namespace

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  std::string temporary;
  std::FILE* f = CreateTemporary(path, temporary);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  std::error_code error;
  if (written && closed) std::filesystem::rename(temporary, path, error);
  if (!written || !closed || error) {
    std::filesystem::remove(temporary, error);
    throw TRunError("cannot write file: \"" + path + "\"");
  }
}
