/*
 * Checks NormaliseModule, which pulls module fields back into their ranges in place: sample and
 * ornament lengths and loops, the position list and its loop, pattern lengths, cell values, row
 * noise, note table and features level. ModuleWithPositions builds a fresh module whose position
 * list can hold values that normalisation must correct. Values already at their upper bounds pass
 * through unchanged.
 */
#include <gtest/gtest.h>

#include "core/normalise.h"

namespace {

// Copies the values into Positions.Value in order and sets Length to their count; the loop is
// stored as given, even when it is out of range.
ModulePtr ModuleWithPositions(std::initializer_list<int32_t> values, int32_t loop) {
  ModulePtr m = NewModule();
  int32_t i = 0;
  for (int32_t v : values) m->Positions.Value[i++] = v;
  m->Positions.Length = i;
  m->Positions.Loop = loop;
  return m;
}

}  // namespace

TEST(Normalise, WellFormedModuleIsUnchanged) {
  ModulePtr m = ModuleWithPositions({0, 1, 0}, 2);
  m->PatternSlot(0) = NewPattern();
  m->PatternSlot(1) = NewPattern();
  // Every value set here sits at its upper bound, such as length 256, note 95, sample 31 and
  // envelope 0xFFFF, so any clamp that is too eager shows up.
  m->Pattern(1)->Length = 256;
  TChannelLine& cell = m->Pattern(1)->Rows[7].Channel[2];
  cell = {95, 31, 15, 15, 14, {11, 3, 200}};
  m->Pattern(1)->Rows[7].Noise = 31;
  m->Pattern(1)->Rows[7].Envelope = 0xFFFF;
  m->Pattern(0)->Rows[0].Channel[0].Note = kReleaseNote;
  m->SampleSlot(4) = std::make_unique<TSample>();
  m->Sample(4)->Length = 64;
  m->Sample(4)->Loop = 63;
  m->Sample(4)->Ticks[5].Volume = 15;
  m->OrnamentSlot(0) = std::make_unique<TOrnament>();
  m->Ornament(0)->Length = 255;
  m->Ornament(0)->Loop = 254;
  m->NoteTable = 3;
  m->FeaturesLevel = 2;
  NormaliseModule(*m);
  EXPECT_EQ(m->Positions.Length, 3);
  EXPECT_EQ(m->Positions.Loop, 2);
  EXPECT_EQ(m->Pattern(1)->Length, 256);
  EXPECT_EQ(m->Pattern(1)->Rows[7].Channel[2], (TChannelLine{95, 31, 15, 15, 14, {11, 3, 200}}));
  EXPECT_EQ(m->Pattern(1)->Rows[7].Noise, 31);
  EXPECT_EQ(m->Pattern(1)->Rows[7].Envelope, 0xFFFF);
  EXPECT_EQ(m->Pattern(0)->Rows[0].Channel[0].Note, kReleaseNote);
  EXPECT_EQ(m->Sample(4)->Length, 64);
  EXPECT_EQ(m->Sample(4)->Loop, 63);
  EXPECT_EQ(m->Ornament(0)->Length, 255);
  EXPECT_EQ(m->Ornament(0)->Loop, 254);
  EXPECT_EQ(m->NoteTable, 3);
  EXPECT_EQ(m->FeaturesLevel, 2);
  // Only patterns named by the positions are made, so slot 2 stays empty.
  EXPECT_EQ(m->Pattern(2), nullptr);
}

TEST(Normalise, SampleAndOrnamentLengthsAndLoops) {
  ModulePtr m = NewModule();
  struct Case { int slot; uint8_t length, loop, wantLength, wantLoop; };
  // Length 0 becomes 1 and lengths over 64 become 64; a loop must end below the length, so 199
  // drops to 63, and 10 with length 10 drops to 9.
  const Case samples[] = {{1, 0, 0, 1, 0}, {2, 65, 3, 64, 3}, {3, 200, 199, 64, 63}, {4, 10, 10, 10, 9}};
  for (const Case& c : samples) {
    m->SampleSlot(c.slot) = std::make_unique<TSample>();
    m->Sample(c.slot)->Length = c.length;
    m->Sample(c.slot)->Loop = c.loop;
  }
  m->Sample(4)->Ticks[63].Volume = 200;
  struct OrnCase { int slot; int32_t length, loop, wantLength, wantLoop; };
  // Ornament lengths cap at 255 instead of 64, and a negative loop goes to 0.
  const OrnCase ornaments[] = {{0, 0, 0, 1, 0}, {1, 300, 2, 255, 2}, {2, 5, -3, 5, 0}, {3, 5, 9, 5, 4}};
  for (const OrnCase& c : ornaments) {
    m->OrnamentSlot(c.slot) = std::make_unique<TOrnament>();
    m->Ornament(c.slot)->Length = c.length;
    m->Ornament(c.slot)->Loop = c.loop;
  }
  NormaliseModule(*m);
  for (const Case& c : samples) {
    EXPECT_EQ(m->Sample(c.slot)->Length, c.wantLength) << c.slot;
    EXPECT_EQ(m->Sample(c.slot)->Loop, c.wantLoop) << c.slot;
  }
  EXPECT_EQ(m->Sample(4)->Ticks[63].Volume, 15);
  for (const OrnCase& c : ornaments) {
    EXPECT_EQ(m->Ornament(c.slot)->Length, c.wantLength) << c.slot;
    EXPECT_EQ(m->Ornament(c.slot)->Loop, c.wantLoop) << c.slot;
  }
}

TEST(Normalise, PositionsNameExistingSlots) {
  struct Case {
    std::initializer_list<int32_t> values;
    int32_t loop, wantLength, wantLoop;
  };
  // A bad entry cuts the list, so with -1 first nothing is left; the loop is then pulled to the
  // last index, or to 0.
  const Case cases[] = {
      {{}, 5, 0, 0},             // no positions: loop 0
      {{3, 4}, 2, 2, 1},         // loop past the end
      {{3, 85, 4}, 0, 1, 0},     // 85 is no slot: the list ends there
      {{-1, 2}, 0, 0, 0},
      {{7}, -4, 1, 0},
  };
  for (const Case& c : cases) {
    ModulePtr m = ModuleWithPositions(c.values, c.loop);
    NormaliseModule(*m);
    EXPECT_EQ(m->Positions.Length, c.wantLength);
    EXPECT_EQ(m->Positions.Loop, c.wantLoop);
    for (int32_t i = 0; i < m->Positions.Length; ++i) {
      PPattern p = m->Pattern(m->Positions.Value[i]);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->Length, 64);   // made where none was
    }
  }
  ModulePtr m = ModuleWithPositions({1}, 0);
  // A Length past the 256 entries of Value is cut to 256.
  m->Positions.Length = 300;
  NormaliseModule(*m);
  EXPECT_EQ(m->Positions.Length, 256);
}

TEST(Normalise, CellValuesInRange) {
  struct Case { TChannelLine in, want; };
  // The third to fifth fields are held to 0..15, a note of -5 becomes kNoNote and a note of 100
  // becomes 95, and command numbers 12 and 255 clear the whole command while 7 and 11 stay.
  const Case cases[] = {
      {{-5, 0, 0, 0, 0, {}}, {kNoNote, 0, 0, 0, 0, {}}},
      {{100, 40, 16, 20, 16, {12, 1, 2}}, {95, 31, 15, 15, 15, {}}},
      {{0, 0, 0, -3, 0, {7, 1, 2}}, {0, 0, 0, 0, 0, {7, 1, 2}}},
      {{kNoNote, 1, 0, 0, 0, {255, 9, 9}}, {kNoNote, 1, 0, 0, 0, {}}},
  };
  ModulePtr m = ModuleWithPositions({0}, 0);
  m->PatternSlot(0) = NewPattern();
  m->Pattern(0)->Length = 300;
  int row = 0;
  for (const Case& c : cases) m->Pattern(0)->Rows[row++].Channel[1] = c.in;
  // Row noise keeps its low five bits: 0x25 & 0x1F is 5.
  m->Pattern(0)->Rows[0].Noise = 0x25;
  NormaliseModule(*m);
  row = 0;
  for (const Case& c : cases) EXPECT_EQ(m->Pattern(0)->Rows[row++].Channel[1], c.want) << row;
  EXPECT_EQ(m->Pattern(0)->Rows[0].Noise, 5);
  EXPECT_EQ(m->Pattern(0)->Length, 256);
}

TEST(Normalise, NoteTableAndFeaturesLevel) {
  ModulePtr m = NewModule();
  // An out-of-range note table 9 comes out as 1, and FeaturesLevel is clamped to 0..2.
  m->NoteTable = 9;
  m->FeaturesLevel = 7;
  NormaliseModule(*m);
  EXPECT_EQ(m->NoteTable, 1);
  EXPECT_EQ(m->FeaturesLevel, 2);
  m->FeaturesLevel = -1;
  NormaliseModule(*m);
  EXPECT_EQ(m->FeaturesLevel, 0);
}
