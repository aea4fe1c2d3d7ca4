// File helpers that report failure by throwing TRunError.
#include "runtime/files.h"

#include <filesystem>
#include <iterator>
#include <system_error>

namespace {

[[noreturn]] void RaiseCannotWrite(const std::string& path) {
  throw TRunError("cannot write file: \"" + path + "\"");
}

}  // namespace

std::ifstream OpenForReading(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TRunError("cannot open file for reading: \"" + path + "\"");
  return in;
}

std::ofstream OpenForWriting(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw TRunError("cannot open file for writing: \"" + path + "\"");
  return out;
}

void FinishWriting(std::ofstream& out, const std::string& path) {
  out.flush();
  out.close();
  if (!out) RaiseCannotWrite(path);
}

TOutputFile::TOutputFile(const std::string& path) : path_(path), out_(OpenForWriting(path)) {}

void TOutputFile::Write(const uint8_t* bytes, size_t count) {
  out_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  if (!out_) RaiseCannotWrite(path_);
}

void TOutputFile::Finish() { FinishWriting(out_, path_); }

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in = OpenForReading(path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw TRunError("cannot read file: \"" + path + "\"");
  return bytes;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  std::ifstream in = OpenForReading(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    line.clear();
  }
  if (in.bad()) throw TRunError("cannot read file: \"" + path + "\"");
  return lines;
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out = OpenForWriting(path);
  for (const std::string& line : lines) out << line << '\n';
  FinishWriting(out, path);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}
