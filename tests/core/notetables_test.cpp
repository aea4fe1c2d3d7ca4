/*
 * Checks the four note period tables against their printed octaves, the fallback of other table
 * numbers to table 3, and the envelope lookup from periods 1..255 to notes. EnvelopePeriodToNote
 * and RowEnvelopeNote both read that lookup, and RowEnvelopeNote takes the shape from channel C,
 * then B, then A on the row. NoteToEnvelopePeriod goes the other way, dividing a note's period by
 * a divider set by the shape in force.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/notetables.h"

namespace {

// The tables as printed for musicians: one line per octave, C- to B-.
const char* const kOctaveLines[4][8] = {
    {  // note table 0
        "3106 2931 2767 2611 2465 2327 2196 2073 1956 1847 1743 1645",
        "1553 1466 1383 1306 1232 1163 1098 1036 978 923 871 823",
        "776 733 692 653 616 582 549 518 489 462 436 411",
        "388 366 346 326 308 291 274 259 245 231 218 206",
        "194 183 173 163 154 145 137 130 122 115 109 103",
        "97 92 86 82 77 73 69 65 61 58 54 51",
        "49 46 43 41 39 36 34 32 31 29 27 26",
        "24 23 22 20 19 18 17 16 15 14 13 12",
    },
    {  // note table 1
        "3832 3600 3424 3200 3032 2856 2696 2544 2400 2272 2136 2016",
        "1916 1800 1712 1600 1516 1428 1348 1272 1200 1136 1068 1021",
        "958 900 856 800 758 714 674 636 600 568 534 504",
        "479 450 428 400 379 357 337 318 300 284 266 252",
        "239 225 214 200 189 178 168 159 150 142 133 126",
        "119 112 107 100 94 89 84 79 75 71 66 63",
        "59 56 53 50 47 44 42 39 37 35 33 31",
        "29 28 26 25 23 22 21 19 18 17 16 15",
    },
    {  // note table 2
        "3344 3157 2980 2812 2655 2506 2365 2232 2107 1989 1877 1772",
        "1672 1578 1490 1406 1327 1253 1182 1116 1053 994 939 886",
        "836 789 745 703 664 626 591 558 527 497 469 443",
        "418 395 372 352 332 313 296 279 263 249 235 221",
        "209 197 186 176 166 157 148 140 132 124 117 111",
        "105 99 93 88 83 78 74 70 66 62 59 55",
        "52 49 47 44 41 39 37 35 33 31 29 28",
        "26 25 23 22 21 20 18 17 16 15 14 13",
    },
    {  // note table 3
        "3290 3106 2931 2767 2611 2465 2327 2196 2073 1956 1847 1743",
        "1645 1553 1466 1383 1306 1232 1163 1098 1036 978 923 871",
        "823 776 733 692 653 616 582 549 518 489 462 436",
        "411 388 366 346 326 308 291 274 259 245 231 218",
        "206 194 183 173 163 154 145 137 130 122 115 109",
        "103 97 92 86 82 77 73 69 65 61 58 54",
        "51 49 46 43 41 39 36 34 32 31 29 27",
        "26 24 23 22 20 19 18 17 16 15 14 13",
    },
};

// Reads whitespace-separated integers until extraction fails, so a damaged line comes back short
// and fails the size check below.
std::vector<int> ParseLine(const char* line) {
  std::istringstream in(line);
  std::vector<int> values;
  for (int v; in >> v;) values.push_back(v);
  return values;
}

// Only row 5 is set, with its envelope period and the shapes of channels A, B and C; every other
// row keeps its default.
TPattern RowWithShapes(uint16_t period, uint8_t a, uint8_t b, uint8_t c) {
  TPattern pattern;
  pattern.Rows[5].Envelope = period;
  pattern.Rows[5].Channel[0].Envelope = a;
  pattern.Rows[5].Channel[1].Envelope = b;
  pattern.Rows[5].Channel[2].Envelope = c;
  return pattern;
}

}  // namespace

TEST(NoteTables, EveryPeriodAsPrinted) {
  for (int table = 0; table < 4; ++table) {
    for (int octave = 0; octave < 8; ++octave) {
      const std::vector<int> expected = ParseLine(kOctaveLines[table][octave]);
      ASSERT_EQ(expected.size(), 12u);
      for (int semitone = 0; semitone < 12; ++semitone) {
        // Notes run from 0 to 95, twelve per octave, so octave 1, semitone 11 is note 23.
        const int note = octave * 12 + semitone;
        EXPECT_EQ(NotePeriod(table, note), expected[semitone]) << "table " << table << " note " << note;
        EXPECT_EQ(kToneTables[table][note], expected[semitone]);
      }
    }
  }
}

TEST(NoteTables, TableOneKeepsItsOddB) {
  // 1021 is kept even though half of 2016 would be 1008.
  EXPECT_EQ(NotePeriod(1, 23), 1021);
  EXPECT_EQ(NotePeriod(1, 11), 2016);
}

TEST(NoteTables, OtherTableNumbersSelectTableThree) {
  // 3, 4, 1000 and negative numbers all read table 3, whose note 0 is 3290 and note 95 is 13.
  for (int table : {3, 4, 7, 1000, -1, -100}) {
    EXPECT_EQ(NotePeriod(table, 0), 3290) << table;
    EXPECT_EQ(NotePeriod(table, 95), 13) << table;
  }
  EXPECT_EQ(NotePeriod(0, 0), 3106);
}

TEST(EnvelopeLookup, SamplesOfEachTable) {
  struct Range { int table, from, to, note; };
  // Each entry gives an inclusive period range and the note that every period in it maps to; in
  // table 0, periods 47 to 49 all give note 36.
  const Range cases[] = {
      {0, 1, 1, 97},   {0, 2, 2, 88},    {0, 12, 12, 60},   {0, 24, 24, 48},
      {0, 25, 26, 47}, {0, 47, 49, 36},  {0, 252, 255, 7},  {1, 1, 1, 100},
      {1, 247, 255, 11}, {2, 1, 1, 98},  {2, 242, 255, 9},  {3, 1, 1, 98},
      {3, 252, 255, 8},
  };
  const TEnvelopeNoteLookup& lookup = EnvelopeNoteLookup();
  for (const Range& r : cases) {
    for (int p = r.from; p <= r.to; ++p) EXPECT_EQ(lookup[r.table][p], r.note) << r.table << " " << p;
  }
  // Period 0 maps to no note, which is stored as -1.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(lookup[t][0], -1);
}

TEST(EnvelopeLookup, RebuildGivesTheSameTable) {
  TEnvelopeNoteLookup fresh;
  // Filling with 42 first shows that the build writes every entry, index 0 included.
  for (auto& row : fresh) row.fill(42);
  BuildEnvelopeNoteTables(fresh);
  EXPECT_EQ(fresh, EnvelopeNoteLookup());
}

TEST(EnvelopeLookup, EveryPeriodUpToTheLowestNoteHasANote) {
  // Table 0: the lowest extended note has period Trunc(3106 / 8 + 0.5) = 388,
  // beyond the lookup; every entry 1..255 holds a note.
  for (int p = 1; p < 256; ++p) EXPECT_GE(EnvelopeNoteLookup()[0][p], 0) << p;
}

TEST(EnvelopePeriodToNote, Examples) {
  // The result is the lookup entry less 12: table 0 period 12 holds 60, which gives 48. Period 255
  // holds 7, and since 7 - 12 is below zero the result comes back -1.
  EXPECT_EQ(EnvelopePeriodToNote(12, 0), 48);
  EXPECT_EQ(EnvelopePeriodToNote(24, 0), 36);
  EXPECT_EQ(EnvelopePeriodToNote(255, 0), -1);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(EnvelopePeriodToNote(0, t), -1);
    EXPECT_EQ(EnvelopePeriodToNote(256, t), -1);
    EXPECT_EQ(EnvelopePeriodToNote(70000, t), -1);
  }
}

TEST(EnvelopePeriodToNote, TableOutsideRangeReadsTableThree) {
  for (int p : {1, 100, 200}) {
    const int expected = EnvelopePeriodToNote(p, 3);
    EXPECT_EQ(EnvelopePeriodToNote(p, 4), expected);
    EXPECT_EQ(EnvelopePeriodToNote(p, -1), expected);
    EXPECT_EQ(EnvelopePeriodToNote(p, 1 << 30), expected);
  }
  // Table 99 reads table 3, where period 1 holds 98, so the result is 86.
  EXPECT_EQ(EnvelopePeriodToNote(1, 99), 98 - 12);
  EXPECT_EQ(EnvelopePeriodToNote(-5, 0), -1);
}

TEST(RowEnvelopeNote, ShapeFromChannelCDownToA) {
  // Channel C envelope off, channel B triangle: the lookup value minus 12.
  EXPECT_EQ(RowEnvelopeNote(RowWithShapes(12, 0, 10, 15), 5, 0), 60 - 12);
  // Saw-tooth: the lookup value itself.
  EXPECT_EQ(RowEnvelopeNote(RowWithShapes(24, 12, 0, 0), 5, 0), 48);
  // A shape that is neither decides at once.
  EXPECT_EQ(RowEnvelopeNote(RowWithShapes(24, 8, 0, 9), 5, 0), -1);
  // No shape on the row, period 0 under a triangle, period beyond 255.
  EXPECT_EQ(RowEnvelopeNote(RowWithShapes(24, 0, 0, 0), 5, 0), -1);
  // Under a triangle, the -1 of period 0 is still lowered by 12, which gives -13.
  EXPECT_EQ(RowEnvelopeNote(RowWithShapes(0, 14, 0, 0), 5, 0), -13);
  // Period 256 lies past the 256-entry lookup, so there is no note.
  EXPECT_EQ(RowEnvelopeNote(RowWithShapes(256, 8, 0, 0), 5, 0), -1);
  EXPECT_EQ(RowEnvelopeNote(RowWithShapes(24, 8, 0, 0), 5, -1), -1);
}

TEST(RowEnvelopeNote, TableOutsideRangeReadsTableThree) {
  const TPattern p = RowWithShapes(1, 8, 0, 0);
  // Shape 8 on channel A takes the lookup value unchanged: period 1 holds 98 in table 3 and 100 in
  // table 1.
  EXPECT_EQ(RowEnvelopeNote(p, 5, 3), 98);
  EXPECT_EQ(RowEnvelopeNote(p, 5, 4), 98);
  EXPECT_EQ(RowEnvelopeNote(p, 5, 255), 98);
  EXPECT_EQ(RowEnvelopeNote(p, 5, 1), 100);
}

TEST(NoteToEnvelopePeriod, Examples) {
  TPattern p = RowWithShapes(0, 0, 0, 0);
  int32_t channel = 7;
  uint16_t period = 99;
  // Note -2 is refused: the call returns false and neither output is written.
  EXPECT_FALSE(NoteToEnvelopePeriod(p, 5, -2, 0, channel, period));
  EXPECT_EQ(period, 99);
  EXPECT_EQ(channel, 7);
  // Note -1 clears the period and succeeds.
  EXPECT_TRUE(NoteToEnvelopePeriod(p, 5, -1, 0, channel, period));
  EXPECT_EQ(period, 0);
  EXPECT_TRUE(NoteToEnvelopePeriod(p, 5, 48, 0, channel, period));
  // Row 5 has no shape, so channel comes back -1 and the divider is 16; note 48 reads the period
  // one octave lower, 388.
  EXPECT_EQ(channel, -1);
  EXPECT_EQ(period, 24);  // Trunc(388 / 16 + 0.5)
}

TEST(NoteToEnvelopePeriod, DividerFromTheShapeInForce) {
  int32_t channel = 0;
  uint16_t period = 0;
  // Triangle on channel B: divider 32; 3106 / 32 = 97.06.
  EXPECT_TRUE(NoteToEnvelopePeriod(RowWithShapes(0, 8, 14, 0), 5, 12, 0, channel, period));
  EXPECT_EQ(channel, 1);
  // Note 12 reads the period of note 0, and 97.06 + 0.5 truncates to 97.
  EXPECT_EQ(period, 97);
  // Saw-tooth on channel C wins over A's triangle; below 12 the period doubles:
  // 2 * 2931 / 16 = 366.375.
  EXPECT_TRUE(NoteToEnvelopePeriod(RowWithShapes(0, 10, 0, 12), 5, 1, 0, channel, period));
  // Channel C is searched first, so it is reported even though A also holds a shape.
  EXPECT_EQ(channel, 2);
  EXPECT_EQ(period, 366);
  // Halves round up, not to even: 776 / 16 = 48.5 gives 49.
  EXPECT_TRUE(NoteToEnvelopePeriod(RowWithShapes(0, 0, 0, 0), 5, 36, 0, channel, period));
  EXPECT_EQ(period, 49);
}
