/*
 * Turns failures into exceptions and exceptions into a one-line report with exit code 217. It also
 * parses integer arguments strictly, naming the argument in the message.
 */
#include "z80player/voice_error.h"

#include <charconv>
#include <cstdio>
#include <exception>

namespace chipvoice {

void Fail(const std::string& message) { throw TVoiceError(message); }

int RunGuarded(const char* program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unknown failure\n", program);
  }
  // Reached only after a catch, because a normal return leaves from inside the try.
  return kFailureExitCode;
}

int32_t ParseInt32(const std::string& text, const char* what) {
  const char* first = text.data();
  const char* last = first + text.size();
  // std::from_chars takes no leading '+', so one is skipped here. A lone "+" becomes empty text
  // and fails below.
  if (first != last && *first == '+') ++first;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (first == last || ec != std::errc() || end != last)
    Fail(std::string(what) + ": \"" + text + "\" is not a valid integer");
  return value;
}

}  // namespace chipvoice
