// Section body lines of the text module format: ornament, sample tick and
// pattern lines.
#include "core/textlines.h"

#include "core/textfields.h"

namespace {

// ---- ornament line ----

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
// Only an upper-case "L" marks the loop; a lower-case "l" is skipped like any separator.
bool StartsOrnamentItem(char c) { return IsSign(c) || IsDecimalDigit(c) || c == 'L'; }

// ---- sample tick line ----

constexpr int kNoiseShiftBits = 5;
// With five bits, 16..31 stand for -16..-1.
constexpr int kNoiseShiftSign = 1 << (kNoiseShiftBits - 1);
constexpr uint32_t kNoiseShiftMask = (1u << kNoiseShiftBits) - 1;
// Only the low four bits are kept, so a written 1F becomes volume 15.
constexpr uint32_t kTickVolumeMask = 0x0F;

// A left-to-right scan over one tick line.
struct TTickScan {
  std::string_view line;
  size_t pos = 0;

  // Steps to the first character of `choices`; false at the end of the line.
  bool SkipTo(std::string_view choices, char& found) {
    while (pos < line.size() && choices.find(line[pos]) == std::string_view::npos) ++pos;
    if (pos >= line.size()) return false;
    // The found character is consumed, so the next search starts just after it.
    found = line[pos++];
    return true;
  }

  // An optional sign and digits of the base; a sign without digits reads
  // as 0. The value wraps at 32 bits.
  bool SignedNumber(bool decimal, uint32_t& value) {
    const std::string_view digits = decimal ? "0123456789" : "0123456789ABCDEFabcdef";
    while (pos < line.size() && !IsSign(line[pos]) && digits.find(line[pos]) == std::string_view::npos) ++pos;
    if (pos >= line.size()) return false;
    const bool negative = line[pos] == '-';
    if (IsSign(line[pos])) ++pos;
    const uint32_t base = decimal ? 10 : 16;
    value = 0;
    for (; pos < line.size(); ++pos) {
      const size_t d = digits.find(line[pos]);
      if (d == std::string_view::npos) break;
      // In the hexadecimal digit list, a..f sit at indexes 16..21, so subtracting 6 gives 10..15.
      const uint32_t digit = d < 16 ? static_cast<uint32_t>(d) : static_cast<uint32_t>(d - 6);
      value = value * base + digit;
    }
    // Unsigned negation: "-001" becomes 0xFFFFFFFF, whose low 16 bits give a tone shift of -1.
    if (negative) value = 0u - value;
    return true;
  }
};

int8_t SignedFiveBits(uint32_t v) {
  const int32_t low = static_cast<int32_t>(v & kNoiseShiftMask);
  // For example 0x1F gives -1 and 0x10 gives -16. A decimal "-3" wraps to 0xFFFFFFFD; its low bits
  // are 29, which gives -3 again.
  return static_cast<int8_t>(low >= kNoiseShiftSign ? low - (1 << kNoiseShiftBits) : low);
}

// ---- pattern line ----

constexpr size_t kEnvelopeColumn = 0;
constexpr size_t kEnvelopeWidth = 4;
constexpr size_t kNoiseColumn = 5;
constexpr size_t kNoiseWidth = 2;
// Each cell is 13 characters plus a '|' (8+14 = 22). The separators at 4, 7, 21 and 35 and the
// blanks inside cells are never checked.
constexpr size_t kChannelColumns[3] = {8, 22, 36};
constexpr size_t kSampleOffset = 4;      // from the note's first column
constexpr size_t kShapeOffset = 5;
constexpr size_t kOrnamentOffset = 6;
constexpr size_t kVolumeOffset = 7;
constexpr size_t kNumberOffset = 9;
constexpr size_t kDelayOffset = 10;
constexpr size_t kParameterOffset = 11;

constexpr int32_t kMaxEnvelopePeriod = 0xFFFF;
constexpr int32_t kMaxNoise = 31;
constexpr int32_t kMaxSample = 31;
constexpr int32_t kMaxNibble = 15;
constexpr int32_t kMaxParameter = 255;

bool ReadField(std::string_view line, size_t column, size_t width, int32_t limit,
               bool decimal, int32_t& value) {
  // The line length is checked as 49 beforehand, so every column and width here lies inside the
  // line.
  return ParseDigits(line.substr(column, width), limit, value, decimal);
}

bool ParseChannelCell(std::string_view line, size_t c, TChannelLine& cell) {
  int32_t v = 0;
  if (!ParseNoteText(line.substr(c, kNoteTextLength), v)) return false;
  cell.Note = static_cast<int8_t>(v);
  // The sample limit of 31 matches the writer's letters A..V. The one-character nibble fields
  // reject G..V because those exceed 15.
  if (!ReadField(line, c + kSampleOffset, 1, kMaxSample, false, v)) return false;
  cell.Sample = static_cast<uint8_t>(v);
  if (!ReadField(line, c + kShapeOffset, 1, kMaxNibble, false, v)) return false;
  cell.Envelope = static_cast<uint8_t>(v);
  if (!ReadField(line, c + kOrnamentOffset, 1, kMaxNibble, false, v)) return false;
  cell.Ornament = static_cast<uint8_t>(v);
  if (!ReadField(line, c + kVolumeOffset, 1, kMaxNibble, false, v)) return false;
  cell.Volume = static_cast<int8_t>(v);
  if (!ReadField(line, c + kNumberOffset, 1, kMaxNibble, false, v)) return false;
  cell.Command.Number = static_cast<uint8_t>(v);
  if (!ReadField(line, c + kDelayOffset, 1, kMaxNibble, false, v)) return false;
  cell.Command.Delay = static_cast<uint8_t>(v);
  if (!ReadField(line, c + kParameterOffset, 2, kMaxParameter, false, v)) return false;
  cell.Command.Parameter = static_cast<uint8_t>(v);
  return true;
}

}  // namespace

bool ParseOrnamentLine(std::string_view line, TOrnament& ornament) {
  int32_t count = 0;
  int32_t loop = 0;
  size_t pos = 0;
  while (pos < line.size() && count < kOrnamentSteps) {
    while (pos < line.size() && !StartsOrnamentItem(line[pos])) ++pos;
    if (pos >= line.size()) break;
    if (line[pos] == 'L') {
      // The loop takes the index the next step will get; a later "L" replaces an earlier one.
      loop = count;
      ++pos;
      continue;
    }
    const size_t start = pos++;
    while (pos < line.size() && IsDecimalDigit(line[pos])) ++pos;
    int32_t value = 0;
    if (!TextToInteger(line.substr(start, pos - start), value)) return false;
    // Only the low byte is kept, as signed: 200 is stored as -56.
    ornament.Steps[static_cast<size_t>(count)] = static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
    ++count;
  }
  if (count == 0) return false;
  ornament.Length = count;
  ornament.Loop = loop;
  // Steps beyond the new length are zeroed so no earlier contents remain.
  for (int32_t i = count; i < kOrnamentSteps; ++i) ornament.Steps[static_cast<size_t>(i)] = 0;
  return true;
}

bool ParseSampleTickLine(std::string_view line, bool noiseDecimal, TSampleTick& tick) {
  // Starting from the empty tick, a line that stops early keeps empty values for the fields it
  // lacks. The early false return then only means that no loop mark was seen.
  tick = EmptySampleTick;
  TTickScan scan{line};
  char c = 0;
  uint32_t v = 0;
  // A '.' also ends the search; it reads as off because only the upper-case letter means on.
  if (!scan.SkipTo(".Tt", c)) return false;
  tick.ToneOn = c == 'T';
  if (!scan.SkipTo(".Nn", c)) return false;
  tick.NoiseOn = c == 'N';
  if (!scan.SkipTo(".Ee", c)) return false;
  tick.EnvelopeOn = c == 'E';
  if (!scan.SignedNumber(false, v)) return false;
  tick.ToneShift = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
  if (!scan.SkipTo("^_", c)) return false;
  tick.ToneAccumulate = c == '^';
  // The base comes from the block's NOISE=DEC header, which the reader resets for each block.
  if (!scan.SignedNumber(noiseDecimal, v)) return false;
  tick.NoiseEnvelopeShift = SignedFiveBits(v);
  if (!scan.SkipTo("^_", c)) return false;
  tick.NoiseEnvelopeAccumulate = c == '^';
  if (!scan.SignedNumber(false, v)) return false;
  tick.Volume = static_cast<uint8_t>(v & kTickVolumeMask);
  if (!scan.SkipTo("+-_", c)) return false;
  tick.VolumeSlide = c != '_';
  tick.VolumeSlideUp = c == '+';
  // A loop mark counts only if it appears after the volume slide character.
  return scan.SkipTo("Ll", c);
}

bool ParsePatternLine(std::string_view line, bool noiseDecimal, TPatternRow& row) {
  // The reader trims each line first, so blanks at either end do not count toward the 49.
  if (line.size() != kPatternLineLength) return false;
  int32_t v = 0;
  if (!ReadField(line, kEnvelopeColumn, kEnvelopeWidth, kMaxEnvelopePeriod, false, v)) return false;
  row.Envelope = static_cast<uint16_t>(v);
  if (!ReadField(line, kNoiseColumn, kNoiseWidth, kMaxNoise, noiseDecimal, v)) return false;
  row.Noise = static_cast<uint8_t>(v);
  for (size_t ch = 0; ch < 3; ++ch) {
    // Cells are read in column order A, B, C, the writer's DefaultChannelOrder.
    if (!ParseChannelCell(line, kChannelColumns[ch], row.Channel[ch])) return false;
  }
  return true;
}
