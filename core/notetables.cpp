// Note tables and the note/envelope-period conversions.
#include "core/notetables.h"

#include <cmath>

// Values exactly as the tracker has always played them (note table 1 holds
// 1021 where the octave above suggests 1008; stored modules rely on it).
const std::array<PT3ToneTable, kNoteTableCount> kToneTables = {
    // note table 0
    PT3ToneTable{
        3106, 2931, 2767, 2611, 2465, 2327, 2196, 2073, 1956, 1847, 1743, 1645,
        1553, 1466, 1383, 1306, 1232, 1163, 1098, 1036, 978, 923, 871, 823,
        776, 733, 692, 653, 616, 582, 549, 518, 489, 462, 436, 411,
        388, 366, 346, 326, 308, 291, 274, 259, 245, 231, 218, 206,
        194, 183, 173, 163, 154, 145, 137, 130, 122, 115, 109, 103,
        97, 92, 86, 82, 77, 73, 69, 65, 61, 58, 54, 51,
        49, 46, 43, 41, 39, 36, 34, 32, 31, 29, 27, 26,
        24, 23, 22, 20, 19, 18, 17, 16, 15, 14, 13, 12,
    },
    // note table 1
    PT3ToneTable{
        3832, 3600, 3424, 3200, 3032, 2856, 2696, 2544, 2400, 2272, 2136, 2016,
        1916, 1800, 1712, 1600, 1516, 1428, 1348, 1272, 1200, 1136, 1068, 1021,
        958, 900, 856, 800, 758, 714, 674, 636, 600, 568, 534, 504,
        479, 450, 428, 400, 379, 357, 337, 318, 300, 284, 266, 252,
        239, 225, 214, 200, 189, 178, 168, 159, 150, 142, 133, 126,
        119, 112, 107, 100, 94, 89, 84, 79, 75, 71, 66, 63,
        59, 56, 53, 50, 47, 44, 42, 39, 37, 35, 33, 31,
        29, 28, 26, 25, 23, 22, 21, 19, 18, 17, 16, 15,
    },
    // note table 2
    PT3ToneTable{
        3344, 3157, 2980, 2812, 2655, 2506, 2365, 2232, 2107, 1989, 1877, 1772,
        1672, 1578, 1490, 1406, 1327, 1253, 1182, 1116, 1053, 994, 939, 886,
        836, 789, 745, 703, 664, 626, 591, 558, 527, 497, 469, 443,
        418, 395, 372, 352, 332, 313, 296, 279, 263, 249, 235, 221,
        209, 197, 186, 176, 166, 157, 148, 140, 132, 124, 117, 111,
        105, 99, 93, 88, 83, 78, 74, 70, 66, 62, 59, 55,
        52, 49, 47, 44, 41, 39, 37, 35, 33, 31, 29, 28,
        26, 25, 23, 22, 21, 20, 18, 17, 16, 15, 14, 13,
    },
    // note table 3
    PT3ToneTable{
        3290, 3106, 2931, 2767, 2611, 2465, 2327, 2196, 2073, 1956, 1847, 1743,
        1645, 1553, 1466, 1383, 1306, 1232, 1163, 1098, 1036, 978, 923, 871,
        823, 776, 733, 692, 653, 616, 582, 549, 518, 489, 462, 436,
        411, 388, 366, 346, 326, 308, 291, 274, 259, 245, 231, 218,
        206, 194, 183, 173, 163, 154, 145, 137, 130, 122, 115, 109,
        103, 97, 92, 86, 82, 77, 73, 69, 65, 61, 58, 54,
        51, 49, 46, 43, 41, 39, 36, 34, 32, 31, 29, 27,
        26, 24, 23, 22, 20, 19, 18, 17, 16, 15, 14, 13,
    },
};

namespace {

// Extended note x is note x - 12, so 12 also turns an extended note back into a note.
constexpr int kOctave = 12;
constexpr uint8_t kShapeNoChange = 0;
constexpr uint8_t kShapeOff = 15;
constexpr int kSawDivider = 16;
constexpr int kTriangleDivider = 32;

// Only these four shapes give a pitched envelope; the triangle uses divider 32 where the saw uses
// 16.
bool IsSawShape(uint8_t shape) { return shape == 8 || shape == 12; }
bool IsTriangleShape(uint8_t shape) { return shape == 10 || shape == 14; }

// Integer part of x + 0.5: halves round up, as the tracker always did.
int32_t RoundHalfUp(long double x) { return static_cast<int32_t>(std::trunc(x + 0.5L)); }

// Envelope period of extended note x (divider 16 above the lowest octave).
int32_t ExtendedNotePeriod(const PT3ToneTable& table, int x) {
  // Example, table 0: x = 12 reads T[0] = 3106, 3106 / 16 = 194.125, giving 194; x = 0 reads 3106
  // / 8 = 388.25, giving 388.
  if (x >= kOctave) return RoundHalfUp(static_cast<long double>(table[x - kOctave]) / 16);
  return RoundHalfUp(static_cast<long double>(table[x]) / 8);
}

void StoreNote(TEnvelopeNoteRow& row, int32_t from, int32_t to, int note) {
  // Periods of 256 and above are skipped, and a range with from > to stores nothing.
  for (int32_t k = from; k <= to && k < kEnvelopeLookupPeriods; ++k) row[k] = static_cast<int8_t>(note);
}

// Null for rows outside 0..255; the pattern's Length is not checked.
const TPatternRow* RowAt(const TPattern& pattern, int32_t row) {
  return row >= 0 && row < kMaxPatternRows ? &pattern.Rows[row] : nullptr;
}

}  // namespace

void BuildEnvelopeNoteTable(const PT3ToneTable& table, TEnvelopeNoteRow& row) {
  const long double quarterTone = std::pow(2.0L, 1.0L / 24.0L);
  // Walks from the highest extended note down, so a later (lower) note overwrites any period the
  // pair above also claimed.
  for (int n = kExtendedNoteCount - 1; n >= 1; --n) {
    const int32_t a = ExtendedNotePeriod(table, n - 1);
    const int32_t b = ExtendedNotePeriod(table, n);
    const long double lower = static_cast<long double>(a);
    // h is how far the lower note's period a falls in a quarter tone. Example, table 0, n = 13: a
    // = 194, b = 183, 194 / 2^(1/24) is about 188.48, so h = 5.
    const int32_t h = static_cast<int32_t>(std::trunc(lower - lower / quarterTone));
    StoreNote(row, b, b + h, n);
    // With h = 0 the range for n - 1 starts above b, so b keeps note n; otherwise both ranges
    // share b + h, and the second store gives it to n - 1. In the example, 183..187 get 13 and
    // 188..194 get 12.
    int32_t s = h == 0 ? b + 1 : b + h;
    if (s > a) s = a;
    StoreNote(row, s, a, n - 1);
  }
  // Period 0 names no note, whatever the loop stored there.
  row[0] = kNoEnvelopeNote;
}

void BuildEnvelopeNoteTables(TEnvelopeNoteLookup& lookup) {
  // Entries that no note pair reaches keep -1.
  for (auto& row : lookup) row.fill(kNoEnvelopeNote);
  for (int t = 0; t < kNoteTableCount; ++t) BuildEnvelopeNoteTable(kToneTables[t], lookup[t]);
}

const TEnvelopeNoteLookup& EnvelopeNoteLookup() {
  // A function-local static, so the build runs once even when first calls come from several
  // threads.
  static const TEnvelopeNoteLookup lookup = [] {
    TEnvelopeNoteLookup built;
    BuildEnvelopeNoteTables(built);
    return built;
  }();
  return lookup;
}

bool NoteToEnvelopePeriod(const TPattern& pattern, int32_t row, int32_t note,
                          int32_t noteTable, int32_t& channel, uint16_t& period) {
  // Release leaves both `channel` and `period` untouched.
  if (note == kReleaseNote) return false;
  if (note < 0) {
    // `channel` is not written on this path.
    period = 0;
    return true;
  }
  int divider = kSawDivider;
  const TPatternRow* cells = RowAt(pattern, row);
  // The first saw or triangle shape from C down to A wins, and other shapes are passed over. With
  // none, or a null row, the loop ends at channel -1 with divider 16.
  for (channel = 2; channel >= 0; --channel) {
    const uint8_t shape = cells ? cells->Channel[channel].Envelope : kShapeNoChange;
    if (IsSawShape(shape)) break;
    if (IsTriangleShape(shape)) {
      divider = kTriangleDivider;
      break;
    }
  }
  const long double d = divider;
  // Example, table 2, saw: note 24 uses NotePeriod(2, 12) = 1672, and 1672 / 16 = 104.5 gives 105.
  // With a triangle, note 5 uses 2 * 2506 / 32 = 156.625, giving 157.
  if (note >= kOctave) {
    period = static_cast<uint16_t>(RoundHalfUp(NotePeriod(noteTable, note - kOctave) / d));
  } else {
    period = static_cast<uint16_t>(RoundHalfUp(2 * NotePeriod(noteTable, note) / d));
  }
  return true;
}

int32_t RowEnvelopeNote(const TPattern& pattern, int32_t row, int32_t noteTable) {
  const TPatternRow* cells = RowAt(pattern, row);
  // A negative table, a row outside 0..255 or a row envelope of 256 or more answers -1.
  if (noteTable < 0 || !cells || cells->Envelope >= kEnvelopeLookupPeriods) return kNoEnvelopeNote;
  const int32_t found = EnvelopeNoteLookup()[NoteTableIndex(noteTable)][cells->Envelope];
  // Unlike NoteToEnvelopePeriod, the first shape that is neither 0 nor 15 decides, even when it is
  // not a pitched shape. A triangle gives an octave lower, so a lookup of -1 answers -13.
  for (int channel = 2; channel >= 0; --channel) {
    const uint8_t shape = cells->Channel[channel].Envelope;
    if (shape == kShapeNoChange || shape == kShapeOff) continue;
    if (IsSawShape(shape)) return found;
    if (IsTriangleShape(shape)) return found - kOctave;
    return kNoEnvelopeNote;
  }
  return kNoEnvelopeNote;
}

int32_t EnvelopePeriodToNote(int32_t period, int32_t noteTable) {
  if (period < 0 || period >= kEnvelopeLookupPeriods) return kNoEnvelopeNote;
  // Extended notes 0..11 and -1 both answer -1. A negative table number reads table 3 here.
  // Example: table 0, period 188 looks up 12 and answers note 0.
  const int32_t note = EnvelopeNoteLookup()[NoteTableIndex(noteTable)][period] - kOctave;
  return note < 0 ? kNoEnvelopeNote : note;
}
