// Random bytes run as code, with random registers and short frames: every
// access stays inside the 65,537-byte memory (the sanitizer build checks),
// and the counter keeps moving forward.
#include <gtest/gtest.h>

#include "z80_machine.h"

namespace {

constexpr int kPrograms = 200;
constexpr int kStepsPerProgram = 50000;
constexpr int32_t kShortFrame = 2000;

struct TXorShift {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  uint16_t Word() { return static_cast<uint16_t>(Next() >> 8); }
};

TEST(Z80RandomPrograms, StayInsideMemory) {
  TXorShift rng{0x2545F491};
  for (int p = 0; p < kPrograms; ++p) {
    TTestMachine m;
    TZ80& cpu = m.cpu();
    for (uint8_t& b : cpu.Memory.Bytes) b = static_cast<uint8_t>(rng.Next());
    for (TCommonRegisters& set : cpu.CommonRegisterStorage) {
      set.BC.SetWord(rng.Word());
      set.DE.SetWord(rng.Word());
      set.HL.SetWord(rng.Word());
    }
    cpu.AFStorage[0].SetWord(rng.Word());
    cpu.IX.SetWord(rng.Word());
    cpu.IY.SetWord(rng.Word());
    // Edges of the address space for the stack and the code.
    cpu.SP = (p % 4 == 0) ? 0xFFFF : (p % 4 == 1 ? 0x0000 : rng.Word());
    cpu.PC = (p % 3 == 0) ? 0xFFFE : rng.Word();
    cpu.I = static_cast<uint8_t>(p % 2 == 0 ? 0xFF : rng.Next());
    cpu.IFF1 = true;
    cpu.InterruptMode = p % 3;
    cpu.FrameLength = kShortFrame;
    cpu.TStateCounter = 0;
    m.InputByte = static_cast<uint8_t>(rng.Next());
    int64_t total = 0;
    for (int i = 0; i < kStepsPerProgram; ++i) {
      const int32_t t = m.Step();
      ASSERT_GE(t, 4);
      ASSERT_LE(t, kShortFrame + 8);
      total += t;
      if (cpu.TStateCounter >= cpu.FrameLength) cpu.TStateCounter -= cpu.FrameLength;
    }
    EXPECT_GE(total, 4 * kStepsPerProgram);
  }
}

}  // namespace
