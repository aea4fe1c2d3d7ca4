// The unprefixed page where the processor has rules of its own: HALT, DAA,
// the flag instructions, the port instructions and the exchanges.
#include <gtest/gtest.h>

#include "z80_machine.h"

namespace {

constexpr uint8_t kHalt = 0x76;
constexpr int32_t kFrame = 69888;

struct THaltCase {
  int32_t start;
  bool iff1;
  int32_t tstates;
  uint16_t pcAfter;  // HALT at 0x4000
};

TEST(Z80Halt, RepeatsOrSkipsToTheFrameEnd) {
  // With IFF1 set, HALT runs to the frame end and moves PC past itself. It counts FrameLength
  // minus the start, rounded up to a multiple of 4, so a start of 100 gives 69788. With IFF1
  // clear, HALT repeats in place.
  const THaltCase cases[] = {
      {100, false, 4, 0x4000},      // repeats itself
      {100, true, 69788, 0x4001},   // the rest of the frame
      {69883, true, 8, 0x4001},     // 5 rounded up to 8
      {69884, true, 4, 0x4001},     // the next frame starts inside the window
      {10, true, 4, 0x4001},        // the next step is inside this frame's window
  };
  for (const THaltCase& c : cases) {
    TTestMachine m;
    m.cpu().IFF1 = c.iff1;
    m.Load(0x4000, {kHalt});
    m.cpu().TStateCounter = c.start;
    // Only the start of 10 lies below the window, so only that case runs as a HALT straight after
    // EI.
    m.cpu().AfterEI = c.start < kInterruptWindow;  // a HALT right after EI
    EXPECT_EQ(m.Step(), c.tstates) << c.start;
    EXPECT_EQ(m.cpu().PC, c.pcAfter) << c.start;
    EXPECT_EQ(m.cpu().R, 1) << "one R increment however long the HALT";
  }
}

TEST(Z80Halt, InterruptAfterTheSkipReturnsPastTheHalt) {
  TTestMachine m;
  m.cpu().IFF1 = true;
  m.cpu().InterruptMode = 1;
  m.cpu().SP = 0x8000;
  m.Load(0x4000, {kHalt});
  m.cpu().TStateCounter = 100;
  while (m.cpu().TStateCounter < m.cpu().FrameLength) m.Step();
  EXPECT_EQ(m.cpu().TStateCounter, kFrame);
  // Subtracting FrameLength, as a frame loop would, brings the counter back to 0. The next step
  // then takes the interrupt and pushes 0x4001, the byte after the HALT.
  m.cpu().TStateCounter -= m.cpu().FrameLength;
  m.Step();
  EXPECT_EQ(m.cpu().PC, 0x0038);
  EXPECT_EQ(m.Mem(0x7FFE), 0x01);
  EXPECT_EQ(m.Mem(0x7FFF), 0x40);
}

TEST(Z80Halt, EIThenHaltInsideTheWindow) {
  TTestMachine m;
  m.cpu().InterruptMode = 1;
  m.cpu().SP = 0x8000;
  m.Load(0x4000, {0xFB, kHalt});
  m.cpu().TStateCounter = 10;
  m.Step();
  EXPECT_EQ(m.Step(), 4);  // the HALT runs despite the window; 18 is inside it
  EXPECT_EQ(m.cpu().TStateCounter, 18);
  m.Step();
  EXPECT_EQ(m.cpu().PC, 0x0038);
  // EI ran from 10 to 14 and HALT from 14 to 18. The interrupt then pushes 0x4002, so the routine
  // returns past the HALT.
  EXPECT_EQ(m.Mem(0x7FFE), 0x02);
}

TEST(Z80Halt, DisabledHaltStaysForever) {
  TTestMachine m;
  m.Load(0x4000, {kHalt});
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.Step(), 4);
  EXPECT_EQ(m.cpu().PC, 0x4000);
  // Each repetition of a HALT with interrupts off adds 4 T-states and one to R.
  EXPECT_EQ(m.cpu().R, 10);
}

struct TFlagInstructionCase {
  const char* name;
  std::vector<uint8_t> code;
  uint8_t a, f;
  uint8_t wantA, wantF;
};

TEST(Z80FlagInstructions, Vectors) {
  // ADD gives 0x15 + 0x27 = 0x3C, and DAA adds 6 for the low nibble 0xC, reaching 0x42 with H and
  // even parity (0x14). SCF and CCF take bits 5 and 3 from A, so A = 0x28 puts 0x28 into the
  // flags.
  const TFlagInstructionCase cases[] = {
      // ADD A,0x27 with A = 0x15, then DAA.
      {"ADD; DAA", {0xC6, 0x27, 0x27}, 0x15, 0x00, 0x42, 0x14},
      {"DAA 9A", {0x27}, 0x9A, 0x00, 0x00, 0x55},
      // SUB 0x18 from 0x42 (0x2A, H and N), DAA corrects to 0x24.
      {"SUB; DAA", {0xD6, 0x18, 0x27}, 0x42, 0x00, 0x24, 0x02 | 0x04 | 0x20},
      {"SCF", {0x37}, 0x28, 0xC4, 0x28, 0xC4 | 0x29},
      {"SCF clears H and N", {0x37}, 0x00, 0x12, 0x00, 0x01},
      {"CCF with C", {0x3F}, 0x00, 0x01, 0x00, 0x10},
      {"CCF without C", {0x3F}, 0x28, 0x02, 0x28, 0x29},
      {"CPL", {0x2F}, 0x0F, 0x01, 0xF0, 0x01 | 0x10 | 0x02 | 0x20},
      {"RLCA", {0x07}, 0x81, 0xC4, 0x03, 0xC4 | 0x01},
      {"RRA", {0x1F}, 0x01, 0x00, 0x00, 0x01},
      {"RLA with C", {0x17}, 0x14, 0x01, 0x29, 0x28},
  };
  for (const TFlagInstructionCase& c : cases) {
    TTestMachine m;
    m.A() = c.a;
    m.F() = c.f;
    // Load with no bytes only sets PC to 0x4000. The case's bytes are copied afterwards, and the
    // loop that follows steps until PC passes them, so cases with several instructions run in
    // full.
    m.Load(0x4000, {});
    for (uint32_t k = 0; k < c.code.size(); ++k) m.Mem(0x4000 + k) = c.code[k];
    while (m.cpu().PC < 0x4000 + c.code.size()) m.Step();
    EXPECT_EQ(m.A(), c.wantA) << c.name;
    EXPECT_EQ(m.F(), c.wantF) << c.name;
  }
}

TEST(Z80Ports, OutNAWritesAfterItsCount) {
  TTestMachine m;
  m.A() = 0xFF;
  m.Load(0x4000, {0xD3, 0xFD});
  m.cpu().TStateCounter = 1000;
  EXPECT_EQ(m.Step(), 11);
  ASSERT_EQ(m.Outputs.size(), 1u);
  EXPECT_EQ(m.Outputs[0].Port, 0xFFFD);
  EXPECT_EQ(m.Outputs[0].Data, 0xFF);
  // The port is A * 256 + n, and the handler sees 1000 + 11, after the instruction's own count.
  EXPECT_EQ(m.Outputs[0].TState, 1011);
}

TEST(Z80Ports, InANReadsBeforeItsCount) {
  TTestMachine m;
  m.A() = 0x12;
  m.F() = 0xA5;
  m.InputByte = 0x00;
  m.Load(0x4000, {0xDB, 0xFE});
  m.cpu().TStateCounter = 1000;
  EXPECT_EQ(m.Step(), 11);
  ASSERT_EQ(m.Inputs.size(), 1u);
  EXPECT_EQ(m.Inputs[0].Port, 0x12FE);
  // IN A,(n) forms its port from the old A (0x12FE) and calls the handler at 1000, before adding
  // its 11.
  EXPECT_EQ(m.Inputs[0].TState, 1000);
  EXPECT_EQ(m.A(), 0x00);
  EXPECT_EQ(m.F(), 0xA5);  // flags unchanged
}

// A handler may install other handlers; the next port instruction uses them.
void SecondOut(TZ80& cpu, uint16_t, uint8_t v) { cpu.IX.Low = v; }
void SwitchingOut(TZ80& cpu, uint16_t, uint8_t) { cpu.OutPortHandler = SecondOut; }

TEST(Z80Ports, HandlersMayReplaceThemselves) {
  TTestMachine m;
  m.cpu().OutPortHandler = SwitchingOut;
  m.A() = 0x5A;
  m.Load(0x4000, {0xD3, 0x01, 0xD3, 0x02});
  m.Step();
  EXPECT_EQ(m.cpu().OutPortHandler, SecondOut);
  // The first OUT swapped the handler, so the second OUT goes to SecondOut, which puts A (0x5A)
  // into IX's low byte.
  m.Step();
  EXPECT_EQ(m.cpu().IX.Low, 0x5A);
}

TEST(Z80Exchanges, SwapThePointersNotTheContents) {
  TTestMachine m;
  TZ80& cpu = m.cpu();
  BC(cpu).SetWord(0x1111);
  AF(cpu).SetWord(0x2222);
  cpu.AltCommonRegs->BC.SetWord(0x3333);
  cpu.AltAFRegs->SetWord(0x4444);
  m.Load(0x4000, {0xD9, 0x08});  // EXX; EX AF,AF'
  m.Step();
  // EXX and EX AF,AF' move the CommonRegs and AFRegs pointers to the other storage slot. The
  // values set through the Alt pointers become current, while slot 0 keeps 0x1111 and 0x2222.
  EXPECT_EQ(cpu.CommonRegs, &cpu.CommonRegisterStorage[1]);
  EXPECT_EQ(BC(cpu).Word(), 0x3333);
  m.Step();
  EXPECT_EQ(cpu.AFRegs, &cpu.AFStorage[1]);
  EXPECT_EQ(AF(cpu).Word(), 0x4444);
  EXPECT_EQ(cpu.CommonRegisterStorage[0].BC.Word(), 0x1111);
  EXPECT_EQ(cpu.AFStorage[0].Word(), 0x2222);
}

TEST(Z80Exchanges, ExSpHlAtTheTopUsesTheGuardByte) {
  TTestMachine m;
  m.cpu().SP = 0xFFFF;
  HL(m.cpu()).SetWord(0xBEEF);
  m.Mem(0xFFFF) = 0x34;
  m.Mem(kZ80GuardByte) = 0x12;
  m.Load(0x4000, {0xE3});
  EXPECT_EQ(m.Step(), 19);
  // The word is read as 0x34 from 0xFFFF and 0x12 from the guard byte. HL's 0xEF and 0xBE are then
  // written back to the same two places, so 0x0000 stays 0.
  EXPECT_EQ(HL(m.cpu()).Word(), 0x1234);
  EXPECT_EQ(m.Mem(0xFFFF), 0xEF);
  EXPECT_EQ(m.Mem(kZ80GuardByte), 0xBE);
  EXPECT_EQ(m.Mem(0x0000), 0x00);
}

TEST(Z80Calls, CallPushesTheAddressAfterTheInstruction) {
  TTestMachine m;
  m.cpu().SP = 0x8000;
  m.Load(0x4000, {0xCD, 0x34, 0x12});
  EXPECT_EQ(m.Step(), 17);
  EXPECT_EQ(m.cpu().PC, 0x1234);
  EXPECT_EQ(m.Mem(0x7FFE), 0x03);
  EXPECT_EQ(m.Mem(0x7FFF), 0x40);
  // Load also moves PC to 0x5000, so RST pushes 0x5001 at 0x7FFC, below the CALL's return address.
  m.Load(0x5000, {0xFF});  // RST 38h
  EXPECT_EQ(m.Step(), 11);
  EXPECT_EQ(m.cpu().PC, 0x0038);
  EXPECT_EQ(m.Mem(0x7FFC), 0x01);
  EXPECT_EQ(m.Mem(0x7FFD), 0x50);
}

}  // namespace
