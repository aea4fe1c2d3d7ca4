// The STP channel byte code: every code's cell, the skip, the end of a
// pattern, and the glide that lasts until it is cancelled.
#include <gtest/gtest.h>

#include "support/import_fixture.h"
#include "support/stp_image.h"

namespace {

const TChannelLine& CellA(const TModule& m, int row, int pattern = 0) { return CellAt(m, pattern, row, 0); }

// Builds an expected cell; any field after the note that is not given stays zero, as a stream that
// never sets it leaves it.
TChannelLine Line(int8_t note, uint8_t sample = 0, uint8_t ornament = 0, int8_t volume = 0, uint8_t envelope = 0,
                  TAdditionalCommand command = {}) {
  return {note, sample, ornament, volume, envelope, command};
}

// This is what a cancelled glide leaves on a row without a note: a slide down with both values
// zero.
constexpr TAdditionalCommand kSlideOff{kCmdSlideDown, 0, 0};

TEST(STPCodes, EachCodeSetsItsCell) {
  struct TCase {
    const char* what;
    TBytes codes;
    int8_t transposition;
    TChannelLine cell;
    uint16_t period;
  };
  // Notes 0x01-0x60 are 0-95 plus the position's transposition. The sum wraps as a signed byte and
  // is then kept within 0-95, so 95 + 40 = 135 wraps to -121 and becomes 0. Samples are 0x61-0x6F.
  // Ornament codes set envelope 15. 0xC0 is envelope 15, 0xC1-0xCE are shapes followed by a period
  // byte, and 0xCF is shape 7. 0xD0-0xDF are a release and 0xE0-0xEF a row without a note.
  // 0xF1-0xFF are volume 256 - code, and 0xF0 is a glide whose signed byte gives direction and
  // amount.
  const TCase cases[] = {
      {"lowest note", {0x01}, 0, Line(0), 0},
      {"highest note", {0x60}, 0, Line(95), 0},
      {"transposed", {0x01}, 12, Line(12), 0},
      {"transposed below 0", {0x05}, -5, Line(0), 0},
      {"sum wraps as a signed byte", {0x60}, 40, Line(0), 0},
      {"transposed past 95", {0x5A}, 10, Line(95), 0},
      {"sample 1", {0x61, 0x01}, 0, Line(0, 1), 0},
      {"sample 15", {0x6F, 0x01}, 0, Line(0, 15), 0},
      {"ornament 0 turns the envelope off", {0x70, 0x01}, 0, Line(0, 0, 0, 0, 15), 0},
      {"ornament 15", {0x7F, 0x01}, 0, Line(0, 0, 15, 0, 15), 0},
      {"envelope off", {0x7F, 0xC0, 0x01}, 0, Line(0, 0, 0, 0, 15), 0},
      {"envelope shape 1", {0xC1, 0x20, 0x01}, 0, Line(0, 0, 0, 0, 1), 0x20},
      {"envelope shape 14", {0xCE, 0x10, 0x01}, 0, Line(0, 0, 0, 0, 14), 0x10},
      {"0xCF is shape 7", {0xCF, 0x33, 0x01}, 0, Line(0, 0, 0, 0, 7), 0x33},
      {"an envelope sets ornament 0", {0x7F, 0xC4, 0x10, 0x01}, 0, Line(0, 0, 0, 0, 4), 0x10},
      {"release", {0xD0}, 0, Line(kReleaseNote), 0},
      {"release 0xDF", {0xDF}, 0, Line(kReleaseNote), 0},
      {"row without a note", {0x61, 0xE0}, 0, Line(kNoNote, 1), 0},
      {"row without a note 0xEF", {0xEF}, 0, Line(kNoNote), 0},
      {"volume 256 - 0xF1", {0xF1, 0x01}, 0, Line(0, 0, 0, 15), 0},
      {"volume 256 - 0xF8", {0xF8, 0x01}, 0, Line(0, 0, 0, 8), 0},
      {"volume 256 - 0xFF", {0xFF, 0x01}, 0, Line(0, 0, 0, 1), 0},
      {"glide up the period", {0xF0, 0x05, 0x01}, 0, Line(0, 0, 0, 0, 0, {kCmdSlideDown, 1, 5}), 0},
      {"glide down the period", {0xF0, 0xFB, 0x01}, 0, Line(0, 0, 0, 0, 0, {kCmdSlideUp, 1, 5}), 0},
      {"glide of -128", {0xF0, 0x80, 0x01}, 0, Line(0, 0, 0, 0, 0, {kCmdSlideUp, 1, 128}), 0},
      {"0x00 after another code is skipped", {0x61, 0x00, 0x02}, 0, Line(1, 1), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The codes of each case make one row and are followed by 0x00, so the pattern is one row
    // long.
    TSTPSong song = OnePatternSong(Concat({c.codes, {0x00}}));
    song.Positions = {STPPos(0, c.transposition)};
    const ModulePtr m = ReadSTPSong(song);
    ASSERT_NE(m->Pattern(0), nullptr);
    EXPECT_EQ(m->Pattern(0)->Length, 1);
    EXPECT_EQ(CellA(*m, 0), c.cell);
    // The row's envelope value holds the period byte read after an envelope code, and zero
    // otherwise.
    EXPECT_EQ(m->Pattern(0)->Rows[0].Envelope, c.period);
  }
}

TEST(STPCodes, SkipLeavesRowsEmptyAndChannelAEndsThePattern) {
  // A: note, skip 2, two rows skipped, skip 0, note, end at row 4.
  // B: a 0x00 in B is skipped, not an end.
  const ModulePtr m = ReadSTPSong(OnePatternSong({0x82, 0x01, 0x80, 0x02, 0x00}, {0x00, 0x03, 0xBF, 0xE0}));
  const TPattern& p = *m->Pattern(0);
  EXPECT_EQ(p.Length, 4);
  EXPECT_EQ(p.Rows[0].Channel[0].Note, 0);
  EXPECT_EQ(p.Rows[1].Channel[0], EmptyChannelLine);
  EXPECT_EQ(p.Rows[2].Channel[0], EmptyChannelLine);
  EXPECT_EQ(p.Rows[3].Channel[0].Note, 1);
  EXPECT_EQ(p.Rows[0].Channel[1].Note, 2);
}

TEST(STPCodes, ChannelAEndsThePatternOnlyAtARowItDecodes) {
  // A skips row 1, where B's stream goes on; the 0x00 that follows A's
  // second note ends the pattern at row 3.
  const ModulePtr m = ReadSTPSong(OnePatternSong({0x81, 0x01, 0x80, 0x02, 0x00}));
  EXPECT_EQ(m->Pattern(0)->Length, 3);
  EXPECT_EQ(m->Pattern(0)->Rows[2].Channel[0].Note, 1);
  // A pattern whose channel A starts with 0x00 has no rows.
  EXPECT_EQ(ReadSTPSong(OnePatternSong({0x00}))->Pattern(0)->Length, 0);
}

TEST(STPGlide, LastsOverLaterNotesUntilCancelled) {
  const TAdditionalCommand glide{kCmdSlideDown, 1, 5};
  // Row 0 has glide 5 and note 0, row 1 note 1, row 2 no note, and row 3 note 2; the glide shows
  // on each row with a note and is absent on the empty one.
  const ModulePtr m = ReadSTPSong(OnePatternSong({0xF0, 0x05, 0x01, 0x02, 0xE0, 0x03, 0x00}));
  EXPECT_EQ(CellA(*m, 0).Command, glide);
  EXPECT_EQ(CellA(*m, 1).Command, glide);
  EXPECT_EQ(CellA(*m, 2).Command, TAdditionalCommand{});   // no note
  EXPECT_EQ(CellA(*m, 3).Command, glide);
}

TEST(STPGlide, CancelBeforeANoteStopsSilentlyAndOnAnEmptyRowSlidesOff) {
  struct TCase {
    const char* what;
    TBytes codes;   // glide 5 on row 0, then row 1 (cancel) and row 2 (a note)
    TAdditionalCommand row1;
  };
  // The cancelling codes are an ornament, envelope off, an envelope, and a glide of 0. Before a
  // note a cancel writes nothing; on a row without a note, or on a release, it writes kSlideOff.
  const TCase cases[] = {
      {"ornament, note", {0xF0, 0x05, 0x01, 0x70, 0x02, 0x03, 0x00}, {}},
      {"ornament, empty row", {0xF0, 0x05, 0x01, 0x70, 0xE0, 0x03, 0x00}, kSlideOff},
      {"envelope off, release", {0xF0, 0x05, 0x01, 0xC0, 0xD0, 0x03, 0x00}, kSlideOff},
      {"envelope, note", {0xF0, 0x05, 0x01, 0xC8, 0x10, 0x02, 0x03, 0x00}, {}},
      {"glide 0, note", {0xF0, 0x05, 0x01, 0xF0, 0x00, 0x02, 0x03, 0x00}, {}},
      {"glide 0, empty row", {0xF0, 0x05, 0x01, 0xF0, 0x00, 0xE0, 0x03, 0x00}, kSlideOff},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ModulePtr m = ReadSTPSong(OnePatternSong(c.codes));
    EXPECT_EQ(CellA(*m, 1).Command, c.row1);
    EXPECT_EQ(CellA(*m, 2).Command, TAdditionalCommand{}) << "the glide is over";
  }
}

TEST(STPGlide, CancelWithoutGlideWritesNothing) {
  const ModulePtr m = ReadSTPSong(OnePatternSong({0x70, 0xE0, 0x00}));
  EXPECT_EQ(CellA(*m, 0).Command, TAdditionalCommand{});
}

TEST(STPGlide, ANewGlideInTheRowReplacesTheRunningOne) {
  // 0xFD is -3, so the new glide on row 1 slides up by 3 and still holds for the note on row 2.
  const ModulePtr m = ReadSTPSong(OnePatternSong({0xF0, 0x05, 0x01, 0xF0, 0xFD, 0x02, 0x03, 0x00}));
  EXPECT_EQ(CellA(*m, 1).Command, (TAdditionalCommand{kCmdSlideUp, 1, 3}));
  EXPECT_EQ(CellA(*m, 2).Command, (TAdditionalCommand{kCmdSlideUp, 1, 3}));
}

TEST(STPGlide, CancelBelongsToItsOwnChannel) {
  // Row 1: A cancels with an ornament; B's note in the same row keeps B's glide.
  const ModulePtr m = ReadSTPSong(OnePatternSong({0x01, 0x70, 0xE0, 0x00}, {0xF0, 0x03, 0x01, 0x02, 0xBF, 0xE0}));
  const TPattern& p = *m->Pattern(0);
  EXPECT_EQ(p.Rows[1].Channel[1].Command, (TAdditionalCommand{kCmdSlideDown, 1, 3}));
  EXPECT_EQ(p.Rows[1].Channel[0].Command, TAdditionalCommand{});   // A had no glide
}

TEST(STPGlide, CarriesIntoTheNextNewPatternButNotAfterARepeatedPair) {
  TSTPSong song;
  // Channel A of pattern 0 leaves a glide of 5 running, and channel A of pattern 1 starts with a
  // note.
  song.Patterns = {{TBytes{0xF0, 0x05, 0x01, 0x00}, kSTPQuietChannel, kSTPQuietChannel},
                   {TBytes{0x01, 0x00}, kSTPQuietChannel, kSTPQuietChannel}};
  song.Positions = {STPPos(0), STPPos(1)};
  EXPECT_EQ(CellA(*ReadSTPSong(song), 0, 1).Command, (TAdditionalCommand{kCmdSlideDown, 1, 5}));
  // When pattern 0 is played twice before pattern 1, the first note of pattern 1 comes without the
  // glide.
  song.Positions = {STPPos(0), STPPos(0), STPPos(1)};
  EXPECT_EQ(CellA(*ReadSTPSong(song), 0, 1).Command, TAdditionalCommand{});
}

}  // namespace
