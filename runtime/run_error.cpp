/*
 * Builds the text of every TRunError. Control bytes are escaped so the report stays on one line,
 * and every file refusal takes one shape.
 */
#include "runtime/run_error.h"

#include <system_error>

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

}  // namespace

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string s;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // A tab (0x09) becomes \x09 and DEL becomes \x7F, while bytes from 0x80 up pass unchanged.
    if (byte < kFirstPrintable || byte == kDelete) {
      ((s += "\\x") += kHexDigits[byte >> 4]) += kHexDigits[byte & 0xF];
    } else {
      s += ch;
    }
  }
  return s;
}

TRunError::TRunError(std::string_view message) : std::runtime_error(EscapeControlBytes(message)) {}

void RaiseFileError(std::string_view what, std::string_view path, int error) {
  std::string message(what);
  ((message += " \"") += path) += '"';
  if (error != 0) (message += ": ") += std::generic_category().message(error);
  throw TRunError(message);
}
