// The DD/FD and DDCB/FDCB pages: (X+d) addressing, the halves of the index
// registers, instructions that keep H and L, prefixes before prefixes, and
// the forms that copy their result into a register.
#include <gtest/gtest.h>

#include "z80_machine.h"

namespace {

constexpr uint16_t kCode = 0x4000;

TEST(Z80Index, LoadFromIndexedAddress) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x6000);
  m.Mem(0x6005) = 0x99;
  m.Load(kCode, {0xDD, 0x7E, 0x05});
  EXPECT_EQ(m.Step(), 19);
  EXPECT_EQ(m.A(), 0x99);
  EXPECT_EQ(m.cpu().PC, kCode + 3);
}

TEST(Z80Index, DisplacementWrapsBelowZero) {
  TTestMachine m;
  m.cpu().IY.SetWord(0x0005);
  m.Mem(0xFF85) = 0x41;
  m.Load(kCode, {0xFD, 0x34, 0x80});
  // A displacement of 0x80 is -128, so 0x0005 - 128 wraps to 0xFF85.
  EXPECT_EQ(m.Step(), 23);
  EXPECT_EQ(m.Mem(0xFF85), 0x42);
}

TEST(Z80Index, StoreImmediateWrapsAboveTop) {
  TTestMachine m;
  m.cpu().IX.SetWord(0xFFF0);
  m.Load(kCode, {0xDD, 0x36, 0x7F, 0x12});
  EXPECT_EQ(m.Step(), 19);
  EXPECT_EQ(m.Mem(0x006F), 0x12);
  EXPECT_EQ(m.cpu().PC, kCode + 4);
}

TEST(Z80Index, ImmediateAfterDisplacementAtTopComesFromTheGuardByte) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x5000);
  m.Poke(0xFFFD, {0xDD, 0x36, 0x01});  // LD (IX+1),n with n after 0xFFFF
  m.Mem(kZ80GuardByte) = 0x5A;
  m.Mem(0x0000) = 0xA5;
  m.cpu().PC = 0xFFFD;
  m.Step();
  // The displacement at 0xFFFF follows PC, but n after it comes from the guard byte (0x5A), not
  // from 0x0000 (0xA5). PC still wraps from 0xFFFD + 4 to 0x0001.
  EXPECT_EQ(m.Mem(0x5001), 0x5A);
  EXPECT_EQ(m.cpu().PC, 0x0001);
}

TEST(Z80Index, MemoryFormsUseHAndLThemselves) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x6000);
  HL(m.cpu()).SetWord(0x1122);
  m.Mem(0x6000) = 0x77;
  m.Load(kCode, {0xDD, 0x66, 0x00, 0xDD, 0x75, 0x01});  // LD H,(IX+0); LD (IX+1),L
  m.Step();
  // With a memory operand, the prefix only changes the address. H is loaded and L is stored as the
  // plain registers, and IX stays 0x6000.
  EXPECT_EQ(HL(m.cpu()).High, 0x77);
  EXPECT_EQ(m.cpu().IX.Word(), 0x6000);
  m.Step();
  EXPECT_EQ(m.Mem(0x6001), 0x22);
}

TEST(Z80Index, HalvesReplaceHAndL) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x1234);
  HL(m.cpu()).SetWord(0xAAAA);
  m.Load(kCode, {0xDD, 0x65, 0xDD, 0x44, 0xFD, 0x2E, 0x56, 0xDD, 0x84});  // LD XH,XL; LD B,XH; LD IYL,n; ADD A,XH
  // Without a memory operand, H and L in the code mean the halves of IX or IY. LD XH,XL turns
  // 0x1234 into 0x3434, and HL keeps 0xAAAA throughout.
  EXPECT_EQ(m.Step(), 8);
  EXPECT_EQ(m.cpu().IX.Word(), 0x3434);
  m.Step();
  EXPECT_EQ(BC(m.cpu()).High, 0x34);
  EXPECT_EQ(m.Step(), 11);
  EXPECT_EQ(m.cpu().IY.Low, 0x56);
  m.Step();
  EXPECT_EQ(m.A(), 0x34);
  EXPECT_EQ(HL(m.cpu()).Word(), 0xAAAA);
}

TEST(Z80Index, AddKeepsSignZeroParity) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x8000);
  BC(m.cpu()).SetWord(0x8000);
  m.F() = kFlagS | kFlagZ | kFlagPV;
  m.Load(kCode, {0xDD, 0x09});
  EXPECT_EQ(m.Step(), 15);
  EXPECT_EQ(m.cpu().IX.Word(), 0x0000);
  // 0x8000 + 0x8000 sets C and leaves IX at 0x0000. S, Z and P/V keep their earlier values, and H
  // stays clear because there is no carry out of bit 11.
  EXPECT_EQ(m.F(), kFlagS | kFlagZ | kFlagPV | kFlagC);
}

TEST(Z80Index, JumpThroughIndex) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x1234);
  m.Load(kCode, {0xDD, 0xE9});
  EXPECT_EQ(m.Step(), 8);
  EXPECT_EQ(m.cpu().PC, 0x1234);
}

TEST(Z80Index, OtherCodesRunUnprefixed) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x1111);
  DE(m.cpu()).SetWord(0x2222);
  HL(m.cpu()).SetWord(0x3333);
  m.Load(kCode, {0xDD, 0x00, 0xDD, 0xEB});
  // Codes with no HL form run as their unprefixed instruction plus 4 T-states. EX DE,HL swaps DE
  // and HL and leaves IX alone.
  EXPECT_EQ(m.Step(), 8);
  EXPECT_EQ(m.Step(), 8);
  EXPECT_EQ(DE(m.cpu()).Word(), 0x3333);
  EXPECT_EQ(HL(m.cpu()).Word(), 0x2222);
  EXPECT_EQ(m.cpu().IX.Word(), 0x1111);
}

TEST(Z80Index, PrefixedOutCountsItsOwnElevenFirst) {
  TTestMachine m;
  m.A() = 0x12;
  m.Load(kCode, {0xDD, 0xD3, 0xFE});
  m.cpu().TStateCounter = 1000;
  m.Step();
  ASSERT_EQ(m.Outputs.size(), 1u);
  EXPECT_EQ(m.Outputs[0].Port, 0x12FE);
  // The handler sees 1000 + 11 = 1011, so the OUT counts its own 11 first and the prefix's 4
  // afterwards, ending at 1015. The port is A * 256 + n.
  EXPECT_EQ(m.Outputs[0].TState, 1011);
  EXPECT_EQ(m.cpu().TStateCounter, 1015);
}

TEST(Z80Index, OnlyTheLastPrefixTakesEffect) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x9999);
  m.Load(kCode, {0xDD, 0xFD, 0x21, 0x34, 0x12});
  EXPECT_EQ(m.Step(), 4);
  EXPECT_EQ(m.Step(), 14);
  EXPECT_EQ(m.cpu().IX.Word(), 0x9999);
  EXPECT_EQ(m.cpu().IY.Word(), 0x1234);
  EXPECT_EQ(m.cpu().R, 3);
}

TEST(Z80Index, PrefixedHaltFallsBackOntoTheHalt) {
  TTestMachine m;
  m.Load(kCode, {0xDD, 0x76});
  EXPECT_EQ(m.Step(), 8);
  // DD 76 costs 8 T-states and leaves PC on the HALT byte. The next step runs HALT unprefixed, and
  // PC stays there.
  EXPECT_EQ(m.cpu().PC, kCode + 1);
  EXPECT_EQ(m.Step(), 4);  // now the unprefixed HALT
  EXPECT_EQ(m.cpu().PC, kCode + 1);
}

struct TIndexCBCase {
  const char* name;
  uint8_t op;
  uint8_t byte;
  uint8_t wantByte;
  uint16_t wantBC, wantHL;
  uint8_t wantF;
  int32_t tstates;
};

TEST(Z80IndexCB, OperationsAndRegisterCopies) {
  // IX = 0x6000, the byte at IX + 2; BC = 0x1122, HL = 0x3344, F = 0x00.
  const TIndexCBCase cases[] = {
      {"RLC (IX+2)", 0x06, 0x81, 0x03, 0x1122, 0x3344, kFlagC | kFlagPV, 23},
      {"RLC (IX+2),B", 0x00, 0x81, 0x03, 0x0322, 0x3344, kFlagC | kFlagPV, 23},
      {"RES 2,(IX+2),B", 0x90, 0xFF, 0xFB, 0xFB22, 0x3344, 0x00, 23},
      {"SET 0,(IX+2),L", 0xC5, 0x10, 0x11, 0x1122, 0x3311, 0x00, 23},
      {"SET 0,(IX+2),H", 0xC4, 0x10, 0x11, 0x1122, 0x1144, 0x00, 23},
      {"BIT 0,(IX+2)", 0x46, 0x00, 0x00, 0x1122, 0x3344, kFlagZ | kFlagH, 20},
      {"BIT 0,(IX+2) z=0", 0x40, 0x01, 0x01, 0x1122, 0x3344, kFlagH, 20},
  };
  for (const TIndexCBCase& c : cases) {
    TTestMachine m;
    m.cpu().IX.SetWord(0x6000);
    BC(m.cpu()).SetWord(0x1122);
    HL(m.cpu()).SetWord(0x3344);
    m.F() = 0x00;
    m.Mem(0x6002) = c.byte;
    m.Load(kCode, {0xDD, 0xCB, 0x02, c.op});
    EXPECT_EQ(m.Step(), c.tstates) << c.name;
    EXPECT_EQ(m.Mem(0x6002), c.wantByte) << c.name;
    EXPECT_EQ(BC(m.cpu()).Word(), c.wantBC) << c.name;
    EXPECT_EQ(HL(m.cpu()).Word(), c.wantHL) << c.name;
    EXPECT_EQ(m.cpu().IX.Word(), 0x6000) << c.name;
    EXPECT_EQ(m.F(), c.wantF) << c.name;
    EXPECT_EQ(m.cpu().PC, kCode + 4) << c.name;
    // Only the prefix and 0xCB count in R; d and the last byte do not, so the four bytes give R =
    // 2.
    EXPECT_EQ(m.cpu().R, 2) << c.name;
  }
}

TEST(Z80IndexCB, ResKeepsFlags) {
  TTestMachine m;
  m.cpu().IY.SetWord(0x6000);
  m.F() = 0xD7;
  m.Mem(0x5FFF) = 0xFF;
  // A displacement of 0xFF is -1, so the address is 0x5FFF.
  m.Load(kCode, {0xFD, 0xCB, 0xFF, 0x96});  // RES 2,(IY-1)
  m.Step();
  EXPECT_EQ(m.Mem(0x5FFF), 0xFB);
  EXPECT_EQ(m.F(), 0xD7);
}

TEST(Z80IndexCB, DisplacementAndOpcodeFollowPCAroundToZero) {
  TTestMachine m;
  m.cpu().IX.SetWord(0x6000);
  m.Poke(0xFFFE, {0xDD, 0xCB});
  m.Mem(0x0000) = 0x03;  // d
  m.Mem(0x0001) = 0xC6;  // SET 0,(IX+3)
  m.Mem(kZ80GuardByte) = 0x77;
  m.cpu().PC = 0xFFFE;
  m.Step();
  // Unlike the immediate of LD (IX+d),n, both d at 0x0000 and the operation byte at 0x0001 follow
  // PC around to zero. The guard byte (0x77) is not read.
  EXPECT_EQ(m.Mem(0x6003), 0x01);
  EXPECT_EQ(m.cpu().PC, 0x0002);
}

}  // namespace
