// File and number helpers that report failure by throwing TRunError.
#include "core/runtime_error.h"

#include <limits>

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

// Flushing before close lets a buffered write that fails set the stream's error state, and close
// sets it too when it fails, so one check after both catches either.
void FinishWriting(std::ofstream& out, const std::string& path) {
  out.flush();
  out.close();
  if (!out) throw TRunError("cannot write file: \"" + path + "\"");
}

namespace {
[[noreturn]] void RaiseNotAnInteger(std::string_view text) {
  throw TRunError("\"" + std::string(text) + "\" is not a valid integer value");
}
}  // namespace

int32_t ParseInteger(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty()) RaiseNotAnInteger(text);
  // Accumulate the magnitude in 64 bits; stop as soon as it leaves 32 bits.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  for (char ch : digits) {
    // The limit is checked before each multiply, so the magnitude stays within 64 bits; for
    // "-2147483648" it reaches 2147483648, is negated and passes the range check, while
    // "2147483648" fails it.
    if (ch < '0' || ch > '9' || value > kLimit) RaiseNotAnInteger(text);
    value = value * 10 + (ch - '0');
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    RaiseNotAnInteger(text);
  }
  return static_cast<int32_t>(value);
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  std::ifstream in = OpenForReading(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // A moved-from string has an unspecified value, so it is cleared before getline reuses it.
    line.clear();
  }
  // Failbit at end of input is how the loop normally stops; only badbit means a read error.
  if (in.bad()) throw TRunError("cannot read file: \"" + path + "\"");
  return lines;
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out = OpenForWriting(path);
  // Write errors are not checked per line; FinishWriting reports them once.
  for (const std::string& line : lines) out << line << '\n';
  FinishWriting(out, path);
}
