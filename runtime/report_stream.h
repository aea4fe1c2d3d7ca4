// Where a program prints its lines ("OK ...", "UNKNOWN", the usage line).
// They go to standard output, unless one of the program's outputs is that
// same stream (/dev/stdout, /dev/fd/1, a link to either, or another name of
// the pipe, socket or file it is): then to standard error, so that the
// stream carries the output's bytes alone, as a file would hold them. A
// standard output that discards everything (/dev/null) has no bytes to
// keep apart, and keeps the line.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// True when `path` reaches the file, pipe, socket or terminal that standard
// output writes to.
bool IsStandardOutput(const std::string& path);

// True when standard output is the null device.
bool StandardOutputDiscards();

// Standard error when one of `outputs` is the standard output and it does
// not discard, else standard output.
std::FILE* ReportStream(const std::vector<std::string>& outputs);
