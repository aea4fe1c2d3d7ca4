// Opening and reading files, and the rule that an output never names an
// input. Every program reaches its files through these helpers and
// runtime/replace_file.h, so that a file that cannot be opened, read or
// written always ends the program the same way: a TRunError naming the file
// (exit code 217 through RunMain).
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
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

// The whole file as bytes. A file longer than `limit` bytes (an endless
// stream such as /dev/zero among them) throws, naming the limit and `what`
// the file was to be ("an \".ay\" file").
std::vector<uint8_t> ReadFileBytes(const std::string& path, size_t limit, const std::string& what);

// The next line of `in` into `line`, split at a line feed; a carriage return
// that ends the line is dropped (files written on other systems). A last
// line without a line feed counts; nothing follows a final line feed.
// Answers false at the end. A line longer than `limit` bytes, or a read
// that fails, throws, naming `path`.
bool ReadTextLine(std::istream& in, std::string& line, size_t limit, const std::string& path);

// Writes each line followed by a line feed, replacing the file whole.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// True when both names reach the same existing file (through other
// spellings, symbolic or hard links).
bool SameFile(const std::string& a, const std::string& b);

// Throws when `output` is the same file as one of `inputs`; called before
// anything is written.
void RefuseOutputNamingInput(const std::string& output, const std::vector<std::string>& inputs);
