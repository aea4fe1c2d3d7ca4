// Text module reader: block structure, header keys, position list and
// section heads. The body lines are read by textlines.
#include "core/textreader.h"

#include <sstream>
#include <string_view>

#include "core/normalise.h"
#include "core/textfields.h"
#include "core/textlines.h"
#include "runtime/files.h"

namespace {

constexpr std::string_view kModuleHead = "[MODULE]";
constexpr int32_t kMaxNoteTable = 3;
constexpr int32_t kMaxSpeed = 255;     // 0 plays as a delay of 256 ticks

struct TSectionKind {
  std::string_view prefix;  // upper case, "[" included
  int32_t first;
  int32_t last;
};
constexpr TSectionKind kOrnamentSection{"[ORNAMENT", 1, kOrnamentSlots - 1};
constexpr TSectionKind kSampleSection{"[SAMPLE", 1, kSampleSlots};
constexpr TSectionKind kPatternSection{"[PATTERN", 0, kMaxPattern};

// The state one read shares between its block readers: the input, the
// look-ahead line and the per-block noise base.
struct TTextReader {
  explicit TTextReader(std::istream& input) : in(input) {}

  std::istream& in;
  std::string PendingLine;
  bool NoiseDecimal = false;

  // The next non-empty trimmed line; false (and `s` empty) at the end.
  bool ReadTextLine(std::string& s) {
    s.clear();
    std::string raw;
    while (std::getline(in, raw)) {
      s = TrimBlanks(raw);
      if (!s.empty()) return true;
    }
    if (in.bad()) throw TRunError("cannot read text module");
    return false;
  }

  int32_t ReadBody(TModule& m);
  int32_t ApplyHeaderLine(std::string_view line, TModule& m);
  int32_t ReadSection(TModule& m);
  int32_t ReadOrnament(int32_t n, TModule& m);
  int32_t ReadSample(int32_t n, TModule& m);
  int32_t ReadPattern(int32_t n, TModule& m);
};

bool IsSectionHead(std::string_view line, const TSectionKind& kind) {
  return line.size() > kind.prefix.size() && StartsWithUpper(line, kind.prefix);
}

// The number between the prefix and the closing "]", checked against the
// section's range.
int32_t SectionNumber(std::string_view line, const TSectionKind& kind, int32_t& n) {
  std::string_view text = line.substr(kind.prefix.size());
  if (text.empty() || text.back() != ']') return kTextBadValue;
  text.remove_suffix(1);
  if (!TextToInteger(TrimBlanks(text), n)) return kTextBadValue;
  return n < kind.first || n > kind.last ? kTextOutOfRange : kTextOk;
}

int32_t ReadInteger(std::string_view value, int32_t low, int32_t high, int32_t& n) {
  if (!TextToInteger(value, n)) return kTextBadValue;
  return n < low || n > high ? kTextOutOfRange : kTextOk;
}

// Comma-separated pattern numbers appended to the list; "L" before an entry
// marks the loop.
int32_t ApplyPlayOrder(std::string_view value, TPosition& positions) {
  if (value.empty()) return kTextOk;
  positions.Loop = 0;
  for (;;) {
    const size_t comma = value.find(',');
    std::string_view entry = TrimBlanks(value.substr(0, comma));
    if (entry.empty()) return kTextBadValue;
    const bool loopMark = entry.front() == 'L' || entry.front() == 'l';
    if (loopMark) entry = TrimLeadingBlanks(entry.substr(1));
    int32_t n = 0;
    if (const int32_t code = ReadInteger(entry, 0, kMaxPattern, n)) return code;
    if (positions.Length >= kMaxPositions) return kTextOutOfRange;
    if (loopMark) positions.Loop = positions.Length;
    positions.Value[static_cast<size_t>(positions.Length++)] = n;
    if (comma == std::string_view::npos) return kTextOk;
    value.remove_prefix(comma + 1);
  }
}

int32_t TTextReader::ApplyHeaderLine(std::string_view line, TModule& m) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos || eq == 0) return kTextBadValue;
  const std::string key = UpperCase(TrimTrailingBlanks(line.substr(0, eq)));
  const std::string_view value = TrimLeadingBlanks(line.substr(eq + 1));
  int32_t n = 0;
  if (key == "ZALBONTRACKERII") {
    if (value.empty()) return kTextBadValue;
    m.OwnHeader = value != "0";
  } else if (key == "VERSION") {
    if (value.empty()) return kTextBadValue;
    m.FeaturesLevel = value == "3.5" ? 0 : value == "3.7" ? 2 : 1;
  } else if (key == "TITLE") {
    m.Title = std::string(value.substr(0, kMaxTextNameBytes));
  } else if (key == "AUTHOR") {
    m.Author = std::string(value.substr(0, kMaxTextNameBytes));
  } else if (key == "NOTETABLE") {
    if (const int32_t code = ReadInteger(value, 0, kMaxNoteTable, n)) return code;
    m.NoteTable = static_cast<uint8_t>(n);
  } else if (key == "NOISE") {
    if (EqualsUpper(value, "DEC")) NoiseDecimal = true;
  } else if (key == "SPEED") {
    if (const int32_t code = ReadInteger(value, 0, kMaxSpeed, n)) return code;
    m.InitialDelay = static_cast<uint8_t>(n);
  } else if (key == "PLAYORDER") {
    return ApplyPlayOrder(value, m.Positions);
  }
  return kTextOk;
}

int32_t TTextReader::ReadOrnament(int32_t n, TModule& m) {
  std::string line;
  // A head in place of the line means the line is missing.
  if (!ReadTextLine(line) || line.front() == '[') return kTextNoOrnamentLine;
  auto ornament = std::make_unique<TOrnament>();
  if (!ParseOrnamentLine(line, *ornament)) return kTextBadValue;
  m.OrnamentSlot(n) = std::move(ornament);
  ReadTextLine(PendingLine);
  return kTextOk;
}

int32_t TTextReader::ReadSample(int32_t n, TModule& m) {
  auto sample = std::make_unique<TSample>();
  int32_t count = 0;
  int32_t loop = 0;
  std::string line;
  while (count < kSampleTicks && ReadTextLine(line) && line.front() != '[') {
    if (ParseSampleTickLine(line, NoiseDecimal, sample->Ticks[static_cast<size_t>(count)])) loop = count;
    ++count;
  }
  if (count == 0) return kTextEmptySample;
  PendingLine = line;
  sample->Length = static_cast<uint8_t>(count);
  sample->Loop = static_cast<uint8_t>(loop);
  sample->Enabled = true;
  m.SampleSlot(n) = std::move(sample);
  return kTextOk;
}

int32_t TTextReader::ReadPattern(int32_t n, TModule& m) {
  auto pattern = NewPattern();
  int32_t count = 0;
  std::string line;
  while (count < kMaxPatternRows && ReadTextLine(line) && line.front() != '[') {
    if (!ParsePatternLine(line, NoiseDecimal, pattern->Rows[static_cast<size_t>(count)])) return kTextBadPattern;
    ++count;
  }
  if (count == 0) return kTextBadPattern;
  PendingLine = line;
  pattern->Length = count;
  m.PatternSlot(n) = std::move(pattern);
  return kTextOk;
}

// One step of the section loop on the pending line: a section, or a line
// that is skipped.
int32_t TTextReader::ReadSection(TModule& m) {
  int32_t n = 0;
  if (IsSectionHead(PendingLine, kOrnamentSection)) {
    if (const int32_t code = SectionNumber(PendingLine, kOrnamentSection, n)) return code;
    return ReadOrnament(n, m);
  }
  if (IsSectionHead(PendingLine, kSampleSection)) {
    if (const int32_t code = SectionNumber(PendingLine, kSampleSection, n)) return code;
    return ReadSample(n, m);
  }
  if (IsSectionHead(PendingLine, kPatternSection)) {
    if (const int32_t code = SectionNumber(PendingLine, kPatternSection, n)) return code;
    return ReadPattern(n, m);
  }
  ReadTextLine(PendingLine);
  return kTextOk;
}

// The header and sections of one block. The block ends at the end of the
// input or at the next "[MODULE]" line, also one that directly follows the
// header, so that a block without sections does not swallow the next one.
int32_t TTextReader::ReadBody(TModule& m) {
  NoiseDecimal = false;
  std::string line;
  while (ReadTextLine(line) && line.front() != '[') {
    if (const int32_t code = ApplyHeaderLine(line, m)) return code;
  }
  PendingLine = line;
  while (!PendingLine.empty() && !EqualsUpper(PendingLine, kModuleHead)) {
    if (const int32_t code = ReadSection(m)) return code;
  }
  return kTextOk;
}

}  // namespace

int32_t ReadTextModule(std::istream& in, TModule& m, ModulePtr& m2) {
  m2.reset();
  TTextReader reader(in);
  std::string line;
  if (!reader.ReadTextLine(line) || !EqualsUpper(line, kModuleHead)) return kTextNoModule;
  int32_t result = reader.ReadBody(m);
  if (result == kTextOk && !reader.PendingLine.empty()) {
    m2 = NewModule();
    result = reader.ReadBody(*m2);
    if (result != kTextOk) FreeModule(m2);
  }
  // Whatever was stored reaches the player in range, and every position
  // names a pattern.
  NormaliseModule(m);
  if (m2) NormaliseModule(*m2);
  return result;
}

int32_t LoadTextModule(const std::string& fileName, TModule& m, ModulePtr& m2) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName, kMaxTextModuleBytes, "a text module file");
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  return ReadTextModule(text, m, m2);
}
