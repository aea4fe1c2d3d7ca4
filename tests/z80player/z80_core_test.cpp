// The processor core: interrupt window and acceptance, the R register, the
// guard byte, indexed addresses and the shared flag routines.
#include <gtest/gtest.h>

#include "z80_machine.h"
#include "z80player/z80_access.h"
#include "z80player/z80_alu.h"

namespace {

constexpr uint8_t kNop = 0x00;
constexpr uint8_t kEi = 0xFB;
constexpr uint8_t kRet = 0xC9;

// With IFF1 set and interrupt mode 1, a step that starts inside the window takes the interrupt
// instead of the NOP. It costs 12 T-states, clears IFF1, jumps to 0x0038 and pushes the NOP's
// address 0x4000.
TEST(Z80Interrupt, WindowIsTheFirst32TStates) {
  struct Case {
    int32_t start;
    bool accepted;
  };
  // Starts of 31 and 32 pin the edge: at 31 the interrupt is still taken, while at 32 the NOP runs
  // in 4 T-states and IFF1 is left alone.
  for (const Case c : {Case{0, true}, Case{31, true}, Case{32, false}, Case{1000, false}}) {
    TTestMachine m;
    m.cpu().IFF1 = true;
    m.cpu().InterruptMode = 1;
    m.cpu().SP = 0x8000;
    m.Load(0x4000, {kNop});
    m.cpu().TStateCounter = c.start;
    const int32_t t = m.Step();
    if (c.accepted) {
      EXPECT_EQ(m.cpu().PC, 0x0038) << c.start;
      EXPECT_EQ(t, 12);
      EXPECT_FALSE(m.cpu().IFF1);
      EXPECT_EQ(m.cpu().SP, 0x7FFE);
      EXPECT_EQ(ReadWord(m.cpu(), 0x7FFE), 0x4000);
    } else {
      EXPECT_EQ(m.cpu().PC, 0x4001) << c.start;
      EXPECT_EQ(t, 4);
      EXPECT_TRUE(m.cpu().IFF1);
    }
    // An accepted interrupt and a NOP each add exactly one to R.
    EXPECT_EQ(m.cpu().R, 1);
  }
}

TEST(Z80Interrupt, NotAcceptedWithInterruptsDisabled) {
  TTestMachine m;
  m.Load(0x4000, {kNop});
  m.cpu().TStateCounter = 0;
  EXPECT_EQ(m.Step(), 4);
  EXPECT_EQ(m.cpu().PC, 0x4001);
}

TEST(Z80Interrupt, InstructionAfterEIRunsFirst) {
  TTestMachine m;
  m.cpu().InterruptMode = 1;
  m.cpu().SP = 0x8000;
  m.Load(0x4000, {kEi, kNop, kNop});
  m.cpu().TStateCounter = 10;
  m.Step();  // EI
  EXPECT_TRUE(m.cpu().AfterEI);
  m.Step();  // NOP, although the window is open
  // EI moved the counter from 10 to 14 and set IFF1 itself; the NOP then moved it from 14 to 18.
  // With AfterEI clear, the third step at 18 is still inside the window, so it takes the interrupt
  // (18 + 12 = 30) and pushes 0x4002.
  EXPECT_EQ(m.cpu().TStateCounter, 18);
  EXPECT_EQ(m.cpu().PC, 0x4002);
  EXPECT_FALSE(m.cpu().AfterEI);
  m.Step();
  EXPECT_EQ(m.cpu().PC, 0x0038);
  EXPECT_EQ(m.cpu().TStateCounter, 30);
  EXPECT_EQ(ReadWord(m.cpu(), 0x7FFE), 0x4002);
}

TEST(Z80Interrupt, RoutineReturningInsideTheWindowIsInterruptedAgain) {
  TTestMachine m;
  m.cpu().IFF1 = true;
  m.cpu().InterruptMode = 1;
  m.cpu().SP = 0x8000;
  // The routine at 0x0038 re-enables interrupts and returns at once, so only the counter decides
  // whether it is entered again.
  m.Poke(0x0038, {kEi, kRet});
  m.Load(0x4000, {kNop});
  m.cpu().TStateCounter = 0;
  m.Step();  // accepted: 12
  m.Step();  // EI: 16
  m.Step();  // RET: 26
  EXPECT_EQ(m.cpu().TStateCounter, 26);
  EXPECT_EQ(m.cpu().PC, 0x4000);
  m.Step();  // accepted again: 38
  EXPECT_EQ(m.cpu().PC, 0x0038);
  // EI brings the counter to 42 and RET to 52, so this return lands past the window.
  m.Step();
  m.Step();
  EXPECT_EQ(m.cpu().TStateCounter, 52);
  EXPECT_EQ(m.cpu().PC, 0x4000);
  m.Step();  // the window is closed: the NOP runs
  EXPECT_EQ(m.cpu().PC, 0x4001);
}

TEST(Z80Interrupt, Mode2ReadsTheVectorAtIx256Plus255) {
  struct Case {
    uint8_t i;
    uint16_t expected;
  };
  // The vector address is I * 256 + 255. I = 3 reads 0x03FF and 0x0400, giving 0x1234. I = 0xFF
  // reads its low byte at 0xFFFF and its high byte from the guard byte, giving 0xAB56 and not
  // 0xCD56.
  for (const Case c : {Case{0x03, 0x1234}, Case{0xFF, 0xAB56}}) {
    TTestMachine m;
    m.cpu().IFF1 = true;
    m.cpu().InterruptMode = 2;
    m.cpu().I = c.i;
    m.cpu().SP = 0x8000;
    m.Poke(0x03FF, {0x34, 0x12});
    m.Poke(0xFFFF, {0x56});
    m.Mem(kZ80GuardByte) = 0xAB;
    m.Mem(0x0000) = 0xCD;  // not the high byte of a word at 0xFFFF
    m.Load(0x4000, {kNop});
    m.cpu().TStateCounter = 0;
    EXPECT_EQ(m.Step(), 18);
    EXPECT_EQ(m.cpu().PC, c.expected);
  }
}

// SP = 1 drops to 0xFFFF, so the return address 0x4321 is written as 0x21 at 0xFFFF and 0x43 into
// the guard byte, and 0x0000 keeps its value.
TEST(Z80Interrupt, PushAtTheTopOfMemoryWritesTheGuardByte) {
  TTestMachine m;
  m.cpu().IFF1 = true;
  m.cpu().InterruptMode = 1;
  m.cpu().SP = 0x0001;
  m.Load(0x4321, {kNop});
  m.Mem(0x0000) = 0x77;
  m.cpu().TStateCounter = 0;
  m.Step();
  EXPECT_EQ(m.cpu().SP, 0xFFFF);
  EXPECT_EQ(m.Mem(0xFFFF), 0x21);
  EXPECT_EQ(m.Mem(kZ80GuardByte), 0x43);
  EXPECT_EQ(m.Mem(0x0000), 0x77);
}

TEST(Z80Refresh, BitSevenStaysAsLdRALeftIt) {
  TTestMachine m;
  m.A() = 0x80;
  m.Load(0x4000, {0xED, 0x4F});  // LD R,A
  m.Step();
  EXPECT_EQ(m.cpu().R, 0x80);
  EXPECT_EQ(m.cpu().RBit7, 0x80);
  // Bit 7 comes from RBit7 and only the low seven bits count: 200 mod 128 = 72 = 0x48, and 0x80 |
  // 0x48 = 0xC8.
  for (int i = 0; i < 200; ++i) m.Step();  // NOPs
  EXPECT_EQ(m.cpu().R, 0xC8);
}

TEST(Z80Refresh, LdARSeesBothIncrementsOfItself) {
  TTestMachine m;
  m.A() = 0x7F;
  m.Load(0x4000, {0xED, 0x4F, 0xED, 0x5F});  // LD R,A; LD A,R
  m.Step();
  m.Step();
  // LD R,A sets R to 0x7F. LD A,R then sees its own two increments, the ED byte and its second
  // byte, which wrap the low seven bits to 0x01.
  EXPECT_EQ(m.A(), 0x01);
}

TEST(Z80Refresh, YieldingPrefixCountsOnceAndBlocksTheInterrupt) {
  TTestMachine m;
  m.cpu().IFF1 = true;
  m.cpu().InterruptMode = 1;
  m.cpu().SP = 0x8000;
  m.Load(0x4000, {0xDD, 0xDD, 0x21, 0x34, 0x12});
  m.cpu().TStateCounter = 0;
  m.cpu().AfterEI = true;  // the first step runs the first prefix
  EXPECT_EQ(m.Step(), 4);
  // A prefix that is followed by another prefix ends the step alone after 4 T-states and leaves
  // AfterEI set. The interrupt therefore stays blocked for the instruction that the second prefix
  // starts.
  EXPECT_TRUE(m.cpu().AfterEI);
  EXPECT_EQ(m.cpu().PC, 0x4001);
  EXPECT_EQ(m.cpu().R, 1);
  EXPECT_EQ(m.Step(), 14);  // inside the window, yet no interrupt
  EXPECT_EQ(m.cpu().IX.Word(), 0x1234);
  EXPECT_EQ(m.cpu().PC, 0x4005);
  EXPECT_EQ(m.cpu().R, 3);
}

TEST(Z80Memory, IndexedAddressesWrapAt64K) {
  // 0xFFF0 + 0x7F = 0x1006F, which wraps to 0x006F. A displacement of 0x80 is -128, so 0x0005 -
  // 128 gives 0xFF85.
  EXPECT_EQ(IndexedAddress(Z80_Register{0xF0, 0xFF}, 0x7F), 0x006F);
  EXPECT_EQ(IndexedAddress(Z80_Register{0x05, 0x00}, 0x80), 0xFF85);
}

TEST(Z80Memory, WordAccessAtTopUsesTheGuardByte) {
  TTestMachine m;
  m.cpu().SP = 0xFFFF;
  m.Poke(0xFFFF, {0x11});
  m.Mem(kZ80GuardByte) = 0x22;
  m.Mem(0x0000) = 0x33;
  m.Load(0x4000, {0xE1});  // POP HL
  EXPECT_EQ(m.Step(), 10);
  // The low byte comes from 0xFFFF and the high byte from the guard byte (0x22), not from 0x0000
  // (0x33). SP then wraps to 0x0001.
  EXPECT_EQ(HL(m.cpu()).Word(), 0x2211);
  EXPECT_EQ(m.cpu().SP, 0x0001);
}

TEST(Z80Memory, OperandAfterTopComesFromTheGuardByte) {
  TTestMachine m;
  m.Poke(0xFFFE, {0x21, 0x44});  // LD HL,nn with its operand at 0xFFFF
  m.Mem(kZ80GuardByte) = 0x55;
  m.Mem(0x0000) = 0x66;
  m.cpu().PC = 0xFFFE;
  m.Step();
  EXPECT_EQ(HL(m.cpu()).Word(), 0x5544);
  EXPECT_EQ(m.cpu().PC, 0x0001);
}

TEST(Z80Memory, SingleBytesFollowPCAroundToZero) {
  TTestMachine m;
  m.Poke(0xFFFF, {0x3E});  // LD A,n
  m.Mem(kZ80GuardByte) = 0x55;
  m.Mem(0x0000) = 0x66;
  m.cpu().PC = 0xFFFF;
  m.Step();
  // A one-byte operand fetched after 0xFFFF comes from 0x0000 (0x66). The second byte of a word is
  // different: the guard byte supplies it.
  EXPECT_EQ(m.A(), 0x66);
  EXPECT_EQ(m.cpu().PC, 0x0001);
}

struct TFlagCase {
  const char* name;
  void (*run)(TZ80&);
  uint8_t a;      // A before
  uint8_t f;      // F before
  uint8_t wantA;  // A after
  uint8_t wantF;  // F after
};

TEST(Z80FlagRoutines, Vectors) {
  // CpA takes bits 5 and 3 from its operand, not from the difference. 0x00 - 0x28 = 0xD8 gives S,
  // H, N and C, and 0x28 adds 0x20 and 0x08, making 0xBB.
  const TFlagCase cases[] = {
      {"Add8 7F+01", [](TZ80& c) { Add8(c, 0x7F, 0x01, 0); }, 0, 0, 0x80, 0x94},
      {"Add8 FF+01", [](TZ80& c) { Add8(c, 0xFF, 0x01, 0); }, 0, 0, 0x00, 0x51},
      {"Sub8 80-01", [](TZ80& c) { Sub8(c, 0x80, 0x01, 0); }, 0, 0, 0x7F, 0x3E},
      {"CpA 28", [](TZ80& c) { CpA(c, 0x28); }, 0x00, 0, 0x00, 0xBB},
      {"XOR A", [](TZ80& c) { XorA(c, RegA(c)); }, 0x5A, 0xFF, 0x00, 0x44},
  };
  for (const TFlagCase& c : cases) {
    TTestMachine m;
    m.A() = c.a;
    m.F() = c.f;
    c.run(m.cpu());
    EXPECT_EQ(m.A(), c.wantA) << c.name;
    EXPECT_EQ(m.F(), c.wantF) << c.name;
  }
}

TEST(Z80FlagRoutines, Add16KeepsSignZeroParity) {
  for (const uint8_t before : {uint8_t{0x00}, uint8_t{0xC4}}) {
    TTestMachine m;
    m.F() = static_cast<uint8_t>(before | kFlagN | kFlagC);
    Z80_Register hl{0xFF, 0x0F};
    Add16(m.cpu(), hl, 0x0001);
    EXPECT_EQ(hl.Word(), 0x1000);
    // 0x0FFF + 1 carries out of bit 11 and sets H. N and C are cleared, and bits 5 and 3 of the
    // high byte 0x10 are zero. S, Z and P/V stay as they were.
    EXPECT_EQ(m.F(), before | kFlagH);
  }
}

TEST(Z80FlagRoutines, ClockHookWithoutCallbackDoesNothing) {
  TFrmMain form;
  // With no AYFrequencyCallback set, the hook must return without effect; once it is set, the
  // callback receives CallbackContext and the frequency.
  form.CallAYFrequencyHook(1000000);
  int32_t seen = 0;
  form.AYFrequencyCallback = [](void* context, int32_t freq) { *static_cast<int32_t*>(context) = freq; };
  form.CallbackContext = &seen;
  form.CallAYFrequencyHook(1000000);
  EXPECT_EQ(seen, 1000000);
}

}  // namespace
