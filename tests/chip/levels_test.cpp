/*
 * Checks the level tables from chip/levels.h: the fixed AY and YM amplitude tables, the pans and
 * names that SetChannelAllocation gives for each channel order, the divisor that LevelDivisor
 * derives from pans and settings, and the left and right tables per channel that
 * CalculateLevelTables fills. Build runs the usual order, allocation and then tables, with the
 * default headroom and factor. Every expected value is an exact integer, so each one pins the
 * rounding as well as the formula.
 */
#include <gtest/gtest.h>

#include "chip/levels.h"

using namespace ay;

namespace {

TLevels Build(TChipTypes chip, int32_t allocation, bool stereo = true, bool eightBit = false) {
  TPans pans;
  SetChannelAllocation(allocation, chip, pans);
  TLevelSettings s;
  s.Chip = chip;
  s.Stereo = stereo;
  s.EightBit = eightBit;
  TLevels levels;
  CalculateLevelTables(pans, s, levels);
  return levels;
}

}  // namespace

TEST(Levels, AmplitudeTables) {
  const uint16_t ay[16] = {0, 836, 1212, 1773, 2619, 3875, 5397, 8823,
                           10392, 16706, 23339, 29292, 36969, 46421, 55195, 65535};
  const uint16_t ym[32] = {0, 0, 248, 450, 670, 826, 1010, 1239, 1552, 1919, 2314,
                           2626, 3131, 3778, 4407, 5031, 5968, 7161, 8415, 9622, 11421, 13689,
                           15957, 18280, 21759, 26148, 30523, 34879, 41434, 49404, 57492, 65535};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(AYVolumeTable[i], ay[i]) << i;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(YMVolumeTable[i], ym[i]) << i;
}

TEST(Levels, AllocationPansAndNames) {
  struct Case { int32_t Allocation; const char* Name; uint8_t L[3]; uint8_t R[3]; };
  // YM side weight 13.
  const Case cases[] = {
      {0, "Mono", {255, 255, 255}, {255, 255, 255}},
      {1, "ABC", {255, 170, 13}, {13, 170, 255}},
      {2, "ACB", {255, 13, 170}, {13, 255, 170}},
      {3, "BAC", {170, 255, 13}, {170, 13, 255}},
      {4, "BCA", {13, 255, 170}, {255, 13, 170}},
      {5, "CAB", {170, 13, 255}, {170, 255, 13}},
      {6, "CBA", {13, 170, 255}, {255, 170, 13}},
  };
  for (const Case& c : cases) {
    TPans p;
    EXPECT_EQ(SetChannelAllocation(c.Allocation, YM_Chip, p), c.Name);
    const uint8_t l[3] = {p.PanLeftA, p.PanLeftB, p.PanLeftC};
    const uint8_t r[3] = {p.PanRightA, p.PanRightB, p.PanRightC};
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_EQ(l[ch], c.L[ch]) << c.Name << ch;
      EXPECT_EQ(r[ch], c.R[ch]) << c.Name << ch;
    }
  }
  // On an AY the side weight is 85, where a YM uses 13.
  TPans p;
  SetChannelAllocation(1, AY_Chip, p);
  EXPECT_EQ(p.PanRightA, 85);
  EXPECT_EQ(p.PanLeftC, 85);
  for (int32_t bad : {7, -1, 1000}) {
    TPans keep = p;
    EXPECT_EQ(SetChannelAllocation(bad, AY_Chip, keep), "???");
    EXPECT_EQ(keep.PanLeftA, p.PanLeftA);
    EXPECT_EQ(keep.PanRightA, p.PanRightA);
    EXPECT_EQ(keep.PanLeftC, p.PanLeftC);
  }
}

TEST(Levels, YMStereoABC) {
  TPans pans;
  SetChannelAllocation(kAllocABC, YM_Chip, pans);
  // 876 is twice the left pan sum 255 + 170 + 13 = 438.
  EXPECT_EQ(LevelDivisor(pans, TLevelSettings{}), 876);
  const TLevels l = Build(YM_Chip, kAllocABC);
  // These values match 32767 x pan / 876 rounded: 9538.3 gives 9538 for 255, 6359.0 gives 6359 for
  // 170, and 486.3 gives 486 for 13.
  EXPECT_EQ(l.Channel[0].Left[31], 9538);
  EXPECT_EQ(l.Channel[0].Right[31], 486);
  EXPECT_EQ(l.Channel[1].Left[31], 6359);
  EXPECT_EQ(l.Channel[1].Right[31], 6359);
  // 9538 + 6359 + 486 = 16383, so the channels at full scale fill just half of the 16-bit range.
  EXPECT_EQ(l.Channel[0].Left[31] + l.Channel[1].Left[31] + l.Channel[2].Left[31], 16383);
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_EQ(l.Channel[ch].Left[0], 0);
    // The first two YM table entries are both 0, so indices 0 and 1 are silent.
    EXPECT_EQ(l.Channel[ch].Left[1], 0);
  }
}

TEST(Levels, AYStereoABC) {
  TPans pans;
  SetChannelAllocation(kAllocABC, AY_Chip, pans);
  // 1020 is twice 255 + 170 + 85, and 32767 x 255 / 1020 = 8191.75 rounds to 8192.
  EXPECT_EQ(LevelDivisor(pans, TLevelSettings{}), 1020);
  const TLevels l = Build(AY_Chip, kAllocABC);
  EXPECT_EQ(l.Channel[0].Left[30], 8192);
  EXPECT_EQ(l.Channel[0].Left[31], 8192);
  EXPECT_EQ(l.Channel[0].Right[31], 2731);
  EXPECT_EQ(l.Channel[1].Left[31], 5461);
  // Each amplitude stands at 2i and 2i + 1; amplitude 0 is silent.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(l.Channel[2].Right[2 * i], l.Channel[2].Right[2 * i + 1]);
  EXPECT_EQ(l.Channel[1].Left[0], 0);
  EXPECT_EQ(l.Channel[1].Left[1], 0);
}

TEST(Levels, MonoYM) {
  TPans pans;
  SetChannelAllocation(kAllocMono, YM_Chip, pans);
  TLevelSettings mono;
  mono.Stereo = false;
  EXPECT_EQ(LevelDivisor(pans, mono), 3060);
  const TLevels l = Build(YM_Chip, kAllocMono, false);
  // Each channel gets a third of the mono range: 3 x 5461 = 16383.
  for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(l.Channel[ch].Left[31], 5461) << ch;
}

TEST(Levels, EightBitScale) {
  const TLevels l = Build(YM_Chip, kAllocABC, true, true);
  // 127 x (65535 x 255 / 876) / 65535 + 0.5
  EXPECT_EQ(l.Channel[0].Left[31], 37);
  // Channel B's pan of 170 gives 127 x 170 / 876 + 0.5, which is 25 after truncation.
  EXPECT_EQ(l.Channel[1].Left[31], 25);
}

TEST(Levels, OtherChipTypeLeavesTables) {
  TPans pans;
  SetChannelAllocation(kAllocABC, YM_Chip, pans);
  TLevels l;
  l.Channel[1].Left[5] = 77;
  TLevelSettings s;
  s.Chip = No_Chip;
  // With No_Chip the tables are left as they were: the written 77 stays, and so do the zeros of a
  // default TLevels.
  CalculateLevelTables(pans, s, l);
  EXPECT_EQ(l.Channel[1].Left[5], 77);
  EXPECT_EQ(l.Channel[0].Left[31], 0);
}

TEST(Levels, NoPansGiveDivisorOneAndSilence) {
  const TPans none;
  // With every pan 0 the divisor is 1 rather than 0, and every entry is 0.
  EXPECT_EQ(LevelDivisor(none, TLevelSettings{}), 1);
  TLevels l;
  CalculateLevelTables(none, TLevelSettings{}, l);
  EXPECT_EQ(l.Channel[0].Left[31], 0);
}

TEST(Levels, HeadroomAndFactorForAMixedInSource) {
  // Pans A 255/13, B 170/170, C 13/255 with a source of weight 146 mixed in
  // and a gain of 127/255 x 2.
  TPans pans;
  SetChannelAllocation(kAllocABC, YM_Chip, pans);
  TLevelSettings s;
  s.Headroom = 146;
  s.Factor = 127.0 / 255.0 * 2.0;
  EXPECT_EQ(LevelDivisor(pans, s), 876);
  TLevels l;
  CalculateLevelTables(pans, s, l);
  // The factor 127 / 255 x 2 is just below 1, which lowers 9538 to 9501 while the divisor stays
  // 876.
  EXPECT_EQ(l.Channel[0].Left[31], 9501);
  // Headroom decides when it outweighs the doubled sum.
  s.Headroom = 500;
  // 938 is the left pan sum 438 plus the headroom 500, more than the doubled sum 876.
  EXPECT_EQ(LevelDivisor(pans, s), 938);
}
