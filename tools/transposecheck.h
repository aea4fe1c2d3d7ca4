// The transposition check: each test line describes one pattern row (an
// envelope period, three envelope shapes, three notes) and a transposition
// (note table, semitones, whether the envelope period moves too, which
// channels move). The row is transposed in a one-row scratch pattern and the
// result written as "period noteA noteB noteC"; after the test lines come
// the 1024 entries of the envelope-period-to-note table, table by table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model.h"

// Input fields of a test line.
constexpr int kTestFieldCount = 11;
// The longest test line read; eleven numbers need a few dozen bytes.
constexpr size_t kMaxTestLineBytes = 65536;

// Row 0's note of `channel` moves by `delta` when it is a note (>= 0) and the
// result stays within 0..95; otherwise it stays.
void TransposeNote(TPattern& pattern, int channel, int32_t delta);

// Transposes the channels whose bit is set in `mask` (bit 0 = A) and, when
// asked, the row's envelope period through the note it stands for.
void TransposeLine(TPattern& pattern, int32_t table, int32_t delta, bool withEnvelope, int32_t mask);

// Splits at every single blank: leading, trailing or doubled blanks make
// empty fields.
std::vector<std::string> SplitAtBlanks(const std::string& line);

// The result line of one test line, nothing for a blank line. Throws
// TRunError for a line of fewer than 11 fields or a field that is not an
// integer.
std::optional<std::string> CheckTestLine(const std::string& line, TPattern& scratch);

// All result lines for the input lines, then the 1024 table lines.
std::vector<std::string> RunTransposeCheck(const std::vector<std::string>& input);

// Reads the input file line by line and writes each result as it comes; the
// output replaces its file whole only when every line passed, so a failure
// leaves the old file as it was. An output that names the input, or a line
// longer than kMaxTestLineBytes, throws TRunError.
void RunTransposeCheckFiles(const std::string& inputPath, const std::string& outputPath);
