// Small text pieces shared by the text module reader and writer and by the
// pattern-line-as-numbers routines: blanks and trimming, ASCII upper case,
// the integer conversion used for header values and section numbers, the
// digit fields of a pattern line and the three-character note text.
// Everything works on 8-bit bytes; no locale is consulted.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kNoteTextLength = 3;
constexpr int32_t kHighestNote = 95;

// The note names of notes 0..11, in the order of the note tables.
extern const std::array<std::string_view, 12> kNoteNames;

// Any byte 0..32 counts as a blank.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The text without blanks at either end.
std::string_view TrimBlanks(std::string_view s);
std::string_view TrimLeadingBlanks(std::string_view s);
std::string_view TrimTrailingBlanks(std::string_view s);
// ASCII upper case; other bytes unchanged.
std::string UpperCase(std::string_view s);
// Whether `s` begins with `prefix`, compared in ASCII upper case (`prefix`
// is given in upper case).
bool StartsWithUpper(std::string_view s, std::string_view prefix);
bool EqualsUpper(std::string_view s, std::string_view upper);

// The standard text-to-integer conversion: optional leading blanks and tabs,
// an optional sign, then decimal digits, or hexadecimal after "$", "x", "X",
// "0x", "0X", octal after "&", binary after "%", and nothing behind them.
// A value must fit in 64 bits; its low 32 bits are the result.
bool TextToInteger(std::string_view s, int32_t& value);

// One digit field of a pattern line: "." is 0, "0"-"9" 0..9, "A"-"V" and
// "a"-"v" 10..31, in base 16 (10 when `decimal`). Any other character fails.
// The result is whether the value is at most `limit`; `value` keeps the
// computed number either way. An empty field reads as 0.
bool ParseDigits(std::string_view s, int32_t limit, int32_t& value, bool decimal);

// Three characters, compared in upper case: "---" no note (-1), "R--"
// release (-2), else letter, "-" or "#", octave "1"-"8"; at most note 95.
bool ParseNoteText(std::string_view s, int32_t& note);
