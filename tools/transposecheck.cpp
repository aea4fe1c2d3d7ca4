// The transposition check over a one-row scratch pattern.
#include "tools/transposecheck.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/model.h"
#include "core/notetables.h"
#include "runtime/files.h"
#include "runtime/numbers.h"
#include "runtime/replace_file.h"

namespace {

// Field numbers of a test line.
enum TestField {
  kFieldTable = 0,
  kFieldDelta = 1,
  kFieldEnvelopePeriod = 2,
  // CheckTestLine reads channel k at kFieldShapeA + k and kFieldNoteA + k, so each group of three
  // must stay adjacent in the order A, B, C.
  kFieldShapeA = 3,      // shapes of channels A, B, C: 3, 4, 5
  kFieldNoteA = 6,       // notes of channels A, B, C: 6, 7, 8
  kFieldWithEnvelope = 9,
  kFieldMask = 10,
};
// A channel note whose shift would pass this is left unmoved, not clamped.
constexpr int64_t kHighestNote = kNoteCount - 1;
// The envelope note may reach further than a channel note; TransposeLine drops an envelope move
// beyond this bound.
constexpr int64_t kHighestExtendedNote = kExtendedNoteCount - 1;

// The cast to uint8_t makes bytes 128..255 count as non-blank, so only bytes 0..32 leave a line
// blank.
bool IsBlankOrControl(char c) { return static_cast<uint8_t>(c) <= ' '; }

bool IsBlankLine(const std::string& line) { return std::all_of(line.begin(), line.end(), IsBlankOrControl); }

// Scratch row 0 with every field zero (notes 0, not "none").
void ClearPattern(TPattern& pattern) {
  // Each note is written 0 after the reset, so an untouched cell counts as a real note rather than
  // a negative "none".
  for (TPatternRow& row : pattern.Rows) {
    row = TPatternRow{};
    for (TChannelLine& cell : row.Channel) cell.Note = 0;
  }
  // Only row 0 is in play; every row is still reset.
  pattern.Length = 1;
}

const std::string& Field(const std::vector<std::string>& fields, int index) {
  // A short line is reported with the field count it needs rather than indexing past the vector.
  if (index >= static_cast<int>(fields.size())) {
    throw TRunError("list index (" + std::to_string(index) + ") out of bounds: a test line needs " +
                    std::to_string(kTestFieldCount) + " fields");
  }
  return fields[static_cast<size_t>(index)];
}

int32_t IntegerField(const std::vector<std::string>& fields, int index) {
  return ParseInteger(Field(fields, index));
}

std::string ResultLine(const TPatternRow& row) {
  char text[64];
  // The int casts print the int8_t notes as numbers, so a note of -1 prints "-1" rather than a
  // character.
  std::snprintf(text, sizeof text, "%d %d %d %d", int{row.Envelope}, int{row.Channel[0].Note},
                int{row.Channel[1].Note}, int{row.Channel[2].Note});
  return text;
}

// The 1024 table lines, table by table.
void ForEachTableLine(const std::function<void(const std::string&)>& emit) {
  // The period loop runs inside the table loop, so each table's entries come out together.
  for (int32_t t = 0; t < kNoteTableCount; ++t) {
    for (int32_t p = 0; p < kEnvelopeLookupPeriods; ++p) emit(std::to_string(EnvelopePeriodToNote(p, t)));
  }
}

}  // namespace

void TransposeNote(TPattern& pattern, int channel, int32_t delta) {
  TChannelLine& cell = pattern.Rows[0].Channel[static_cast<size_t>(channel)];
  // A negative note stays; a shift leaving 0..kHighestNote is dropped whole, e.g. note 90 with
  // delta 10 stays 90 when the highest note is 95.
  if (cell.Note < 0) return;
  // Widening to int64_t keeps the sum from overflowing for any int32_t delta.
  const int64_t moved = int64_t{cell.Note} + delta;
  if (moved >= 0 && moved <= kHighestNote) cell.Note = static_cast<int8_t>(moved);
}

void TransposeLine(TPattern& pattern, int32_t table, int32_t delta, bool withEnvelope, int32_t mask) {
  for (int k = 0; k < kChannels; ++k) {
    // Bit k selects channel k: mask 5 (binary 101) moves A and C and leaves B.
    if ((static_cast<uint32_t>(mask) >> k) & 1u) TransposeNote(pattern, k, delta);
  }
  if (!withEnvelope) return;
  // A negative note means the period stands for no note in this table, and the period then stays.
  const int32_t note = RowEnvelopeNote(pattern, 0, table);
  if (note < 0) return;
  const int64_t moved = int64_t{note} + delta;
  if (moved < 0 || moved > kHighestExtendedNote) return;
  // The period starts as the row's own value and whatever the call leaves in it becomes the new
  // envelope; the channel it sets is not used.
  int32_t channel = 0;
  uint16_t period = pattern.Rows[0].Envelope;
  NoteToEnvelopePeriod(pattern, 0, static_cast<int32_t>(moved), table, channel, period);
  pattern.Rows[0].Envelope = period;
}

std::vector<std::string> SplitAtBlanks(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    // Past the last blank find gives npos, and substr then takes the rest, so the final field is
    // always pushed: "a  b" gives "a", "", "b".
    const size_t blank = line.find(' ', start);
    fields.push_back(line.substr(start, blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return fields;
}

std::optional<std::string> CheckTestLine(const std::string& line, TPattern& scratch) {
  if (IsBlankLine(line)) return std::nullopt;
  const std::vector<std::string> fields = SplitAtBlanks(line);
  // The scratch pattern is reused across lines, so clearing keeps one line's values out of the
  // next.
  ClearPattern(scratch);
  TPatternRow& row = scratch.Rows[0];
  row.Envelope = static_cast<uint16_t>(IntegerField(fields, kFieldEnvelopePeriod));
  for (int k = 0; k < kChannels; ++k) {
    row.Channel[k].Envelope = static_cast<uint8_t>(IntegerField(fields, kFieldShapeA + k));
  }
  for (int k = 0; k < kChannels; ++k) {
    row.Channel[k].Note = static_cast<int8_t>(IntegerField(fields, kFieldNoteA + k));
  }
  const int32_t mask = IntegerField(fields, kFieldMask);
  // Only the exact text "1" moves the envelope; "01" or "2" count as off.
  const bool withEnvelope = Field(fields, kFieldWithEnvelope) == "1";
  const int32_t delta = IntegerField(fields, kFieldDelta);
  const int32_t table = IntegerField(fields, kFieldTable);
  TransposeLine(scratch, table, delta, withEnvelope, mask);
  return ResultLine(row);
}

std::vector<std::string> RunTransposeCheck(const std::vector<std::string>& input) {
  auto scratch = std::make_unique<TPattern>();
  std::vector<std::string> output;
  // Room for every result plus the table lines; blank lines just leave part of it unused.
  output.reserve(input.size() + kNoteTableCount * kEnvelopeLookupPeriods);
  for (const std::string& line : input) {
    if (auto result = CheckTestLine(line, *scratch)) output.push_back(std::move(*result));
  }
  ForEachTableLine([&output](const std::string& line) { output.push_back(line); });
  return output;
}

void RunTransposeCheckFiles(const std::string& inputPath, const std::string& outputPath) {
  std::ifstream in = OpenForReading(inputPath);
  // The name is checked before the output is set up, so a refused output fails before any output
  // exists.
  RefuseOutputNamingInput(outputPath, {inputPath});
  TOutputFile out(outputPath);
  const auto emit = [&out](const std::string& line) {
    out.Write(line);
    out.Write("\n");
  };
  auto scratch = std::make_unique<TPattern>();
  std::string line;
  while (ReadTextLine(in, line, kMaxTestLineBytes, inputPath)) {
    if (auto result = CheckTestLine(line, *scratch)) emit(*result);
  }
  ForEachTableLine(emit);
  // Reached only when no line threw; only then does the output replace its file.
  out.Finish();
}
