// Pattern line as numbers: one number per text column, and back.
#include "core/patternnums.h"

#include "core/main.h"
#include "core/notetables.h"
#include "core/textfields.h"

namespace {

// The text columns of a line: 0..3 hold the envelope period digits and 5..6 the noise; three
// channels of 14 columns each start at 8, 22 and 36, each with a three-character note, then
// sample, shape, ornament, volume and four command digits. The last channel's last digit is column
// 48.
constexpr int32_t kEnvelopeDigits = 4;      // columns 0..3, entries 0..3
constexpr int32_t kNoiseHighColumn = 5;
constexpr int32_t kNoiseLowColumn = 6;
constexpr int32_t kFirstChannelColumn = 8;
constexpr int32_t kChannelColumnStep = 14;
constexpr int32_t kLastColumn = 48;
// Each channel holds 9 entries after the 6 envelope and noise entries, so a line has 6 + 3 * 9 =
// 33 entries.
constexpr int32_t kChannelEntries = 9;
constexpr int32_t kFirstChannelEntry = 6;

// Column offsets inside a channel, from its note column.
constexpr int32_t kSampleOffset = 4;
constexpr int32_t kShapeOffset = 5;
constexpr int32_t kOrnamentOffset = 6;
constexpr int32_t kVolumeOffset = 7;
constexpr int32_t kNumberOffset = 9;
constexpr int32_t kDelayOffset = 10;
constexpr int32_t kParameterHighOffset = 11;
constexpr int32_t kParameterLowOffset = 12;

constexpr int32_t kMaxNoiseHigh = 1;
constexpr int32_t kMaxSample = 31;
constexpr int32_t kMaxNibble = 15;
constexpr int32_t kReleaseNumber = kNoteNumberBase + kReleaseNote;  // 254
constexpr int32_t kNoNoteNumber = kNoteNumberBase + kNoNote;        // 255
constexpr int32_t kExtendedNoteShift = 12;
constexpr int32_t kNoPeriod = -2;  // an envelope digit was absent

// One entry of a line: the text column it is read from and the largest value its single character
// may give.
struct TNumberField {
  int32_t column;
  int32_t bound;  // largest digit; 0 marks the note field
};

// Entry 6 + 9c + j of text channel c reads column 8 + 14c + offset j. For example, channel 1's
// volume (j = 4) is entry 19, read from column 8 + 14 + 7 = 29.
constexpr std::array<TNumberField, kLineNumbers> MakeFields() {
  std::array<TNumberField, kLineNumbers> f{};
  for (int32_t i = 0; i < kEnvelopeDigits; ++i) f[static_cast<size_t>(i)] = {i, kMaxNibble};
  f[4] = {kNoiseHighColumn, kMaxNoiseHigh};
  f[5] = {kNoiseLowColumn, kMaxNibble};
  constexpr int32_t kOffsets[kChannelEntries] = {0, kSampleOffset, kShapeOffset, kOrnamentOffset, kVolumeOffset,
                                                 kNumberOffset, kDelayOffset, kParameterHighOffset,
                                                 kParameterLowOffset};
  for (int32_t c = 0; c < 3; ++c) {
    for (int32_t j = 0; j < kChannelEntries; ++j) {
      const int32_t bound = j == 0 ? 0 : j == 1 ? kMaxSample : kMaxNibble;
      f[static_cast<size_t>(kFirstChannelEntry + kChannelEntries * c + j)] = {
          kFirstChannelColumn + kChannelColumnStep * c + kOffsets[j], bound};
    }
  }
  return f;
}
constexpr std::array<TNumberField, kLineNumbers> kFields = MakeFields();

// Columns past the end of the text read as a space, so a short line parses like one padded with
// blanks.
char ColumnChar(std::string_view line, int32_t column) {
  return static_cast<size_t>(column) < line.size() ? line[static_cast<size_t>(column)] : ' ';
}

// True for columns 8, 22 and 36 and no others.
bool IsNoteColumn(int32_t col) {
  return col >= kFirstChannelColumn && (col - kFirstChannelColumn) % kChannelColumnStep == 0 &&
         col < kFirstChannelColumn + 3 * kChannelColumnStep;
}

// The working copy of a row that one paste changes.
struct TPasteRow {
  TPattern& pattern;
  int32_t row;
  int32_t noteTable;
  bool merge;
  // The envelope period, the noise and the three commands start as the row's values and are
  // changed here; WriteBack stores them.
  uint16_t period;
  uint8_t noise;
  // Indexed by row channel, like the row's cells.
  std::array<TAdditionalCommand, 3> commands;

  // The text channel comes from the column (column 22 gives text channel 1), then the row channel
  // from ChannelOrder; at() throws on a channel out of range.
  TChannelLine& CellAt(int32_t col) {
    const int32_t text = (col - kFirstChannelColumn) / kChannelColumnStep;
    const int32_t channel = MainStub.ChannelOrder[static_cast<size_t>(text)];
    return pattern.Rows[static_cast<size_t>(row)].Channel.at(static_cast<size_t>(channel));
  }
  TAdditionalCommand& CommandAt(int32_t col) {
    const int32_t text = (col - kFirstChannelColumn) / kChannelColumnStep;
    return commands.at(static_cast<size_t>(MainStub.ChannelOrder[static_cast<size_t>(text)]));
  }

  // Envelope digits pasted on a note column: the note of the period.
  void NoteFromEnvelopeDigits(const TPatternLineAsNums& nums, TChannelLine& cell) {
    int32_t value = 0;
    // Reads the four entries as hex digits, high first: entries 0, 1, 2, 3 give 0x123. An absent
    // digit sets kNoPeriod and ends the loop.
    for (int32_t i = 0; i < kEnvelopeDigits && value >= 0; ++i) {
      value = nums[static_cast<size_t>(i)] < 0 ? kNoPeriod : value * 16 + nums[static_cast<size_t>(i)];
    }
    const int32_t note = value >= 0 ? EnvelopePeriodToNote(value, noteTable) : value;
    // kNoPeriod is not kNoNote, so an absent digit leaves the cell's note. A converted kNoNote is
    // written only without merge.
    if (note >= 0 || (note == kNoNote && !merge)) cell.Note = static_cast<int8_t>(note);
  }

  void Digit(int32_t col, int32_t v) {
    const int32_t offset = (col - kFirstChannelColumn) % kChannelColumnStep;
    // The noise high column allows 0..1, a sample column 0..31 and every other column 0..15; a
    // larger value is dropped.
    const int32_t bound = col == kNoiseHighColumn ? kMaxNoiseHigh
                          : col >= kFirstChannelColumn && offset == kSampleOffset ? kMaxSample
                                                                                   : kMaxNibble;
    if (v > bound) return;
    if (col < kEnvelopeDigits) {
      // Column 0 holds the top nibble. Column 1 gives shift 8, so 0xA there turns period 0x1234
      // into 0x1A34.
      const int shift = 4 * (kEnvelopeDigits - 1 - col);
      period = static_cast<uint16_t>((period & ~(0xF << shift)) | (v << shift));
      return;
    }
    // The noise high column sets bit 4 of the noise; the low column sets bits 0..3.
    if (col == kNoiseHighColumn) noise = static_cast<uint8_t>(v * 16 + (noise & 15));
    if (col == kNoiseLowColumn) noise = static_cast<uint8_t>((noise & 240) + v);
    if (col < kFirstChannelColumn) return;
    // With merge, a zero digit leaves the cell's sample, shape, ornament or volume. Command digits
    // always change the working command, and WriteBack decides whether it is kept.
    const bool keep = merge && v == 0;
    switch (offset) {
      case kSampleOffset: if (!keep) CellAt(col).Sample = static_cast<uint8_t>(v); break;
      case kShapeOffset: if (!keep) CellAt(col).Envelope = static_cast<uint8_t>(v); break;
      case kOrnamentOffset: if (!keep) CellAt(col).Ornament = static_cast<uint8_t>(v); break;
      case kVolumeOffset: if (!keep) CellAt(col).Volume = static_cast<int8_t>(v); break;
      case kNumberOffset: CommandAt(col).Number = static_cast<uint8_t>(v); break;
      case kDelayOffset: CommandAt(col).Delay = static_cast<uint8_t>(v); break;
      case kParameterHighOffset: {
        TAdditionalCommand& c = CommandAt(col);
        c.Parameter = static_cast<uint8_t>(v * 16 + (c.Parameter & 15));
        break;
      }
      case kParameterLowOffset: {
        TAdditionalCommand& c = CommandAt(col);
        c.Parameter = static_cast<uint8_t>((c.Parameter & 240) + v);
        break;
      }
      default: break;
    }
  }

  // With merge, a zero period, a zero noise or a command numbered 0 leaves the row's value, so a
  // merge never clears them.
  void WriteBack() {
    TPatternRow& r = pattern.Rows[static_cast<size_t>(row)];
    if (!(merge && period == 0)) r.Envelope = period;
    if (!(merge && noise == 0)) r.Noise = noise;
    for (size_t ch = 0; ch < 3; ++ch) {
      if (!(merge && commands[ch].Number == 0)) r.Channel[ch].Command = commands[ch];
    }
  }
};

}  // namespace

// Each channel's separators lie 3, 8 and 13 columns after its note column, for example 11, 16 and
// 21 for the first channel.
bool IsSeparatorColumn(int32_t column) {
  switch (column) {
    case 4: case 7: case 11: case 16: case 21: case 25: case 30: case 35: case 39: case 44: return true;
    default: return false;
  }
}

// The second scan always stops, because entry `first` is present.
bool LineNumbersRange(const TPatternLineAsNums& nums, int32_t& first, int32_t& last) {
  first = 0;
  while (first < kLineNumbers && nums[static_cast<size_t>(first)] < 0) ++first;
  if (first == kLineNumbers) return false;
  last = kLineNumbers - 1;
  while (nums[static_cast<size_t>(last)] < 0) --last;
  return true;
}

void ParsePatternLineNumbers(TPatternLineAsNums& nums, std::string_view line) {
  nums.fill(kAbsentNumber);
  for (size_t k = 0; k < kFields.size(); ++k) {
    const TNumberField& f = kFields[k];
    // A note field counts as blank when its first character is blank.
    if (IsBlank(ColumnChar(line, f.column))) continue;
    int32_t v = 0;
    if (f.bound == 0) {
      const char text[kNoteTextLength] = {ColumnChar(line, f.column), ColumnChar(line, f.column + 1),
                                          ColumnChar(line, f.column + 2)};
      // A failed field ends the whole parse: the entries before it keep their values, and it and
      // all later ones stay absent.
      if (!ParseNoteText(std::string_view(text, kNoteTextLength), v)) return;
      // A note parsed as 0 is stored as 256, so note entries never collide with digit values
      // 0..31.
      v += kNoteNumberBase;
    } else {
      const char c = ColumnChar(line, f.column);
      if (!ParseDigits(std::string_view(&c, 1), f.bound, v, false)) return;
    }
    nums[k] = v;
  }
}

void ApplyPatternLineNumbers(TPattern& pattern, int32_t row, int32_t startColumn,
                             int32_t lastColumn, int32_t noteTable,
                             const TPatternLineAsNums& nums, int32_t first, int32_t last,
                             bool merge) {
  // A row out of range, or an all-absent range, changes nothing.
  if (row < 0 || row >= kMaxPatternRows) return;
  if (first < 0 && !LineNumbersRange(nums, first, last)) return;
  const TPatternRow& r = pattern.Rows[static_cast<size_t>(row)];
  TPasteRow paste{pattern, row, noteTable, merge, r.Envelope, r.Noise,
                  {r.Channel[0].Command, r.Channel[1].Command, r.Channel[2].Command}};
  // Envelope digits become a note only when the range starts at entry 0 and holds all four digits.
  const bool envelopeOnNote = first == 0 && last >= kEnvelopeDigits - 1;
  int32_t col = startColumn;
  // Entries and columns move together: each entry, present or absent, uses the column at col, and
  // then col moves on.
  for (int32_t k = first; k <= last && k < kLineNumbers; ++k) {
    const int32_t v = nums[static_cast<size_t>(k)];
    if (v < 0) {
      // absent: the column is passed over
    } else if (IsNoteColumn(col)) {
      // Values of 254 and up are release, no note or a note; with merge, no note is not written.
      // Smaller values on a note column are dropped unless envelope digits convert.
      if (v >= kReleaseNumber) {
        if (!(merge && v == kNoNoteNumber)) paste.CellAt(col).Note = static_cast<int8_t>(v - kNoteNumberBase);
      } else if (k < kEnvelopeDigits && envelopeOnNote) {
        paste.NoteFromEnvelopeDigits(nums, paste.CellAt(col));
        // The loop's ++k then moves to entry 4, the noise, since all four digits made one note.
        k = kEnvelopeDigits - 1;
      }
    } else if (col >= 0 && col < kEnvelopeDigits && v > kReleaseNumber) {
      if (!(merge && v == kNoNoteNumber)) {
        int32_t channel = 0;
        if (v == kNoNoteNumber) paste.period = 0;
        else NoteToEnvelopePeriod(pattern, row, v - kNoteNumberBase + kExtendedNoteShift, noteTable, channel, paste.period);
      }
      // The note fills the whole envelope field: the step below moves to column 4, a separator,
      // and on to 5.
      col = kEnvelopeDigits - 1;
    } else if (col >= 0 && col <= kLastColumn) {
      // Digit drops values above the column's bound, so note values landing on digit columns are
      // lost.
      paste.Digit(col, v);
    }
    // Column 48 is the line's last; no column follows it.
    if (col >= kLastColumn) break;
    ++col;
    if (IsSeparatorColumn(col)) ++col;
    else if (IsNoteColumn(col - 1)) col += kNoteTextLength;  // past the note text
    if (col > lastColumn) break;
  }
  // Written back even when the loop stopped early.
  paste.WriteBack();
}
