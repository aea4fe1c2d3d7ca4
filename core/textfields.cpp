// Text pieces shared by the text module reader, writer and the
// pattern-line-as-numbers routines.
#include "core/textfields.h"

#include <limits>

#include "core/model.h"

// Indexed by note mod 12. Each name is two characters, with "-" where there is no sharp, so a name
// plus one octave digit makes the three characters that ParseNoteText expects.
const std::array<std::string_view, 12> kNoteNames = {
    "C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

namespace {

constexpr int32_t kOctaveNotes = 12;
// Hexadecimal letters start at 10, so 'A' - 'A' + 10 is 10 and 'F' gives 15.
constexpr uint32_t kLetterDigitBase = 10;  // "A" and "a" stand for 10

// Only 'a'..'z' change; every other byte, including bytes above 127, is returned as it is.
char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Value of `c` as a digit of `base` (2, 8, 10 or 16), or -1.
int DigitValue(char c, uint32_t base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (UpperChar(c) >= 'A' && UpperChar(c) <= 'F') v = UpperChar(c) - 'A' + static_cast<int>(kLetterDigitBase);
  // A digit at or above the base is refused, so '8' in base 8 or '2' in base 2 gives -1.
  return v >= 0 && static_cast<uint32_t>(v) < base ? v : -1;
}

// Reads the radix prefix of an integer text and steps over it.
uint32_t TakeRadix(std::string_view& s) {
  // An empty text stays decimal with nothing removed; TextToInteger then rejects it for having no
  // digits.
  if (s.empty()) return 10;
  switch (s.front()) {
    case '$': case 'x': case 'X': s.remove_prefix(1); return 16;
    case '&': s.remove_prefix(1); return 8;
    case '%': s.remove_prefix(1); return 2;
    default: break;
  }
  // This is checked only after the one-character prefixes, so a lone "0" stays a decimal digit.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    return 16;
  }
  return 10;
}

}  // namespace

std::string_view TrimLeadingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimBlanks(std::string_view s) { return TrimTrailingBlanks(TrimLeadingBlanks(s)); }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool StartsWithUpper(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (UpperChar(s[i]) != prefix[i]) return false;
  }
  return true;
}

bool EqualsUpper(std::string_view s, std::string_view upper) {
  return s.size() == upper.size() && StartsWithUpper(s, upper);
}

// Only spaces and tabs are skipped in front, and nothing is skipped behind: "12 " fails because
// the blank is not a digit.
bool TextToInteger(std::string_view s, int32_t& value) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // The sign comes before the radix prefix: "-$10" gives -16, while "$-10" fails at the '-'.
  const uint32_t base = TakeRadix(s);
  // A sign or prefix with nothing after it, such as "-" or "$", fails here.
  if (s.empty()) return false;
  // Decimal values are signed 64-bit; the other bases may use all 64 bits.
  const uint64_t limit = base != 10 ? std::numeric_limits<uint64_t>::max()
                         : negative ? uint64_t{1} << 63
                                    : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (char c : s) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return false;
    // This test is exactly magnitude * base + digit <= limit, done without overflow. For a
    // negative decimal the limit is 2^63, so the 64-bit minimum is accepted.
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / base) return false;
    magnitude = magnitude * base + static_cast<uint64_t>(digit);
  }
  // Two's complement negation in 64 bits. "-1" becomes all ones, whose low 32 bits give -1;
  // "$FFFFFFFF" gives -1 too, and "4294967296" gives 0.
  if (negative) magnitude = ~magnitude + 1;
  value = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
  return true;
}

// Digits are not checked against the base: every letter adds its full value 10..31. In base 16,
// "1F" is 31, "V" is 31 and "1G" is 1*16+16 = 32.
bool ParseDigits(std::string_view s, int32_t limit, int32_t& value, bool decimal) {
  const uint32_t base = decimal ? 10 : 16;
  uint32_t v = 0;
  bool valid = true;
  for (char c : s) {
    const char u = UpperChar(c);
    uint32_t digit = 0;
    // A dot counts as a zero digit, so ".." is 0 and ".5" is 5. This is how the writer's dotted
    // fields read back.
    if (c == '.') digit = 0;
    else if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (u >= 'A' && u <= 'V') digit = static_cast<uint32_t>(u - 'A') + kLetterDigitBase;
    else {
      // `value` keeps the digits read before the bad character.
      valid = false;
      break;
    }
    v = v * base + digit;
  }
  value = static_cast<int32_t>(v);
  return valid && v <= static_cast<uint32_t>(limit);
}

bool ParseNoteText(std::string_view s, int32_t& note) {
  if (s.size() != kNoteTextLength) return false;
  const std::string u = UpperCase(s);
  // The comparison is made on the upper-cased text, so "r--" is also a release.
  if (u == "R--") {
    note = kReleaseNote;
    return true;
  }
  if (u == "---") {
    note = kNoNote;
    return true;
  }
  static constexpr std::string_view kLetters = "CDEFGAB";
  // Semitone offsets from C for the letters C D E F G A B.
  static constexpr std::array<int32_t, 7> kLetterValues = {0, 2, 4, 5, 7, 9, 11};
  const size_t letter = kLetters.find(u[0]);
  if (letter == std::string_view::npos) return false;
  if (u[1] != '#' && u[1] != '-') return false;
  // Octaves "1".."8" become 0..7, so "C#4" gives 3*12+0+1 = 37 and "B-8" gives 95. "E#1" is
  // accepted and gives 5, the same as "F-1".
  if (u[2] < '1' || u[2] > '8') return false;
  const int32_t sharp = u[1] == '#' ? 1 : 0;
  note = (u[2] - '1') * kOctaveNotes + kLetterValues[letter] + sharp;
  return note <= kHighestNote;
}
