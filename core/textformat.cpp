// Text forms of sample ticks and pattern rows.
#include "core/textformat.h"

#include <cmath>
#include <cstdio>

#include "core/notetables.h"
#include "core/options.h"
#include "core/textfields.h"

namespace {

constexpr int kToneShiftDigits = 3;
constexpr int kNoiseShiftDigits = 2;
constexpr uint32_t kNoiseShiftMask = 0x1F;
constexpr int kVolumeBarLength = 15;
constexpr int kEnvelopeFieldWidth = 4;
constexpr int kOctaveNotes = 12;
// ASCII arithmetic: 55+10 is 'A' and 55+31 is 'V'.
constexpr int32_t kSampleLetterOffset = 55;  // 10 -> "A" ... 31 -> "V"
constexpr int32_t kMaxSampleDigit = 31;
// Always three empty cells, each 13 characters, behind the envelope and noise fields: 4+1+2 plus
// 3*(1+13) makes 49.
constexpr std::string_view kEmptyRowText =
    "....|..|--- .... ....|--- .... ....|--- .... ....";

// Upper-case hexadecimal with at least `digits` digits.
std::string Hex(uint32_t value, int digits) {
  // Nibbles are collected lowest first into buf (eight is enough for 32 bits) and then copied out
  // in reverse. For example, Hex(0x1A, 3) gives "01A".
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  std::string s(digits > n ? static_cast<size_t>(digits - n) : 0, '0');
  while (n > 0) s += buf[--n];
  return s;
}

std::string Decimal(int32_t value) { return std::to_string(value); }

// "+" and the value or "-" and the magnitude, in hexadecimal.
std::string SignedHex(int32_t value, int digits) {
  // The negation is done unsigned, so the most negative int32 gets its magnitude 0x80000000
  // without overflow.
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  std::string s(1, value < 0 ? '-' : '+');
  s += Hex(magnitude, digits);
  return s;
}

// The note octave here is written from 1, so note 0 appears as "C-1", which ParseNoteText reads
// back as 0. The sample column can use letters up to V; the other one-character fields are
// hexadecimal.
std::string FormatCell(const TChannelLine& cell) {
  std::string s = FormatNoteText(cell.Note, 1);
  s += ' ';
  s += FormatDigitOrDot(cell.Sample);
  s += FormatHexDigitOrDot(cell.Envelope);
  s += FormatHexDigitOrDot(cell.Ornament);
  s += FormatHexDigitOrDot(cell.Volume);
  s += ' ';
  s += FormatHexDigitOrDot(cell.Command.Number);
  s += FormatHexDigitOrDot(cell.Command.Delay);
  s += FormatNumberDotted(cell.Command.Parameter, false);
  return s;
}

std::string EnvelopeField(const TPattern& pattern, int32_t line, int32_t envelopeNoteTable) {
  if (envelopeNoteTable >= 0) {
    const int32_t note = RowEnvelopeNote(pattern, line, envelopeNoteTable);
    // The note form (a dot and three note characters) is for display only. ParsePatternLine's
    // field reading fails at the '-' or '#', so lines meant to be read back need envelopeNoteTable
    // below 0.
    if (note >= 0) return std::string(1, '.') + FormatNoteText(note, 0);
  }
  return FormatHexDotted(pattern.Rows[static_cast<size_t>(line)].Envelope);
}

}  // namespace

std::string FormatHexDotted(int32_t value) {
  // 0 becomes "...."; 0x1F becomes "..1F". Values above 0xFFFF produce more than four digits.
  if (value == 0) return std::string(kEnvelopeFieldWidth, '.');
  std::string digits = Hex(static_cast<uint32_t>(value), 1);
  if (digits.size() < static_cast<size_t>(kEnvelopeFieldWidth)) {
    digits.insert(0, static_cast<size_t>(kEnvelopeFieldWidth) - digits.size(), '.');
  }
  return digits;
}

std::string FormatNumberDotted(int32_t value, bool decimal) {
  if (value == 0) return "..";
  const std::string digits = decimal ? Decimal(value) : Hex(static_cast<uint32_t>(value), 1);
  // For example 5 becomes ".5"; 31 becomes "1F" in hexadecimal or "31" in decimal. ParseDigits
  // reads the dot back as 0.
  return digits.size() == 1 ? std::string(1, '.') + digits : digits;
}

std::string FormatHexDigitOrDot(int32_t value) {
  return value == 0 ? "." : Hex(static_cast<uint32_t>(value), 1);
}

std::string FormatDigitOrDot(int32_t value) {
  if (value == 0) return ".";
  if (value < 10) return Decimal(value);
  // 10 becomes 'A' and 31 becomes 'V'; ParseDigits maps these letters back to 10..31.
  if (value <= kMaxSampleDigit) return std::string(1, static_cast<char>(kSampleLetterOffset + value));
  return Hex(static_cast<uint32_t>(value), 2);  // too wide: the reader rejects the line
}

std::string FormatNoteText(int32_t note, int32_t octaveBase) {
  if (note == kNoNote) return "---";
  if (note == kReleaseNote) return "R--";
  if (note < 0) return "???";  // no name; the reader rejects it
  // For example, note 37 with octaveBase 1 gives "C#" + "4".
  return std::string(kNoteNames[static_cast<size_t>(note % kOctaveNotes)]) +
         Decimal(note / kOctaveNotes + octaveBase);
}

std::string FormatThreeDigits(int32_t value) {
  char buf[16];
  // Pads with zeros to the width and never truncates: 7 gives "007", 1234 gives "1234".
  std::snprintf(buf, sizeof buf, "%03d", value);
  return buf;
}

std::string FormatTwoDigits(int32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

std::string TicksToTimeText(int32_t ticks) {
  constexpr double kMilliHertzPerHertz = 1000.0;
  constexpr int32_t kSecondsPerMinute = 60;
  // InterruptFrequency is taken in millihertz. At 50000 (50 Hz), 3000 ticks is 60 s, giving
  // "1:00"; 125 ticks is 2.5 s, which rounds to 2 and gives "0:02".
  const double exact = ticks * kMilliHertzPerHertz / Options.InterruptFrequency;
  const auto seconds = static_cast<int32_t>(std::nearbyint(exact));
  std::string s = Decimal(seconds / kSecondsPerMinute);
  s += ':';
  s += FormatTwoDigits(seconds % kSecondsPerMinute);
  return s;
}

std::string FormatSampleTick(const TSampleTick& tick, bool withVolumeBar, bool withNoiseForm) {
  std::string s;
  s += tick.ToneOn ? 'T' : 't';
  s += tick.NoiseOn ? 'N' : 'n';
  s += tick.EnvelopeOn ? 'E' : 'e';
  s += ' ';
  // An upper-case letter marks the part as on. The tone shift has at least three digits: -1 is
  // written "-001".
  s += SignedHex(tick.ToneShift, kToneShiftDigits);
  s += tick.ToneAccumulate ? "^ " : "_ ";
  s += SignedHex(tick.NoiseEnvelopeShift, kNoiseShiftDigits);
  if (withNoiseForm) {
    s += '(';
    // The low five bits of the shift's byte: -1 is 0xFF & 0x1F, giving "(1F)". This is the part
    // that SignedFiveBits keeps when reading.
    s += Hex(static_cast<uint32_t>(static_cast<uint8_t>(tick.NoiseEnvelopeShift)) & kNoiseShiftMask, 2);
    s += ')';
  }
  s += tick.NoiseEnvelopeAccumulate ? "^ " : "_ ";
  s += Hex(tick.Volume, 1);
  // '_' means no slide, '+' a slide up and '-' a slide down.
  s += !tick.VolumeSlide ? '_' : tick.VolumeSlideUp ? '+' : '-';
  if (withVolumeBar) {
    s += ' ';
    // The bar is always 15 characters: volume 5 gives five stars and ten spaces.
    for (int i = 1; i <= kVolumeBarLength; ++i) s += tick.Volume >= i ? '*' : ' ';
  }
  return s;
}

std::string FormatPatternLine(const TPattern* pattern, int32_t line, const TChansArray* order,
                              bool withLineNumber, bool decimalLineNumber,
                              int32_t envelopeNoteTable, bool noiseDecimal) {
  std::string s;
  if (withLineNumber) {
    s += decimalLineNumber ? FormatThreeDigits(line) : Hex(static_cast<uint32_t>(line), 2);
    s += '|';
  }
  // The line-number prefix is still written, followed by all three empty cells whatever `order`
  // says.
  if (pattern == nullptr || line < 0 || line >= kMaxPatternRows) return s + std::string(kEmptyRowText);
  const TPatternRow& row = pattern->Rows[static_cast<size_t>(line)];
  s += EnvelopeField(*pattern, line, envelopeNoteTable);
  s += '|';
  s += FormatNumberDotted(row.Noise, noiseDecimal);
  for (size_t i = 0; i < 3; ++i) {
    // `order` maps each column to a channel. When it is null, only the first pass runs, with
    // channel 0, and the loop then breaks. An index outside 0..2 writes an empty cell.
    const int32_t c = order != nullptr ? (*order)[i] : 0;
    s += '|';
    s += c >= 0 && c < 3 ? FormatCell(row.Channel[static_cast<size_t>(c)]) : FormatCell(EmptyChannelLine);
    if (order == nullptr) break;
  }
  return s;
}
