// Opening, reading and writing files. Every program reaches its files
// through these helpers, so that a file that cannot be opened, read or
// written always ends the program the same way: a TRunError naming the file
// (exit code 217 through RunMain).
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/run_error.h"

// Opens a file in binary mode; throws when it cannot be opened.
std::ifstream OpenForReading(const std::string& path);
// Creates the file, or empties an existing one; throws when it cannot.
std::ofstream OpenForWriting(const std::string& path);

// Flushes and closes a file written through OpenForWriting; throws when any
// write failed.
void FinishWriting(std::ofstream& out, const std::string& path);

// An output written piece by piece (raw samples, frame after frame): the
// file is created when the object is made, every write is checked, and
// Finish flushes and closes it. What was written before a failure stays.
class TOutputFile {
 public:
  explicit TOutputFile(const std::string& path);
  void Write(const uint8_t* bytes, size_t count);
  void Finish();

 private:
  std::string path_;
  std::ofstream out_;
};

// The whole file as bytes.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The lines of a text file, split at line feeds; a carriage return that ends
// a line is dropped (files written on other systems). A last line without a
// line feed counts; nothing follows a final line feed.
std::vector<std::string> ReadTextLines(const std::string& path);

// Writes each line followed by a line feed.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// True when both names reach the same existing file.
bool SameFile(const std::string& a, const std::string& b);
