// Runs arbitrary bytes as Z80 code and data: the input sets the registers,
// the interrupt state and the frame position, then fills memory (the guard
// byte included). Short frames let the interrupt, HALT skips and block
// repeats meet; the sanitizers catch any access outside the memory.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "z80player/z80.h"

namespace {

constexpr size_t kHeaderSize = 32;
constexpr int kSteps = 20000;
constexpr int32_t kShortFrame = 3000;

// The input bytes the port reads answer with, in turn: the processor's context.
struct TFuzzInput {
  const uint8_t* Bytes = nullptr;
  size_t Size = 0;
  size_t Index = 0;
};

void FuzzOut(TZ80& cpu, uint16_t port, uint8_t v) {
  if ((port & 0xFF) == 0xFE && v == 0xFE) cpu.OutPortHandler = FuzzOut;  // a handler may replace itself
}

void FuzzIn(TZ80& cpu, uint16_t, uint8_t& v) {
  TFuzzInput& in = *static_cast<TFuzzInput*>(cpu.Context);
  v = in.Size == 0 ? 0xFF : in.Bytes[in.Index++ % in.Size];
}

uint16_t WordAt(const uint8_t* d, size_t i) { return static_cast<uint16_t>(d[i] | (d[i + 1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderSize) return 0;
  auto cpu = std::make_unique<TZ80>();
  TZ80& z = *cpu;
  z.AFStorage[0].SetWord(WordAt(data, 0));
  z.CommonRegisterStorage[0].BC.SetWord(WordAt(data, 2));
  z.CommonRegisterStorage[0].DE.SetWord(WordAt(data, 4));
  z.CommonRegisterStorage[0].HL.SetWord(WordAt(data, 6));
  z.AFStorage[1].SetWord(WordAt(data, 8));
  z.CommonRegisterStorage[1].BC.SetWord(WordAt(data, 10));
  z.IX.SetWord(WordAt(data, 12));
  z.IY.SetWord(WordAt(data, 14));
  z.SP = WordAt(data, 16);
  z.PC = WordAt(data, 18);
  z.I = data[20];
  z.R = data[21];
  z.RBit7 = data[21] & 0x80;
  z.IFF1 = (data[22] & 1) != 0;
  z.AfterEI = (data[22] & 2) != 0;
  z.InterruptMode = data[23] % 3;
  z.FrameLength = kShortFrame;
  z.TStateCounter = WordAt(data, 24) % kShortFrame;
  z.OutPortHandler = FuzzOut;
  z.InPortHandler = FuzzIn;
  TFuzzInput input{data, size, 0};
  z.Context = &input;
  const size_t memoryBytes = size - kHeaderSize < kZ80MemorySize ? size - kHeaderSize : kZ80MemorySize;
  for (size_t i = 0; i < memoryBytes; ++i) z.Memory.Bytes[i] = data[kHeaderSize + i];
  for (int i = 0; i < kSteps; ++i) {
    Z80Step(z);
    if (z.TStateCounter >= z.FrameLength) z.TStateCounter -= z.FrameLength;
  }
  return 0;
}
