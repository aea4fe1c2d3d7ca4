// The failures that end a program through RunMain (exit code 217): files
// that cannot be opened, read or written, and text that is not a number.
// Every program opens its files and converts its numbers through these
// helpers so that such a failure is always reported the same way.
#pragma once
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A file or conversion failure; its text is the one line RunMain prints.
struct TRunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Opens a file in binary mode; throws TRunError when it cannot be opened.
std::ifstream OpenForReading(const std::string& path);
std::ofstream OpenForWriting(const std::string& path);

// Flushes and closes a file written through OpenForWriting; throws
// TRunError when any write failed.
void FinishWriting(std::ofstream& out, const std::string& path);

// A decimal integer: an optional leading '-' and at least one digit, nothing
// else (no blanks, no '+', no other base). Throws TRunError on anything
// else, and on a value outside the signed 32-bit range.
int32_t ParseInteger(std::string_view text);

// The lines of a text file, split at line feeds; a carriage return that ends
// a line is dropped (files written on other systems). A last line without a
// line feed counts; nothing follows a final line feed.
std::vector<std::string> ReadTextLines(const std::string& path);

// Writes each line followed by a line feed; throws TRunError on failure.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);
