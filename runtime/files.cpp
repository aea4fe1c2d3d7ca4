// File helpers that report failure by throwing TRunError.
#include "runtime/files.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "runtime/replace_file.h"

namespace {

// Reads grow the buffer by this much at a time, so an endless stream is stopped at most one chunk
// past the limit.
constexpr size_t kReadChunk = 65536;

[[noreturn]] void RaiseCannotRead(const std::string& path, int error) { RaiseFileError(kCannotRead, path, error); }

}  // namespace

std::ifstream OpenForReading(const std::string& path) {
  // Cleared so that a failure which sets no errno is reported with no reason, rather than with a
  // stale one.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) RaiseFileError(kCannotOpenForReading, path, errno);
  // A folder opens, but every read of it fails.
  std::error_code ignored;
  // A name whose type cannot be checked is not treated as a folder.
  if (std::filesystem::is_directory(path, ignored)) RaiseCannotRead(path, EISDIR);
  return in;
}

std::ofstream OpenForWriting(const std::string& path) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) RaiseFileError(kCannotOpenForWriting, path, errno);
  return out;
}

void FinishWriting(std::ofstream& out, const std::string& path) {
  errno = 0;
  out.flush();
  out.close();
  // A failed flush or a failed close leaves the stream failed, so this one test covers both.
  if (!out) RaiseFileError(kCannotWrite, path, errno);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, size_t limit, const std::string& what) {
  std::ifstream in = OpenForReading(path);
  std::vector<uint8_t> bytes;
  errno = 0;
  while (in) {
    const size_t at = bytes.size();
    bytes.resize(at + kReadChunk);
    in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(kReadChunk));
    // Shrinks to what was read. A short read sets eofbit and failbit, which ends the loop. With
    // limit 100000 and a file of 150000 bytes, the second chunk brings the size to 131072 and
    // throws, while a file of exactly limit bytes is accepted.
    bytes.resize(at + static_cast<size_t>(in.gcount()));
    if (bytes.size() > limit) {
      throw TRunError("file \"" + path + "\" is longer than " + std::to_string(limit) +
                      " bytes, the most " + what + " may hold");
    }
  }
  // bad() tells a read error apart from the plain end of the file, which also stopped the loop.
  if (in.bad()) RaiseCannotRead(path, errno);
  return bytes;
}

bool ReadTextLine(std::istream& in, std::string& line, size_t limit, const std::string& path) {
  constexpr int kEnd = std::char_traits<char>::eof();
  line.clear();
  if (in.bad()) RaiseCannotRead(path, 0);
  if (!in.good()) return false;
  // Bytes come straight from the buffer, and eofbit is set by hand, so that the good() test of the
  // next call answers false.
  std::streambuf& source = *in.rdbuf();
  int c = source.sbumpc();
  if (c == kEnd) {
    in.setstate(std::ios::eofbit);
    return false;
  }
  for (; c != kEnd && c != '\n'; c = source.sbumpc()) {
    // Checked before appending, so a line of exactly limit bytes fits. A carriage return still
    // counts here: with limit 4, "abcd" followed by a carriage return throws.
    if (line.size() == limit) {
      throw TRunError("file \"" + path + "\" has a line longer than " + std::to_string(limit) + " bytes");
    }
    line += static_cast<char>(c);
  }
  if (c == kEnd) in.setstate(std::ios::eofbit);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  // Through TOutputFile, so the old file stays as it was until Finish. A write that throws leaves
  // the destructor to drop the temporary.
  TOutputFile out(path);
  for (const std::string& line : lines) {
    out.Write(line);
    out.Write("\n");
  }
  out.Finish();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // A name that does not exist gives an error, so an output not yet created never matches an
  // input.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

void RefuseOutputNamingInput(const std::string& output, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) {
      throw TRunError("the output file \"" + output + "\" is the input file \"" + input + "\"");
    }
  }
}
