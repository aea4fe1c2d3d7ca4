// The CB and ED pages: shifts, BIT, the port and block instructions, the
// mirror codes and the block input instructions.
#include <gtest/gtest.h>

#include "z80_machine.h"

namespace {

// Each test loads its instructions at kCode and puts memory operands at kData, so a program never
// overlaps the bytes it reads or writes.
constexpr uint16_t kCode = 0x4000;
constexpr uint16_t kData = 0x6000;

// One CB-page operation on the byte at HL: the byte and flags it starts from, the byte and flags
// it must leave, and the T-states the step must take.
struct TMemoryByteCase {
  const char* name;
  uint8_t op;  // after CB
  uint8_t byte, f;
  uint8_t wantByte, wantF;
  int32_t tstates;
};

TEST(Z80CBPage, OperationsOnTheByteAtHL) {
  const TMemoryByteCase cases[] = {
      {"RLC (HL)", 0x06, 0x80, 0x00, 0x01, 0x01, 15},
      {"SLL (HL)", 0x36, 0x00, 0xFF, 0x01, 0x00, 15},
      {"BIT 7,(HL) zero", 0x7E, 0x00, 0x00, 0x00, 0x50, 12},
      {"BIT 7,(HL) set", 0x7E, 0x80, 0xFF, 0x80, 0xBD, 12},
      {"RES 0,(HL)", 0x86, 0xFF, 0x00, 0xFE, 0x00, 15},
      {"SET 7,(HL)", 0xFE, 0x00, 0xD7, 0x80, 0xD7, 15},
      {"SRA (HL)", 0x2E, 0x81, 0x00, 0xC0, 0x85, 15},
  };
  // A fresh machine per case, so R, flags and memory start alike and R must read 2 after the CB
  // prefix and the operation are fetched.
  for (const TMemoryByteCase& c : cases) {
    TTestMachine m;
    HL(m.cpu()).SetWord(kData);
    m.Mem(kData) = c.byte;
    // F is set per case because SET and RES leave it as it was: SET 7,(HL) starts and ends at
    // 0xD7. SRA keeps bit 7 and shifts bit 0 into carry, so 0x81 becomes 0xC0 with S, even parity
    // and C, 0x85.
    m.F() = c.f;
    m.Load(kCode, {0xCB, c.op});
    EXPECT_EQ(m.Step(), c.tstates) << c.name;
    EXPECT_EQ(m.Mem(kData), c.wantByte) << c.name;
    EXPECT_EQ(m.F(), c.wantF) << c.name;
    EXPECT_EQ(m.cpu().R, 2) << c.name;
  }
}

TEST(Z80CBPage, RegisterOperandsFollowTheOpcodeFields) {
  TTestMachine m;
  BC(m.cpu()).SetWord(0x0102);
  DE(m.cpu()).SetWord(0x0304);
  HL(m.cpu()).SetWord(0x0506);
  m.A() = 0x07;
  // The low three bits of 0xF8..0xFD and 0xFF pick B, C, D, E, H, L and A; 0xFE, which would pick
  // (HL), is left out, so each step takes 8 T-states and sets bit 7 of one register: 0x0102
  // becomes 0x8182.
  m.Load(kCode, {0xCB, 0xF8, 0xCB, 0xF9, 0xCB, 0xFA, 0xCB, 0xFB, 0xCB, 0xFC, 0xCB, 0xFD, 0xCB, 0xFF});  // SET 7,r
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m.Step(), 8);
  EXPECT_EQ(BC(m.cpu()).Word(), 0x8182);
  EXPECT_EQ(DE(m.cpu()).Word(), 0x8384);
  EXPECT_EQ(HL(m.cpu()).Word(), 0x8586);
  EXPECT_EQ(m.A(), 0x87);
}

TEST(Z80EDPage, InRegCSetsFlagsFromTheByte) {
  TTestMachine m;
  BC(m.cpu()).SetWord(0x1234);
  m.A() = 0x55;
  m.F() = 0xFF;
  m.InputByte = 0x00;
  m.Load(kCode, {0xED, 0x78});
  // The port is the whole BC word, and the read is logged at 500, the counter as the instruction
  // began.
  m.cpu().TStateCounter = 500;
  EXPECT_EQ(m.Step(), 12);
  EXPECT_EQ(m.A(), 0x00);
  EXPECT_EQ(m.F(), kFlagZ | kFlagPV | kFlagC);
  ASSERT_EQ(m.Inputs.size(), 1u);
  EXPECT_EQ(m.Inputs[0].Port, 0x1234);
  EXPECT_EQ(m.Inputs[0].TState, 500);
}

TEST(Z80EDPage, InCFormOnlySetsFlags) {
  TTestMachine m;
  BC(m.cpu()).SetWord(0x1234);
  m.F() = 0x00;
  // ED 70 reads the port but stores the byte nowhere, so BC and HL must stay as set and only F
  // changes.
  m.InputByte = 0xA8;
  m.Load(kCode, {0xED, 0x70});
  EXPECT_EQ(m.Step(), 12);
  EXPECT_EQ(BC(m.cpu()).Word(), 0x1234);
  EXPECT_EQ(HL(m.cpu()).Word(), 0x0000);
  EXPECT_EQ(m.F(), kFlagS | kFlag5 | kFlag3);  // 0xA8: three bits, odd parity
}

TEST(Z80EDPage, OutCZeroWritesAfterItsCount) {
  TTestMachine m;
  BC(m.cpu()).SetWord(0xBFFD);
  m.Load(kCode, {0xED, 0x71});
  // The write carries the whole BC as its port and is logged at 2012, after the instruction's 12
  // T-states.
  m.cpu().TStateCounter = 2000;
  EXPECT_EQ(m.Step(), 12);
  ASSERT_EQ(m.Outputs.size(), 1u);
  EXPECT_EQ(m.Outputs[0].Port, 0xBFFD);
  EXPECT_EQ(m.Outputs[0].Data, 0x00);
  EXPECT_EQ(m.Outputs[0].TState, 2012);
}

TEST(Z80EDPage, MirrorCodesOfNegAndRetnDoNothing) {
  for (uint8_t op : {uint8_t{0x4C}, uint8_t{0x54}, uint8_t{0x7C}, uint8_t{0x55}, uint8_t{0x5D}, uint8_t{0x7D},
                     uint8_t{0x77}, uint8_t{0x7F}, uint8_t{0x00}, uint8_t{0xFF}}) {
    TTestMachine m;
    // A = 1, F = 0 and SP = 0x8000 are set so that a negation, a flag change or a return would
    // show; every listed code must instead take 8 T-states and only move PC and R by two.
    m.A() = 0x01;
    m.F() = 0x00;
    m.cpu().SP = 0x8000;
    m.Load(kCode, {0xED, op});
    EXPECT_EQ(m.Step(), 8) << std::hex << int(op);
    EXPECT_EQ(m.cpu().PC, kCode + 2);
    EXPECT_EQ(m.cpu().R, 2);
    EXPECT_EQ(m.A(), 0x01);
    EXPECT_EQ(m.F(), 0x00);
    EXPECT_EQ(m.cpu().SP, 0x8000);
  }
}

TEST(Z80EDPage, InterruptModesIncludingMirrors) {
  struct Case {
    uint8_t op;
    int32_t mode;
  };
  for (const Case c : {Case{0x46, 0}, Case{0x4E, 0}, Case{0x66, 0}, Case{0x6E, 0}, Case{0x56, 1}, Case{0x76, 1},
                       Case{0x5E, 2}, Case{0x7E, 2}}) {
    TTestMachine m;
    // Mode 5 is no mode an IM instruction sets, so each case shows that its code wrote 0, 1 or 2.
    m.cpu().InterruptMode = 5;
    m.Load(kCode, {0xED, c.op});
    m.Step();
    EXPECT_EQ(m.cpu().InterruptMode, c.mode) << std::hex << int(c.op);
  }
}

TEST(Z80EDPage, RetnKeepsIFF1) {
  for (const bool iff1 : {false, true}) {
    TTestMachine m;
    m.cpu().IFF1 = iff1;
    m.cpu().SP = 0x8000;
    // The return address is popped low byte first, 0x34 then 0x12, giving PC 0x1234 in 14
    // T-states; IFF1 is tried both ways and must be left as set.
    m.Poke(0x8000, {0x34, 0x12});
    m.Load(kCode, {0xED, 0x45});
    EXPECT_EQ(m.Step(), 14);
    EXPECT_EQ(m.cpu().PC, 0x1234);
    EXPECT_EQ(m.cpu().IFF1, iff1);
  }
}

TEST(Z80EDPage, LdAIAndLdARCopyIFF1IntoPV) {
  TTestMachine m;
  m.cpu().IFF1 = true;
  m.cpu().I = 0x80;
  // I = 0x80 gives S; P/V copies IFF1 and C is kept from F = 0x01, in 9 T-states.
  m.F() = 0x01;
  m.Load(kCode, {0xED, 0x57});
  EXPECT_EQ(m.Step(), 9);
  EXPECT_EQ(m.A(), 0x80);
  EXPECT_EQ(m.F(), kFlagS | kFlagPV | kFlagC);
}

TEST(Z80EDPage, DigitRotates) {
  TTestMachine m;
  HL(m.cpu()).SetWord(kData);
  m.Mem(kData) = 0x34;
  m.A() = 0x12;
  // RRD with A = 0x12 and (HL) = 0x34: the byte's low digit 4 goes to A (0x14) and A's old digit 2
  // enters above the byte's high digit (0x23); RLD then turns both back.
  m.Load(kCode, {0xED, 0x67, 0xED, 0x6F});  // RRD; RLD
  EXPECT_EQ(m.Step(), 18);
  EXPECT_EQ(m.A(), 0x14);
  EXPECT_EQ(m.Mem(kData), 0x23);
  m.Step();
  EXPECT_EQ(m.A(), 0x12);
  EXPECT_EQ(m.Mem(kData), 0x34);
}

TEST(Z80EDBlocks, LdirCopiesOneByteAStep) {
  TTestMachine m;
  HL(m.cpu()).SetWord(kData);
  DE(m.cpu()).SetWord(0x7000);
  BC(m.cpu()).SetWord(3);
  m.Poke(kData, {0x11, 0x22, 0x33});
  m.F() = 0xFF;
  m.Load(kCode, {0xED, 0xB0});
  // Each repeating step copies one byte in 21 T-states and moves PC back to the ED; the last, with
  // BC reaching 0, takes 16 and falls through. R counts two fetches for each of the three steps,
  // 6.
  EXPECT_EQ(m.Step(), 21);
  EXPECT_EQ(m.Step(), 21);
  EXPECT_EQ(m.Step(), 16);
  EXPECT_EQ(m.cpu().PC, kCode + 2);
  EXPECT_EQ(HL(m.cpu()).Word(), kData + 3);
  EXPECT_EQ(DE(m.cpu()).Word(), 0x7003);
  EXPECT_EQ(BC(m.cpu()).Word(), 0);
  EXPECT_EQ(m.Mem(0x7002), 0x33);
  // S, Z, 5/3 and C kept; H, N and P/V cleared.
  EXPECT_EQ(m.F(), 0xFF & ~(kFlagH | kFlagN | kFlagPV));
  EXPECT_EQ(m.cpu().R, 6);
}

TEST(Z80EDBlocks, LddWrapsItsPointers) {
  TTestMachine m;
  HL(m.cpu()).SetWord(0x0000);
  DE(m.cpu()).SetWord(0x0000);
  // BC starts at 2 so it is still 1 after the step and P/V must be set, while HL and DE wrap from
  // 0 to 0xFFFF.
  BC(m.cpu()).SetWord(2);
  m.Load(kCode, {0xED, 0xA8});
  m.Step();
  EXPECT_EQ(HL(m.cpu()).Word(), 0xFFFF);
  EXPECT_EQ(DE(m.cpu()).Word(), 0xFFFF);
  EXPECT_EQ(m.F() & kFlagPV, kFlagPV);
}

TEST(Z80EDBlocks, CpirStopsAtTheMatch) {
  TTestMachine m;
  HL(m.cpu()).SetWord(kData);
  BC(m.cpu()).SetWord(5);
  m.Poke(kData, {0x10, 0x42, 0x10});
  m.A() = 0x42;
  m.F() = 0x00;
  m.Load(kCode, {0xED, 0xB1});
  // 0x10 does not match A = 0x42, so the first step repeats in 21 T-states; the second finds 0x42
  // and stops in 16 with BC at 3, still nonzero, hence Z, P/V and N.
  EXPECT_EQ(m.Step(), 21);
  EXPECT_EQ(m.Step(), 16);
  EXPECT_EQ(BC(m.cpu()).Word(), 3);
  EXPECT_EQ(HL(m.cpu()).Word(), kData + 2);
  EXPECT_EQ(m.F(), kFlagZ | kFlagPV | kFlagN);
}

TEST(Z80EDBlocks, CompareStepBitsFiveAndThree) {
  // A = 0x10, byte 0x01: r = 0x0F with a half borrow, so n = 0x0E: bit 1
  // gives bit 5, bit 3 gives bit 3.
  TTestMachine m;
  HL(m.cpu()).SetWord(kData);
  BC(m.cpu()).SetWord(1);
  m.Mem(kData) = 0x01;
  m.A() = 0x10;
  // C is set beforehand because the compare keeps it; H comes from the half borrow and N is always
  // set.
  m.F() = kFlagC;
  m.Load(kCode, {0xED, 0xA1});
  EXPECT_EQ(m.Step(), 16);
  EXPECT_EQ(m.F(), kFlagH | kFlag5 | kFlag3 | kFlagN | kFlagC);
  EXPECT_EQ(BC(m.cpu()).Word(), 0);
}

TEST(Z80EDBlocks, OtirPassesTheDecrementedB) {
  TTestMachine m;
  HL(m.cpu()).SetWord(kData);
  BC(m.cpu()).SetWord(0x02FE);
  m.Poke(kData, {0xAA, 0xBB});
  m.F() = 0x00;
  m.Load(kCode, {0xED, 0xB3});
  // B is decremented before each port call, so 0x02FE writes to 0x01FE then 0x00FE; the writes are
  // logged at 115 and 136, the second step starting at 121 after the first's 21 T-states.
  m.cpu().TStateCounter = 100;
  EXPECT_EQ(m.Step(), 21);
  EXPECT_EQ(m.F(), kFlagN);
  EXPECT_EQ(m.Step(), 16);
  ASSERT_EQ(m.Outputs.size(), 2u);
  EXPECT_EQ(m.Outputs[0].Port, 0x01FE);
  EXPECT_EQ(m.Outputs[0].Data, 0xAA);
  EXPECT_EQ(m.Outputs[0].TState, 115);
  EXPECT_EQ(m.Outputs[1].Port, 0x00FE);
  EXPECT_EQ(m.Outputs[1].Data, 0xBB);
  EXPECT_EQ(m.Outputs[1].TState, 136);
  EXPECT_EQ(m.F(), kFlagZ | kFlagN);
  EXPECT_EQ(HL(m.cpu()).Word(), kData + 2);
}

TEST(Z80EDBlocks, OutiAndOutdCountSixteenBeforeThePortCall) {
  for (const uint8_t op : {uint8_t{0xA3}, uint8_t{0xAB}}) {
    TTestMachine m;
    HL(m.cpu()).SetWord(kData);
    // B = 5 is decremented before the write, so the port is 0x0410; the write is logged at 116,
    // sixteen T-states after 100, and OUTI moves HL up while OUTD moves it down.
    BC(m.cpu()).SetWord(0x0510);
    m.Mem(kData) = 0x77;
    m.Load(kCode, {0xED, op});
    m.cpu().TStateCounter = 100;
    EXPECT_EQ(m.Step(), 16);
    ASSERT_EQ(m.Outputs.size(), 1u);
    EXPECT_EQ(m.Outputs[0].Port, 0x0410);
    EXPECT_EQ(m.Outputs[0].TState, 116);
    EXPECT_EQ(HL(m.cpu()).Word(), op == 0xA3 ? kData + 1 : kData - 1);
  }
}

// The block input instructions: the byte goes to (HL), the port is BC with
// B not yet decremented; S, Z, 5/3 from the new B; N from bit 7 of the
// byte; H and C from byte + (C +/- 1) > 255; P/V the parity of the low
// three bits of that sum xor B.
TEST(Z80EDBlocks, BlockInputFollowsThePublishedRules) {
  struct Case {
    const char* name;
    uint8_t op;
    uint16_t bc;
    uint8_t byte;
    uint8_t wantF;
    uint16_t wantHL;
    uint16_t wantPC;
  };
  const Case cases[] = {
      // 0x80 + 0x11 = 0x91: no carry; (1 xor B=1) = 0: even parity.
      {"INI", 0xA2, 0x0210, 0x80, kFlagN | kFlagPV, kData + 1, kCode + 2},
      // 0xF0 + 0x0F = 0xFF: no carry; (7 xor 0) = 7: odd; B = 0: Z.
      {"IND", 0xAA, 0x0110, 0xF0, kFlagZ | kFlagN, kData - 1, kCode + 2},
      // 0x7F + 0x81 = 0x100: H and C; (0 xor 0x28) = 0x28: even; B = 0x28.
      {"INIR repeats", 0xB2, 0x2980, 0x7F, kFlag5 | kFlag3 | kFlagH | kFlagC | kFlagPV, kData + 1, kCode},
      // 0x03 + 0x00 = 0x03: no carry; (3 xor 0) = 3: even; B = 0: Z, no repeat.
      {"INDR ends", 0xBA, 0x0101, 0x03, kFlagZ | kFlagPV, kData - 1, kCode + 2},
  };
  for (const Case& c : cases) {
    TTestMachine m;
    HL(m.cpu()).SetWord(kData);
    BC(m.cpu()).SetWord(c.bc);
    m.InputByte = c.byte;
    // F starts at 0xFF so every flag the step leaves clear shows as cleared.
    m.F() = 0xFF;
    m.Load(kCode, {0xED, c.op});
    EXPECT_EQ(m.Step(), 16) << c.name;
    ASSERT_EQ(m.Inputs.size(), 1u);
    EXPECT_EQ(m.Inputs[0].Port, c.bc) << c.name;
    EXPECT_EQ(m.Mem(kData), c.byte) << c.name;
    EXPECT_EQ(BC(m.cpu()).High, static_cast<uint8_t>((c.bc >> 8) - 1)) << c.name;
    EXPECT_EQ(HL(m.cpu()).Word(), c.wantHL) << c.name;
    EXPECT_EQ(m.cpu().PC, c.wantPC) << c.name;
    EXPECT_EQ(m.F(), c.wantF) << c.name;
  }
}

}  // namespace
