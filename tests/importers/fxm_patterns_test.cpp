// The FXM pattern builder: rows last until the next event (a note, an
// instrument change, a noise change), long ones are cut on the delay's
// grid, speed commands mark length changes, 64-row patterns, the loop
// position, the 85-pattern cap, pitches, repeat suppression.
#include <gtest/gtest.h>

#include <vector>

#include "importers/fxm_patterns.h"
#include "importers/import_module.h"
#include "devkit/fxm_image.h"

namespace {

using namespace fxmcode;

constexpr uint8_t kLongNote = 0;   // 256 ticks: longer than these songs

// Builds parameters with the FXM file container byte; the loop tick and the note shift default to
// 0, so most tests loop from the start with no transposing shift.
fxm::TBuildParameters Params(int32_t delay, int32_t playLength, int32_t loopTick = 0, int32_t noteShift = 0) {
  fxm::TBuildParameters p;
  p.Delay = delay;
  p.PlayLength = playLength;
  p.LoopTick = loopTick;
  p.NoteShift = noteShift;
  p.ContainerByte = kFXMFileContainerByte;
  return p;
}

// Each call starts from a new module with cleared slots, so the checks below see only what
// BuildFXMPatterns wrote; the default combination table is empty.
ModulePtr Build(const TFXMSong& song, const fxm::TBuildParameters& params,
                const fxm::TCombinationTable& table = fxm::TCombinationTable()) {
  ModulePtr m = NewModule();
  ClearModuleSlots(*m);
  fxm::BuildFXMPatterns(song.Image.Image, song.LoadAddress, table, params, *m);
  return m;
}

// Channel A runs `a` then jumps back to its start; B and C each hold one
// long note.
TFXMSong ChannelA(const TBytes& a) {
  TFXMSong song;
  const uint16_t start = song.AddLoop(a);
  const uint16_t hold = song.Add(Concat({Note(0x30, kLongNote), Note(0x30, kLongNote)}));
  song.Starts(start, hold, hold);
  return song;
}

// The rows of the song in play order, and each row's ticks (the last speed
// command, the delay before the first).
struct TRowView {
  std::vector<const TPatternRow*> Rows;
  std::vector<int> Ticks;
};

// Walks the order list position by position and flattens each pattern's rows. The running speed
// starts at the delay and follows only channel A's speed commands, since the builder writes its
// speed commands in channel A.
TRowView Rows(const TModule& m, int delay) {
  TRowView view;
  int speed = delay;
  for (int i = 0; i < m.Positions.Length; ++i) {
    // Every listed position is expected to name an existing pattern; the pointer is dereferenced
    // without a check.
    const TPattern& p = *m.Pattern(m.Positions.Value[static_cast<size_t>(i)]);
    for (int r = 0; r < p.Length; ++r) {
      const TPatternRow& row = p.Rows[static_cast<size_t>(r)];
      if (row.Channel[0].Command.Number == kCmdSpeed) speed = row.Channel[0].Command.Parameter;
      view.Rows.push_back(&row);
      view.Ticks.push_back(speed);
    }
  }
  return view;
}

// The speed command of each row, 0 where there is none.
std::vector<int> Speeds(const TRowView& view) {
  std::vector<int> speeds;
  for (const TPatternRow* row : view.Rows) {
    const TAdditionalCommand& c = row->Channel[0].Command;
    speeds.push_back(c.Number == kCmdSpeed ? c.Parameter : 0);
  }
  return speeds;
}

// Channel A's note of each row, including kNoNote for rows that only continue a note and
// kReleaseNote for rests.
std::vector<int> NotesA(const TRowView& view) {
  std::vector<int> notes;
  for (const TPatternRow* row : view.Rows) notes.push_back(row->Channel[0].Note);
  return notes;
}

// A 12-tick note on a delay of 6 is cut into two 6-tick rows, the second with no note; the 6-tick
// note follows, so 18 ticks give three rows in one pattern. Note code 0x0D comes out as note 12.
// Only the first row carries a speed, because it never changes.
TEST(FXMPatterns, A12TickNoteWithDelay6MakesTwoRowsOf6) {
  const TFXMSong song = LoopingSong(Concat({Note(0x0D, 12), Note(0x0E, 6)}));
  const ModulePtr m = Build(song, Params(6, 18));
  const TRowView view = Rows(*m, 6);
  EXPECT_EQ(view.Ticks, (std::vector<int>{6, 6, 6}));
  EXPECT_EQ(Speeds(view), (std::vector<int>{6, 0, 0}));
  EXPECT_EQ(NotesA(view), (std::vector<int>{12, kNoNote, 13}));
  EXPECT_EQ(m->Positions.Length, 1);
  EXPECT_EQ(m->Pattern(0)->Length, 3);
}

// 9 is not a multiple of 6, so the grid falls to 3 and the 9-tick note becomes three rows of 3;
// the play length of 9 leaves out the following note.
TEST(FXMPatterns, A9TickNoteWithDelay6MakesThreeRowsOf3) {
  const TFXMSong song = LoopingSong(Concat({Note(0x0D, 9), Note(0x0E, 6)}));
  const ModulePtr m = Build(song, Params(6, 9));
  const TRowView view = Rows(*m, 6);
  EXPECT_EQ(view.Ticks, (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(Speeds(view), (std::vector<int>{3, 0, 0}));
}

// Both notes are shorter than the delay, so each row is as long as its note and writes its own
// speed: 2, then 4.
TEST(FXMPatterns, AShortNoteMakesAShortRowAndTheNextRowSetsItsOwnSpeed) {
  const TFXMSong song = LoopingSong(Concat({Note(0x0D, 2), Note(0x0E, 4)}));
  const ModulePtr m = Build(song, Params(6, 6));
  const TRowView view = Rows(*m, 6);
  EXPECT_EQ(view.Ticks, (std::vector<int>{2, 4}));
  EXPECT_EQ(Speeds(view), (std::vector<int>{2, 4}));
}

// 420 ticks at 6 per row make 70 rows: a full pattern of 64 and one of 6. The speed is written
// again at row 64 even though it is unchanged, because each pattern starts with one.
TEST(FXMPatterns, RowsFill64RowPatternsEachStartingWithASpeed) {
  const TFXMSong song = LoopingSong(Note(0x0D, 6));
  const ModulePtr m = Build(song, Params(6, 6 * 70));
  ASSERT_EQ(m->Positions.Length, 2);
  EXPECT_EQ(m->Positions.Value[0], 0);
  EXPECT_EQ(m->Positions.Value[1], 1);
  EXPECT_EQ(m->Pattern(0)->Length, 64);
  EXPECT_EQ(m->Pattern(1)->Length, 6);
  const std::vector<int> speeds = Speeds(Rows(*m, 6));
  for (size_t r = 0; r < speeds.size(); ++r) EXPECT_EQ(speeds[r], r % 64 == 0 ? 6 : 0) << r;
  EXPECT_EQ(m->Positions.Loop, 0);
}

// Events fall at ticks 0 (A and B), 3 (C's note) and 6 (A's rest), and the song ends at 12, so the
// rows last 3, 3 and 6. The first row of every channel carries 15 in the fifth field; later rows
// leave it 0.
TEST(FXMPatterns, EachChannelWritesItsNotesAndFirstInstrument) {
  TFXMSong song;
  const uint16_t a = song.Add(Concat({Note(0x0D, 6), Rest(6)}));
  const uint16_t b = song.Add(Note(0x18, 12));
  const uint16_t c = song.Add(Concat({Rest(3), Note(0x24, 9)}));
  song.Starts(a, b, c);
  const ModulePtr m = Build(song, Params(6, 12));
  const TRowView view = Rows(*m, 6);
  ASSERT_EQ(view.Rows.size(), 3u);
  const TPatternRow& first = *view.Rows[0];
  EXPECT_EQ(first.Channel[0], (TChannelLine{12, 0, 0, 0, 15, {kCmdSpeed, 0, 3}}));
  EXPECT_EQ(first.Channel[1], (TChannelLine{23, 0, 0, 0, 15, {}}));
  EXPECT_EQ(first.Channel[2], (TChannelLine{kReleaseNote, 0, 0, 0, 15, {}}));
  // C's first row, before its note, is written as a release because its program opens with a rest.
  EXPECT_EQ(view.Rows[1]->Channel[2], (TChannelLine{35, 0, 0, 0, 0, {}}));   // at tick 3
  // A's rest starts the last row, which runs 6 ticks to the end, so the speed goes back to 6
  // there.
  EXPECT_EQ(view.Rows[2]->Channel[0], (TChannelLine{kReleaseNote, 0, 0, 0, 0, {kCmdSpeed, 0, 6}}));
  EXPECT_EQ(view.Ticks, (std::vector<int>{3, 3, 6}));
}

// Entry 1 is added for sample address 0x9100 and ornament address 0x9200 and mapped to sample 1
// and ornament 1; entry 0 stays the default.
TEST(FXMPatterns, InstrumentChangesWriteTheirSampleAndOrnament) {
  fxm::TCombinationTable table;
  table.Add({0x9100, 0x9200, 8});
  table.Entries()[1].Sample = 1;
  table.Entries()[1].Ornament = 1;
  const TFXMSong song = ChannelA(Concat({Note(0x0D, 6), SetSample(0x9100), SetOrnament(0x9200), Note(0x0D, 6),
                                         Note(0x0E, 6), SetSample(0x7777), Note(0x0F, 6), SetSample(0),
                                         SetOrnament(0), Note(0x10, 6)}));
  const ModulePtr m = Build(song, Params(6, 30), table);
  const TRowView view = Rows(*m, 6);
  ASSERT_EQ(view.Rows.size(), 5u);
  // The command is cleared so that speed commands do not enter the comparison of the cells.
  auto cellA = [&](size_t r) {
    TChannelLine cell = view.Rows[r]->Channel[0];
    cell.Command = {};
    return cell;
  };
  EXPECT_EQ(cellA(0), (TChannelLine{12, 0, 0, 0, 15, {}}));   // entry 0: sample 0, ornament 0 (envelope off)
  EXPECT_EQ(cellA(1), (TChannelLine{12, 1, 1, 0, 0, {}}));
  EXPECT_EQ(cellA(2), (TChannelLine{13, 0, 0, 0, 0, {}}));    // same instrument: nothing more
  EXPECT_EQ(cellA(3), (TChannelLine{14, 0, 0, 0, 0, {}}));    // not in the table: nothing
  EXPECT_EQ(cellA(4), (TChannelLine{15, 0, 0, 0, 15, {}}));   // back to entry 0
}

// Entry 1 maps sample address 0x9100 to sample 2, so the sample change in the middle of the run of
// x notes is visible in the row.
TEST(FXMPatterns, RepeatSuppressionWritesARunOfEqualNotesOnce) {
  fxm::TCombinationTable table;
  table.Add({0x9100, 0, 8});
  table.Entries()[1].Sample = 2;
  const uint8_t x = 0x0D;
  const uint8_t y = 0x11;
  const TFXMSong song = ChannelA(Concat({RepeatOn(), Note(x, 6), Note(x, 6), SetSample(0x9100), Note(x, 6),
                                         Note(x, 6), Note(y, 6), RepeatOff(), Note(y, 6), Note(0x20, kLongNote)}));
  const ModulePtr m = Build(song, Params(6, 48), table);
  const TRowView view = Rows(*m, 6);
  // Codes 0x0D, 0x11 and 0x20 come out as notes 12, 16 and 31. Inside the suppressed run the
  // repeated x and the second y are dropped, the sample change brings x back once, and after
  // RepeatOff the second y is written again.
  EXPECT_EQ(NotesA(view), (std::vector<int>{12, kNoNote, 12, kNoNote, 16, 16, 31, kNoNote, kNoNote}));
  EXPECT_EQ(view.Rows[2]->Channel[0].Sample, 2);   // the new sample forces the note
  // The empty run from tick 36 lasts to tick 256 (channels B and C): its
  // rows are 256 mod 6 = 4 ticks long.
  EXPECT_EQ(view.Ticks, (std::vector<int>{6, 6, 6, 6, 6, 6, 4, 4, 4}));
}

// With suppression on, the second 0x0D writes no note, yet the noise set to 5 still opens a row at
// tick 6; the added 0x1D gives (5 + 29) & 31 = 2 at tick 12.
TEST(FXMPatterns, ANoiseChangeAloneStartsARow) {
  const TFXMSong song = ChannelA(Concat({RepeatOn(), Note(0x0D, 6), SetNoise(5), Note(0x0D, 6), AddNoise(0x1D),
                                         Note(0x0D, 12)}));
  const ModulePtr m = Build(song, Params(12, 24));
  const TRowView view = Rows(*m, 12);
  ASSERT_EQ(view.Rows.size(), 3u);
  EXPECT_EQ(view.Ticks, (std::vector<int>{6, 6, 12}));
  EXPECT_EQ(view.Rows[0]->Noise, 0);
  EXPECT_EQ(view.Rows[1]->Noise, 5);
  EXPECT_EQ(view.Rows[1]->Channel[0].Note, kNoNote);
  EXPECT_EQ(view.Rows[2]->Noise, (5 + 0x1D) & 31);
}

// The loop tick of 60 is row 10 on the 6-tick grid, so pattern 0 ends after 10 rows and the
// remaining 60 rows start pattern 1, which opens with its own speed.
TEST(FXMPatterns, TheLoopTickStartsTheLoopPattern) {
  const TFXMSong song = LoopingSong(Note(0x0D, 6));
  // Row 10: pattern 0 is cut to 10 rows and pattern 1 loops.
  const ModulePtr mid = Build(song, Params(6, 6 * 70, 60));
  ASSERT_EQ(mid->Positions.Length, 2);
  EXPECT_EQ(mid->Positions.Loop, 1);
  EXPECT_EQ(mid->Pattern(0)->Length, 10);
  EXPECT_EQ(mid->Pattern(1)->Length, 60);
  EXPECT_EQ(mid->Pattern(1)->Rows[0].Channel[0].Command, (TAdditionalCommand{kCmdSpeed, 0, 6}));
  // Row 64 starts pattern 1 anyway: no cut.
  const ModulePtr edge = Build(song, Params(6, 6 * 70, 6 * 64));
  EXPECT_EQ(edge->Positions.Loop, 1);
  EXPECT_EQ(edge->Pattern(0)->Length, 64);
  EXPECT_EQ(edge->Pattern(1)->Length, 6);
}

// First case: the 6-tick note is split at tick 3, leaving one row before the loop. Second case: 9
// is not on the 6-tick grid, so the 12-tick note falls into rows of 3, three of them before the
// loop tick.
TEST(FXMPatterns, ALoopTickInsideARowCutsTheRowThere) {
  struct TCase { uint8_t duration; int32_t loopTick; int32_t length; std::vector<int> ticks; int rowsBefore; };
  const TCase cases[] = {
      {6, 3, 12, {3, 3, 6}, 1},             // the note's row ends at the loop tick
      {12, 9, 12, {3, 3, 3, 3}, 3},         // on the grid up to it, then on after it
  };
  for (const TCase& c : cases) {
    const TFXMSong song = LoopingSong(Note(0x0D, c.duration));
    const ModulePtr m = Build(song, Params(6, c.length, c.loopTick));
    EXPECT_EQ(Rows(*m, 6).Ticks, c.ticks) << c.loopTick;
    EXPECT_EQ(m->Positions.Length, 2) << c.loopTick;
    EXPECT_EQ(m->Positions.Loop, 1) << c.loopTick;
    EXPECT_EQ(m->Pattern(0)->Length, c.rowsBefore) << c.loopTick;
  }
}

// 1-tick notes on a delay of 1 give 5540 rows; only 85 full patterns (5440 rows) are kept and the
// rest is dropped.
TEST(FXMPatterns, ASongOfMoreThan85PatternsKeepsTheFirst85) {
  const TFXMSong song = LoopingSong(Note(0x0D, 1));
  const ModulePtr m = Build(song, Params(1, 85 * 64 + 100));
  ASSERT_EQ(m->Positions.Length, 85);
  for (int i = 0; i < 85; ++i) EXPECT_EQ(m->Positions.Value[static_cast<size_t>(i)], i);
  EXPECT_EQ(m->Pattern(84)->Length, 64);
  EXPECT_EQ(m->Positions.Loop, 0);
}

// Tick 84 * 64 + 10 is row 10 of pattern 84, so pattern 84 is cut to 10 rows; the loop would have
// to start an 86th pattern, which is not made, so the loop stays 0.
TEST(FXMPatterns, ALoopTickThatWouldNeedAn86thPatternSetsNoLoop) {
  const TFXMSong song = LoopingSong(Note(0x0D, 1));
  const ModulePtr m = Build(song, Params(1, 85 * 64 + 100, 84 * 64 + 10));
  ASSERT_EQ(m->Positions.Length, 85);
  EXPECT_EQ(m->Pattern(84)->Length, 10);
  EXPECT_EQ(m->Positions.Loop, 0);
}

// Each case gives channel A's first program and the expected note. 0x0D + 0xF4 = 0x101 is kept in
// 8 bits as 0x01, giving note 0; note 1 with shift -1 would be -1 and is held to 0; code 0x70
// would be note 111 and is held to 95. A rest stays a release whatever the transposition and
// shift.
TEST(FXMPatterns, PitchesAreTransposedIn8BitsShiftedAndHeldTo0To95) {
  struct TCase { const char* what; TBytes start; int32_t shift; int note; };
  const TCase cases[] = {
      {"note 13", Note(0x0D, 6), 0, 12},
      {"note 13, shift -1", Note(0x0D, 6), -1, 11},
      {"note 1, shift -1: below 0", Note(0x01, 6), -1, 0},
      {"note 13 down 12", Concat({SetTransposition(0xF4), Note(0x0D, 6)}), 0, 0},
      {"note 1 down 1: 255", Concat({SetTransposition(0xFF), Note(0x01, 6)}), 0, 0},
      {"note 112: above 95", Note(0x70, 6), 0, 95},
      {"note 127 up 5: 131", Concat({SetTransposition(0x05), Note(0x7F, 6)}), 0, 0},
      {"note 96 up 31: 126", Concat({SetTransposition(0x1F), Note(0x60, 6)}), 0, 95},
      {"rest", Concat({SetTransposition(0x05), Rest(6)}), -1, kReleaseNote},
  };
  for (const TCase& c : cases) {
    const TFXMSong song = ChannelA(c.start);
    const ModulePtr m = Build(song, Params(6, 6, 0, c.shift));
    EXPECT_EQ(m->Pattern(0)->Rows[0].Channel[0].Note, c.note) << c.what;
  }
}

// A play length of 0 makes no positions and no pattern 0.
TEST(FXMPatterns, APlayLengthOf0MakesNothing) {
  const ModulePtr m = Build(LoopingSong(Note(0x0D, 6)), Params(6, 0));
  EXPECT_EQ(m->Positions.Length, 0);
  EXPECT_EQ(m->Pattern(0), nullptr);
}

// Channel A returns with an empty stack after its second note, which stops the pass, so only 12 of
// the 100 ticks are built.
TEST(FXMPatterns, AProgramThatStopsEndsTheSongAtThatTick) {
  TFXMSong song;
  const uint16_t a = song.Add(Concat({Note(0x0D, 6), Note(0x0E, 6), Return()}));
  const uint16_t b = song.Add(Note(0x30, kLongNote));
  song.Starts(a, b, b);
  const ModulePtr m = Build(song, Params(6, 100));
  EXPECT_EQ(Rows(*m, 6).Ticks, (std::vector<int>{6, 6}));

  // Every channel jumps to itself and never reaches a note, so nothing is built at all.
  TFXMSong stuck;
  const uint16_t self = stuck.Here();
  stuck.Add(Jump(self));
  stuck.Starts(self, self, self);
  EXPECT_EQ(Build(stuck, Params(6, 100))->Positions.Length, 0);
}

}  // namespace
