// Reader of the text module format (".ztm"): one or two module blocks, each
// "[MODULE]", a header of key=value lines, then ornament, sample and pattern
// sections. Keys and heads are compared in upper case, lines are trimmed,
// empty lines and unknown lines between sections are skipped. Errors are
// reported by one result code; the first one ends the reading.
//
// Every module the reader hands back has been normalised: a position whose
// pattern has no section gets an empty 64-row pattern, and loops lie below
// their lengths.
#pragma once
#include <cstdint>
#include <istream>
#include <string>

#include "core/model.h"

enum TextResult : int32_t {
  kTextOk = 0,
  kTextNoModule = 1,       // no "[MODULE]" first line
  kTextBadValue = 2,       // a value or number that does not read
  kTextOutOfRange = 3,     // a number outside its range
  kTextNoOrnamentLine = 4, // an ornament head without its line
  kTextEmptySample = 5,    // a sample head without tick lines
  kTextBadPattern = 6,     // a pattern head without lines, or a bad line
};

// Reads `in` into `m` (a module made by NewModule); a second block goes
// into a new module in `m2`, which is null afterwards when there is none
// or when that block failed. `m` keeps what was stored before an error.
int32_t ReadTextModule(std::istream& in, TModule& m, ModulePtr& m2);

// The bytes of a title or author that the reader keeps.
constexpr size_t kMaxTextNameBytes = 32;

// The most bytes a text module file may hold: far beyond two modules of 85
// patterns of 256 rows each.
constexpr size_t kMaxTextModuleBytes = size_t{16} << 20;

// The same from a file. A file that cannot be opened or read (an empty name
// among them) or is longer than kMaxTextModuleBytes throws TRunError.
int32_t LoadTextModule(const std::string& fileName, TModule& m, ModulePtr& m2);
