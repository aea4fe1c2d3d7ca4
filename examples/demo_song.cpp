/*
 * Builds the demo module in memory. MakeInstruments fills six samples and two ornaments first.
 * BuildDemoSong then makes four patterns of 64 rows, and WriteBar fills each one bar by bar from
 * the chord table and the melody strings. Patterns 0..3 are listed as positions 0..3, with the
 * loop back to position 0. In each bar the melody goes on channel 0, a chord with a major or minor
 * ornament goes on channel 1 every four rows, and kick, snare and bass go on channel 2; from bar
 * 12 the bass rows use the envelope sample and also set the row's envelope period.
 */
#include "examples/demo_song.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int kRowsPerBar = 16;
constexpr int kBarsPerPattern = 4;
// kBars must be a multiple of kBarsPerPattern, because BuildDemoSong makes kBars / kBarsPerPattern
// patterns: 16 / 4 gives 4 patterns of 16 * 4 = 64 rows.
constexpr int kBars = 16;
// Stored as the module's InitialDelay.
constexpr uint8_t kSpeed = 3;  // frames per row

// These numbers are the slots the instruments are created in and also the values written into the
// cells' Sample and Ornament fields, so both uses must agree.
enum DemoSample : uint8_t { kLead = 1, kPad = 2, kBass = 3, kKick = 4, kSnare = 5, kBuzz = 6 };
enum DemoOrnament : uint8_t { kMajor = 1, kMinor = 2 };
// Indices into TPatternRow::Channel.
enum DemoChannel { kLeadChannel = 0, kChordChannel = 1, kRhythmChannel = 2 };
constexpr uint8_t kEnvelopeTriangle = 10;

// "A4", "C#5": note name and octave to a note number (C-1 is 0).
int8_t Note(const std::string& name) {
  static const std::array<const char*, 7> letters = {"C", "D", "E", "F", "G", "A", "B"};
  static const std::array<int, 7> semitones = {0, 2, 4, 5, 7, 9, 11};
  int semitone = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    // There is no break, and the seven letters are distinct, so at most one matches; a letter
    // outside A..G leaves semitone 0 and reads as C.
    if (name[0] == letters[i][0]) semitone = semitones[i];
  }
  size_t at = 1;
  // The name needs at least two characters: after the letter comes either '#' or the octave digit.
  if (name[at] == '#') {
    ++semitone;
    ++at;
  }
  // Only one digit is read. For "C#5": C gives 0, '#' makes it 1, at becomes 2, octave 5 gives (5
  // - 1) * 12 + 1 = 49; "A4" gives 3 * 12 + 9 = 45.
  const int octave = name[at] - '0';
  return static_cast<int8_t>((octave - 1) * 12 + semitone);
}

struct TChord {
  const char* Root;   // chord root, octave 3 or 4
  const char* Bass;   // bass note, octave 2 or 3
  bool Minor;
  uint16_t Buzz;      // envelope period that sounds with the bass note
};

const TChord kAm{"A3", "A2", true, 31}, kF{"F3", "F2", false, 40}, kC{"C4", "C3", false, 26},
    kG{"G3", "G2", false, 35}, kE{"E3", "E2", false, 42};

const std::array<TChord, kBars> kChordsByBar = {kAm, kF, kC, kG, kAm, kF, kG, kE,
                                                 kAm, kF, kC, kG, kAm, kF, kG, kAm};

// One token per row: a note, or "." for nothing.
const std::array<const char*, kBars> kMelody = {
    "E5 . . . A4 . C5 . E5 . D5 . C5 . B4 .",
    "A4 . . . . . C5 . F5 . E5 . C5 . A4 .",
    "G4 . . . C5 . E5 . G5 . E5 . D5 . C5 .",
    "D5 . . . . . B4 . G4 . A4 . B4 . D5 .",
    "E5 . . . A5 . G5 . E5 . . . C5 . D5 .",
    "C5 . . . A4 . . . F4 . A4 . C5 . F5 .",
    "E5 . D5 . B4 . G4 . D5 . . . B4 . . .",
    "G#4 . . . B4 . . . E5 . . . D5 . B4 .",
    "E5 . . . A4 . C5 . E5 . D5 . C5 . B4 .",
    "A4 . . . . . C5 . F5 . E5 . C5 . A4 .",
    "G4 . . . C5 . E5 . G5 . E5 . D5 . C5 .",
    "D5 . . . . . B4 . G4 . A4 . B4 . D5 .",
    "A5 . G5 . E5 . C5 . E5 . G5 . A5 . . .",
    "F5 . E5 . C5 . A4 . C5 . . . F5 . E5 .",
    "D5 . . . B4 . D5 . G5 . F5 . D5 . B4 .",
    "A4 . . . . . . . . . . . . . . .",
};

// Splits on spaces. A run of spaces yields no empty token, because an empty word is never pushed,
// and the terminating zero flushes the last word: "G#4 . B4" gives {"G#4", ".", "B4"}.
std::vector<std::string> Tokens(const char* line) {
  std::vector<std::string> out;
  std::string word;
  for (const char* p = line;; ++p) {
    if (*p == ' ' || *p == 0) {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*p == 0) break;
    } else {
      word += *p;
    }
  }
  return out;
}

// One tick as written in MakeInstruments; MakeSample copies each field into the matching
// TSampleTick field.
struct TStep {
  uint8_t Volume;
  bool Tone, Noise;
  int16_t Shift;
  bool Envelope;
};

// Creates the sample in slot `index` with NewSample, then gives it one tick per entry of `steps`,
// in order. Length is the step count and Loop is stored as given.
void MakeSample(TModule& m, uint8_t index, uint8_t loop, std::initializer_list<TStep> steps) {
  NewSample(index, m);
  TSample& s = *m.Sample(index);
  s.Length = static_cast<uint8_t>(steps.size());
  s.Loop = loop;
  int i = 0;
  for (const TStep& step : steps) {
    TSampleTick& t = s.Ticks[static_cast<size_t>(i++)];
    t.Volume = step.Volume;
    t.ToneOn = step.Tone;
    t.NoiseOn = step.Noise;
    t.ToneShift = step.Shift;
    t.EnvelopeOn = step.Envelope;
  }
}

// Replaces whatever ornament slot `index` held with a new one whose steps are `steps`, with Loop
// 0.
void MakeOrnament(TModule& m, uint8_t index, std::initializer_list<int8_t> steps) {
  m.OrnamentSlot(index) = std::make_unique<TOrnament>();
  TOrnament& o = *m.Ornament(index);
  o.Length = static_cast<int32_t>(steps.size());
  o.Loop = 0;
  int i = 0;
  for (int8_t s : steps) o.Steps[static_cast<size_t>(i++)] = s;
}

void MakeInstruments(TModule& m) {
  // A lead that settles to a gentle vibrato.
  MakeSample(m, kLead, 4, {{15, true, false, 0, false}, {14, true, false, 0, false},
                           {13, true, false, 0, false}, {12, true, false, 0, false},
                           {12, true, false, 1, false}, {12, true, false, 0, false},
                           {12, true, false, -1, false}, {12, true, false, 0, false}});
  // Pad and bass both loop at tick 2, the last of their three ticks.
  MakeSample(m, kPad, 2, {{11, true, false, 0, false}, {10, true, false, 0, false},
                          {9, true, false, 0, false}});
  MakeSample(m, kBass, 2, {{15, true, false, 0, false}, {14, true, false, 0, false},
                           {13, true, false, 0, false}});
  // The kick's pitch drops as its period grows; the snare is noise.
  MakeSample(m, kKick, 5, {{15, true, true, 0, false}, {14, true, false, 40, false},
                           {12, true, false, 90, false}, {9, true, false, 160, false},
                           {5, true, false, 250, false}, {0, false, false, 0, false}});
  // The kick and the snare each have six ticks; loop 5 points at their last tick, which has volume
  // 0 and tone and noise off.
  MakeSample(m, kSnare, 5, {{15, false, true, 0, false}, {12, false, true, 0, false},
                            {9, false, true, 0, false}, {6, false, true, 0, false},
                            {3, false, true, 0, false}, {0, false, false, 0, false}});
  // A single tick with the envelope on, used for the buzz bass in bars 12..15.
  MakeSample(m, kBuzz, 0, {{15, true, false, 0, true}});
  // Steps 0, 4, 7 and 0, 3, 7 are the offsets of a major and a minor triad.
  MakeOrnament(m, kMajor, {0, 4, 7});
  MakeOrnament(m, kMinor, {0, 3, 7});
}

// Fills only these five fields of a fresh TChannelLine; ornament and envelope default to 0.
TChannelLine Cell(int8_t note, uint8_t sample, uint8_t volume, uint8_t ornament = 0, uint8_t envelope = 0) {
  TChannelLine l;
  l.Note = note;
  l.Sample = sample;
  l.Volume = static_cast<int8_t>(volume);
  l.Ornament = ornament;
  l.Envelope = envelope;
  return l;
}

// Writes bar `bar` into rows firstRow..firstRow + 15 of `p`. Only the cells set here change; every
// other cell keeps what the pattern already held.
void WriteBar(TPattern& p, int bar, int firstRow) {
  const TChord& chord = kChordsByBar[static_cast<size_t>(bar)];
  const std::vector<std::string> melody = Tokens(kMelody[static_cast<size_t>(bar)]);
  // Bars 12..15, which all fall in the last pattern.
  const bool buzz = bar >= 12;
  for (int r = 0; r < kRowsPerBar; ++r) {
    TPatternRow& row = p.Rows[static_cast<size_t>(firstRow + r)];
    // A "." token, or a row beyond the melody's tokens, leaves the lead cell as it was.
    if (r < static_cast<int>(melody.size()) && melody[static_cast<size_t>(r)] != ".") {
      row.Channel[kLeadChannel] = Cell(Note(melody[static_cast<size_t>(r)]), kLead, 13);
    }
    // Rows 0, 4, 8 and 12 of the bar repeat the chord.
    if (r % 4 == 0) {
      // Envelope 15 switches the envelope off and sets the ornament.
      row.Channel[kChordChannel] = Cell(Note(chord.Root), kPad, 8, chord.Minor ? kMinor : kMajor, 15);
    }
    // Position within half a bar. Rows 0 and 8 take the kick, rows 4 and 12 the snare, and rows 2,
    // 6, 10 and 14 the bass; for example, row 10 has beat 2 and gets a bass note.
    const int beat = r % 8;
    if (beat == 0) {
      row.Channel[kRhythmChannel] = Cell(Note(chord.Bass), kKick, 15);
    } else if (beat == 4) {
      row.Channel[kRhythmChannel] = Cell(Note(chord.Bass), kSnare, 12);
    } else if (beat == 2 || beat == 6) {
      if (buzz) {
        row.Channel[kRhythmChannel] = Cell(Note(chord.Bass), kBuzz, 15, 0, kEnvelopeTriangle);
        // The row's envelope period comes from the chord: in bar 12 (Am) it is 31.
        row.Envelope = chord.Buzz;
      } else {
        row.Channel[kRhythmChannel] = Cell(Note(chord.Bass), kBass, 14);
      }
    }
  }
}

}  // namespace

// Each pattern i is placed at position i, so the song plays patterns 0..3 in order and then
// returns to position 0.
ModulePtr BuildDemoSong() {
  ModulePtr m = NewModule();
  m->Title = "Demo tune in A minor";
  m->Author = "aytracker examples";
  m->InitialDelay = kSpeed;
  MakeInstruments(*m);
  const int patterns = kBars / kBarsPerPattern;
  for (int i = 0; i < patterns; ++i) {
    EnsurePattern(i, *m);
    TPattern& p = *m->Pattern(i);
    p.Length = kRowsPerBar * kBarsPerPattern;
    // Bar i * 4 + b starts at row b * 16. For example, i = 2 and b = 1 writes bar 9 into rows
    // 16..31 of pattern 2.
    for (int b = 0; b < kBarsPerPattern; ++b) WriteBar(p, i * kBarsPerPattern + b, b * kRowsPerBar);
    m->Positions.Value[static_cast<size_t>(i)] = i;
  }
  m->Positions.Length = patterns;
  m->Positions.Loop = 0;
  return m;
}
