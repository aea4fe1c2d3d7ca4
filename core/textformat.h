// Text forms of sample ticks and pattern rows: the canonical lines of the
// text module writer, plus the display options the core offers for showing
// samples and patterns (volume bar, noise form, line numbers, envelope as a
// note, decimal noise, channel order). Hexadecimal is upper case throughout.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/main.h"
#include "core/model.h"

// The file writer's column order: channels A, B, C.
inline constexpr TChansArray DefaultChannelOrder = {0, 1, 2};

// "tne +000_ +00_ 0_" style; with options the noise/envelope shift's low
// five bits in brackets, and a 15-character volume bar.
std::string FormatSampleTick(const TSampleTick& tick, bool withVolumeBar, bool withNoiseForm);

// The 49-character text of row `line`. `order` null writes channel A's cell
// only; `envelopeNoteTable` >= 0 shows a fitting envelope period as a note.
// A null pattern gives the empty row.
std::string FormatPatternLine(const TPattern* pattern, int32_t line, const TChansArray* order,
                              bool withLineNumber, bool decimalLineNumber,
                              int32_t envelopeNoteTable, bool noiseDecimal);

// Four characters, leading zero digits as ".".
std::string FormatHexDotted(int32_t value);
// Two characters: ".." for 0, "." and one digit below the base, else digits.
std::string FormatNumberDotted(int32_t value, bool decimal);
// "." for 0, else at least one hexadecimal digit.
std::string FormatHexDigitOrDot(int32_t value);
// The sample column: "." for 0, "1"-"9", "A"-"V" for 1..31.
std::string FormatDigitOrDot(int32_t value);
// "---", "R--", or note name and octave (note div 12 + `octaveBase`).
std::string FormatNoteText(int32_t note, int32_t octaveBase);
std::string FormatThreeDigits(int32_t value);
std::string FormatTwoDigits(int32_t value);
// Minutes, ":" and two-digit seconds of a tick count at the options'
// interrupt frequency, the seconds rounded half to even.
std::string TicksToTimeText(int32_t ticks);
