// The body lines of a text module's sections: the ornament line, a sample
// tick line and a pattern line, each read from one trimmed line. The block
// structure around them (heads, header keys, two modules) is the reader's.
#pragma once
#include <string_view>

#include "core/model.h"

constexpr size_t kPatternLineLength = 49;

// Signed decimal steps in any separation; "L" marks the loop at the next
// step. At most 255 steps; false without a step or on a sign without digits.
bool ParseOrnamentLine(std::string_view line, TOrnament& ornament);

// One sample tick: masks, tone shift, accumulation marks, noise/envelope
// shift (decimal when `noiseDecimal`), volume, volume slide, each found by
// skipping to its first possible character. A tick line is never rejected:
// fields that are not found keep their empty values. Answers whether the
// line carries the loop mark.
bool ParseSampleTickLine(std::string_view line, bool noiseDecimal, TSampleTick& tick);

// One 49-character pattern line into `row`; false when the length or any
// field is wrong (the fields read before the bad one are stored).
bool ParsePatternLine(std::string_view line, bool noiseDecimal, TPatternRow& row);
