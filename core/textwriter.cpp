// Text module writer.
#include "core/textwriter.h"

#include <algorithm>
#include <fstream>

#include "core/fit_value.h"
#include "core/textfields.h"
#include "core/textformat.h"
#include "core/textreader.h"
#include "runtime/run_error.h"

namespace {

constexpr std::string_view kAbsentSampleLine = "tne +000_ +00_ 0_ L";
constexpr std::string_view kAbsentOrnamentLine = "L0";
constexpr int32_t kVersionBase = 5;  // features level 0..2 -> "3.5".."3.7"
// What the text form holds: the command delay is one hexadecimal digit, and
// the noise/envelope shift is read back as five bits with sign.
constexpr uint8_t kMaxTextDelay = 15;
constexpr int8_t kMinTextNoiseShift = -16;
constexpr int8_t kMaxTextNoiseShift = 15;
constexpr unsigned char kFirstTextByte = 32;   // lower bytes are control codes

// A title or author as one header value: every byte below 32 becomes a
// blank (a line feed would split the header line), and blanks at the ends,
// which the reader drops from every line, are left out. A value with such a
// byte, or longer than the 32 bytes the reader keeps, counts as changed.
std::string HeaderText(std::string_view text, int32_t& changed) {
  std::string s(text);
  bool blanked = false;
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < kFirstTextByte) {
      c = ' ';
      blanked = true;
    }
  }
  std::string value(TrimBlanks(s));
  if (blanked || value.size() > kMaxTextNameBytes) ++changed;
  return value;
}

std::string PlayOrderText(const TPosition& positions) {
  std::string s;
  const int32_t length = std::clamp(positions.Length, 0, kMaxPositions);
  for (int32_t i = 0; i < length; ++i) {
    if (i > 0) s += ',';
    if (i == positions.Loop) s += 'L';
    s += std::to_string(positions.Value[static_cast<size_t>(i)]);
  }
  return s;
}

int32_t WriteHeader(std::ostream& out, const TModule& m) {
  int32_t changed = 0;
  out << "[Module]\n"
      << "ZalbonTrackerII=" << (m.OwnHeader ? 1 : 0) << '\n'
      << "Version=3." << m.FeaturesLevel + kVersionBase << '\n'
      << "Title=" << HeaderText(m.Title, changed) << '\n'
      << "Author=" << HeaderText(m.Author, changed) << '\n'
      << "NoteTable=" << static_cast<int>(m.NoteTable) << '\n'
      << "Speed=" << static_cast<int>(m.InitialDelay) << '\n'
      << "PlayOrder=" << PlayOrderText(m.Positions) << '\n'
      << '\n';
  return changed;
}

}  // namespace

int32_t WriteOrnamentBlock(std::ostream& out, const TModule& m, int32_t n) {
  const TOrnament* ornament = m.Ornament(n);
  if (ornament == nullptr) {
    out << kAbsentOrnamentLine << '\n';
    return 0;
  }
  int32_t changed = 0;
  const int32_t length = FitValue(ornament->Length, 1, kOrnamentSteps, changed);
  for (int32_t i = 0; i < length; ++i) {
    if (i == ornament->Loop) out << 'L';
    out << static_cast<int>(ornament->Steps[static_cast<size_t>(i)]);
    if (i + 1 < length) out << ',';
  }
  out << '\n';
  return changed;
}

int32_t WriteSampleBlock(std::ostream& out, const TModule& m, int32_t n) {
  const TSample* sample = m.Sample(n);
  if (sample == nullptr) {
    out << kAbsentSampleLine << '\n';
    return 0;
  }
  int32_t changed = 0;
  const int length = FitValue<int>(sample->Length, 1, kSampleTicks, changed);
  for (int i = 0; i < length; ++i) {
    TSampleTick tick = sample->Ticks[static_cast<size_t>(i)];
    tick.NoiseEnvelopeShift = FitValue(tick.NoiseEnvelopeShift, kMinTextNoiseShift, kMaxTextNoiseShift, changed);
    out << FormatSampleTick(tick, false, false);
    if (i == sample->Loop) out << " L";
    out << '\n';
  }
  return changed;
}

int32_t WritePatternBlock(std::ostream& out, const TModule& m, int32_t n) {
  const TPattern* pattern = m.Pattern(n);
  int32_t changed = 0;
  // A pattern of no rows is written as its first row: it then plays that row.
  const int32_t length =
      pattern ? FitValue(pattern->Length, 1, kMaxPatternRows, changed) : kDefaultPatternRows;
  TPattern fitted;  // the rows with the values the text form holds
  if (pattern != nullptr) {
    fitted = *pattern;
    for (int32_t line = 0; line < length; ++line) {
      for (TChannelLine& cell : fitted.Rows[static_cast<size_t>(line)].Channel) {
        cell.Command.Delay = FitValue(cell.Command.Delay, uint8_t{0}, kMaxTextDelay, changed);
      }
    }
  }
  for (int32_t line = 0; line < length; ++line) {
    out << FormatPatternLine(pattern ? &fitted : nullptr, line, &DefaultChannelOrder, false, false, -1, false)
        << '\n';
  }
  return changed;
}

int32_t WriteTextModule(std::ostream& out, const TModule& m) {
  int32_t changed = WriteHeader(out, m);
  // The form has no ornament 0: one that moves the note is lost.
  if (const POrnament zero = m.Ornament(0); zero != nullptr && MovesNote(*zero)) ++changed;
  for (int32_t n = 1; n < kOrnamentSlots; ++n) {
    out << "[Ornament" << n << "]\n";
    changed += WriteOrnamentBlock(out, m, n);
    out << '\n';
  }
  for (int32_t n = 1; n <= kSampleSlots; ++n) {
    out << "[Sample" << n << "]\n";
    changed += WriteSampleBlock(out, m, n);
    out << '\n';
  }
  for (int32_t n = 0; n <= kMaxPattern; ++n) {
    if (m.Pattern(n) == nullptr) continue;
    out << "[Pattern" << n << "]\n";
    changed += WritePatternBlock(out, m, n);
    out << '\n';
  }
  return changed;
}

void SaveTextModule(const std::string& fileName, const TModule& m, bool append) {
  // Appending needs an existing file: "in | out" opens without creating.
  const auto mode = append ? std::ios::in | std::ios::out | std::ios::binary
                           : std::ios::out | std::ios::trunc | std::ios::binary;
  std::fstream file(fileName, mode);
  if (!file) RaiseFileError(kCannotOpenForWriting, fileName, 0);
  if (append) file.seekp(0, std::ios::end);
  WriteTextModule(file, m);
  file.flush();
  if (!file) RaiseFileError(kCannotWrite, fileName, 0);
}
