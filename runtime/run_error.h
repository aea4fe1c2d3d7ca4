// The one kind of failure the programs raise themselves: a file that cannot
// be opened, read or written, text that is not a number, an input that
// points outside itself. RunMain reports its text as the program's one line
// on standard error (exit code 217).
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

struct TRunError : std::runtime_error {
  // Control bytes of the message (a NUL from an input among them, which
  // would end the text early) are kept as \xNN.
  explicit TRunError(std::string_view message);
};

// `text` with every byte below 0x20 and 0x7F written as \xNN.
std::string EscapeControlBytes(std::string_view text);

// The one form of a message about a file the system refused: what was
// refused, the name as given, and the system's reason for `error` (an errno
// value; none when 0), e.g.
// cannot replace "x.ztm": Operation not permitted
[[noreturn]] void RaiseFileError(std::string_view what, std::string_view path, int error);

// The forms every reader and writer shares.
inline constexpr std::string_view kCannotOpenForReading = "cannot open file for reading:";
inline constexpr std::string_view kCannotOpenForWriting = "cannot open file for writing:";
inline constexpr std::string_view kCannotRead = "cannot read file:";
inline constexpr std::string_view kCannotWrite = "cannot write file:";
