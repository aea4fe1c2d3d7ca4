/*
 * Checks what NewModule, NewPattern, NewSample and EnsurePattern create, that FreeModule nulls its
 * pointer even when it is already empty, which note tables SetModuleNoteTable accepts, and that
 * slot numbers outside their ranges read as absent.
 */
#include <gtest/gtest.h>

#include "core/model.h"

TEST(Model, NewModuleDefaults) {
  ModulePtr m = NewModule();
  EXPECT_EQ(m->NoteTable, 2);
  EXPECT_EQ(m->InitialDelay, 3);
  EXPECT_EQ(m->Positions.Length, 0);
  EXPECT_EQ(m->FeaturesLevel, 1);
  EXPECT_TRUE(m->OwnHeader);
  // Sample slots are counted from 1 here, ornament slots from 0, and pattern slots from 0 to
  // kMaxPattern inclusive.
  for (int i = 1; i <= kSampleSlots; ++i) EXPECT_EQ(m->Sample(i), nullptr);
  for (int i = 0; i < kOrnamentSlots; ++i) EXPECT_EQ(m->Ornament(i), nullptr);
  for (int i = 0; i <= kMaxPattern; ++i) EXPECT_EQ(m->Pattern(i), nullptr);
  for (const auto& e : m->ChannelEnable) {
    EXPECT_TRUE(e.ToneEnabled && e.NoiseEnabled && e.EnvelopeEnabled);
  }
}

TEST(Model, TestPatternInSlotMinusOne) {
  ModulePtr m = NewModule();
  // Unlike the numbered slots, kTestPattern is filled by NewModule: three rows that play note 36
  // on channel A only.
  PPattern p = m->Pattern(kTestPattern);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Length, 3);
  for (int row = 0; row < 3; ++row) {
    const TChannelLine& a = p->Rows[row].Channel[0];
    EXPECT_EQ(a.Note, 36);
    EXPECT_EQ(a.Sample, 1);
    EXPECT_EQ(a.Volume, 15);
    EXPECT_EQ(a.Envelope, 15);
    EXPECT_EQ(a.Ornament, row == 2 ? 1 : 0);
    EXPECT_EQ(p->Rows[row].Channel[1], EmptyChannelLine);
    EXPECT_EQ(p->Rows[row].Channel[2], EmptyChannelLine);
  }
}

TEST(Model, NewPatternIsEmpty) {
  auto p = NewPattern();
  EXPECT_EQ(p->Length, 64);
  for (const auto& row : p->Rows) {
    EXPECT_EQ(row.Noise, 0);
    EXPECT_EQ(row.Envelope, 0);
    for (const auto& cell : row.Channel) EXPECT_EQ(cell, EmptyChannelLine);
  }
}

TEST(Model, FreeModuleNullAndAfter) {
  ModulePtr none;
  FreeModule(none);
  EXPECT_EQ(none, nullptr);
  ModulePtr m = NewModule();
  FreeModule(m);
  EXPECT_EQ(m, nullptr);
}

TEST(Model, NewSampleAndEnsurePatternKeepPresentSlots) {
  ModulePtr m = NewModule();
  NewSample(5, *m);
  ASSERT_NE(m->Sample(5), nullptr);
  EXPECT_EQ(m->Sample(5)->Length, 1);
  EXPECT_EQ(m->Sample(5)->Loop, 0);
  EXPECT_TRUE(m->Sample(5)->Enabled);
  m->Sample(5)->Length = 9;
  // A second call on an occupied slot keeps the existing sample, so the edited Length 9 survives.
  NewSample(5, *m);
  EXPECT_EQ(m->Sample(5)->Length, 9);

  EnsurePattern(84, *m);
  ASSERT_NE(m->Pattern(84), nullptr);
  m->Pattern(84)->Length = 7;
  EnsurePattern(84, *m);
  EXPECT_EQ(m->Pattern(84)->Length, 7);
}

TEST(Model, SetModuleNoteTable) {
  ModulePtr m = NewModule();
  EXPECT_TRUE(SetModuleNoteTable(3, *m));
  EXPECT_EQ(m->NoteTable, 3);
  // 3 is accepted, while every value from 4 up, including the largest uint32_t, is refused and
  // leaves the table at 3.
  for (uint32_t bad : {4u, 5u, 255u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(SetModuleNoteTable(bad, *m));
    EXPECT_EQ(m->NoteTable, 3);
  }
}

TEST(Model, OutOfRangeSlotsReadAsAbsent) {
  ModulePtr m = NewModule();
  // Sample 0 and 32, ornament 16, and pattern 85 and -2 all return nullptr rather than a slot.
  EXPECT_EQ(m->Sample(0), nullptr);
  EXPECT_EQ(m->Sample(32), nullptr);
  EXPECT_EQ(m->Ornament(16), nullptr);
  EXPECT_EQ(m->Pattern(85), nullptr);
  EXPECT_EQ(m->Pattern(-2), nullptr);
}
