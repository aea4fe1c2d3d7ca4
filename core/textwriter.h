// Writer of the text module format: one module block in canonical form
// (fixed key names, every ornament 1..15 and sample 1..31 with a
// placeholder body for an absent one, the patterns that exist). Bytes below
// 32 in the title and author are written as blanks and blanks at their ends
// are left out, so the header stays one line per key and reads back as
// written. Every body has at least one line, since the reader takes no
// empty section: a pattern of no rows (which the player skips) is written
// as its first row, and a sample or ornament of length 0 (which the
// normalising step never leaves) as its first tick or step. A value the
// text form cannot hold is written as the nearest one it holds: a command
// delay above 15 as 15, a noise/envelope shift below -16 or above 15 as -16
// or 15. The writers answer how many values they changed, counting also
// each body of no rows, ticks or steps, each title or author with a byte
// below 32 or beyond the 32 bytes the reader keeps (written whole), and an
// ornament 0 that moves the note (the form has no ornament 0).
// Nothing is escaped or checked otherwise.
#pragma once
#include <ostream>
#include <string>

#include "core/model.h"

int32_t WriteTextModule(std::ostream& out, const TModule& m);

// The ornament line of slot n ("L0" for an absent ornament) and its LF.
// Like the other blocks, answers how many values it changed.
int32_t WriteOrnamentBlock(std::ostream& out, const TModule& m, int32_t n);
// The tick lines of slot n ("tne +000_ +00_ 0_ L" for an absent sample).
int32_t WriteSampleBlock(std::ostream& out, const TModule& m, int32_t n);
// The pattern lines of slot n (64 empty rows for an absent pattern).
int32_t WritePatternBlock(std::ostream& out, const TModule& m, int32_t n);

// Creates (or empties) the file, or appends to an existing one. A file that
// cannot be opened or written throws TRunError.
void SaveTextModule(const std::string& fileName, const TModule& m, bool append);
