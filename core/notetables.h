// The four note tables (tone period of each note 0..95) and the
// conversions between notes and envelope periods that use them.
//
// When the envelope generator is used as a sound source its period relates
// to a note: an extended note x (0..107, x = note + 12, so 0..11 stand for the
// octave below note 0) has the envelope period Q(x) = T[x - 12] / 16 for
// x >= 12 and T[x] / 8 below, rounded half up. A lookup from envelope period
// (0..255) to the nearest extended note is built once per table on first use.
#pragma once
#include <array>
#include <cstdint>

#include "core/model.h"

constexpr int kNoteTableCount = 4;
constexpr int kEnvelopeLookupPeriods = 256;
constexpr int kExtendedNoteCount = kNoteCount + 12;  // extended notes 0..107
constexpr int8_t kNoEnvelopeNote = -1;

using PT3ToneTable = std::array<uint16_t, kNoteCount>;

// Table numbers 0, 1 and 2 select their table; any other number table 3.
inline int32_t NoteTableIndex(int32_t table) {
  return table >= 0 && table < kNoteTableCount - 1 ? table : kNoteTableCount - 1;
}
extern const std::array<PT3ToneTable, kNoteTableCount> kToneTables;

// One row per note table: period -> extended note, or -1 where none is near.
using TEnvelopeNoteRow = std::array<int8_t, kEnvelopeLookupPeriods>;
using TEnvelopeNoteLookup = std::array<TEnvelopeNoteRow, kNoteTableCount>;

// Tone period of `note` in note table 0, 1 or 2; any other table number
// selects table 3. A note outside 0..95 is clamped into the table.
inline uint16_t NotePeriod(int32_t table, int32_t note) {
  const int32_t n = note < 0 ? 0 : (note >= kNoteCount ? kNoteCount - 1 : note);
  return kToneTables[NoteTableIndex(table)][n];
}

// The lookup, built on the first call and read-only afterwards.
const TEnvelopeNoteLookup& EnvelopeNoteLookup();
// Sets every entry to -1, then fills tables 0, 1, 2 and 3 in that order.
void BuildEnvelopeNoteTables(TEnvelopeNoteLookup& lookup);
// Fills one row of the lookup from one note table.
void BuildEnvelopeNoteTable(const PT3ToneTable& table, TEnvelopeNoteRow& row);

// Envelope period of extended note `note` for the envelope shape in force
// on the row (saw-tooth 8/12: divider 16, triangle 10/14: 32, found from
// channel C down to A; `channel` gets the channel, -1 when none). Release
// (-2): false, nothing written; other negative notes: period 0.
bool NoteToEnvelopePeriod(const TPattern& pattern, int32_t row, int32_t note,
                          int32_t noteTable, int32_t& channel, uint16_t& period);
// Extended note of the row's envelope period under the shape in force,
// negative when no note fits.
int32_t RowEnvelopeNote(const TPattern& pattern, int32_t row, int32_t noteTable);
// Note 0..95 of an envelope period, or -1.
int32_t EnvelopePeriodToNote(int32_t period, int32_t noteTable);
