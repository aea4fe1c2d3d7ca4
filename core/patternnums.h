// A pattern line broken into one number per text column, and such numbers
// written back into a pattern row from any column: the copy and paste of
// pattern text in an editor. A note landing in the envelope columns sets
// the envelope period from the note, and envelope digits landing on a note
// column set the note from the period. Text channel c maps to row channel
// MainStub.ChannelOrder[c]. No program calls these routines.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/model.h"

constexpr int32_t kLineNumbers = 33;
constexpr int32_t kAbsentNumber = -1;
// A note entry is the note + 256: 254 release, 255 no note, 256..351 notes.
constexpr int32_t kNoteNumberBase = 256;

using TPatternLineAsNums = std::array<int32_t, kLineNumbers>;

// Fills `nums` from the text; a blank column leaves its entry absent, and
// the first field that does not read ends the parse. Columns behind the
// end of a short text count as blanks.
void ParsePatternLineNumbers(TPatternLineAsNums& nums, std::string_view line);

// Writes entries first..last of `nums` into row `row` of `pattern`, the
// first at text column `startColumn`, stopping past `lastColumn`. A
// negative `first` takes the range of present entries. With `merge`, empty
// values (no note, zero fields, command number 0) leave the row's values.
void ApplyPatternLineNumbers(TPattern& pattern, int32_t row, int32_t startColumn,
                             int32_t lastColumn, int32_t noteTable,
                             const TPatternLineAsNums& nums, int32_t first, int32_t last,
                             bool merge);

// True for the separator columns 4, 7, 11, 16, 21, 25, 30, 35, 39, 44.
bool IsSeparatorColumn(int32_t column);

// Index of the first and last present entry; false (first = 33) when none.
bool LineNumbersRange(const TPatternLineAsNums& nums, int32_t& first, int32_t& last);
