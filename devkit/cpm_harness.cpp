/*
 * Runs a program on the Z80 core as a small CP/M machine. RunCpmProgram loads the program and
 * three stubs, points the port handlers and Context at a TCpmRun, and steps the processor frame by
 * frame. The stubs' OUT instructions reach HarnessOut, which appends BDOS output to the run or
 * ends it. HarnessIn answers every read with 0xFF.
 */
#include "devkit/cpm_harness.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "z80player/z80.h"

namespace {

constexpr uint16_t kProgramStart = 0x0100;
constexpr uint16_t kBdosEntry = 0x0005;
// The stack pointer starts here, so the program's first push writes 0xFEFF and 0xFEFE, just below
// the stub.
constexpr uint16_t kBdosStub = 0xFF00;  // also the top of the program's stack
constexpr uint8_t kBdosPort = 0xFF;
constexpr uint8_t kExitPort = 0xFE;
constexpr uint8_t kBdosPrintChar = 2;
constexpr uint8_t kBdosPrintString = 9;
// The exercisers enable interrupts, so every frame starts with the counter
// already past the interrupt window: the interrupt is never accepted.
constexpr int32_t kLongFrame = 1 << 30;
constexpr int32_t kFrameStart = kInterruptWindow;

// Context points at the TCpmRun of the running RunCpmProgram call, so the handlers are only valid
// during that call.
TCpmRun& RunOf(const TZ80& cpu) { return *static_cast<TCpmRun*>(cpu.Context); }

void PrintString(TZ80& cpu) {
  uint32_t address = DE(cpu).Word();
  // Stops at '$'. Without one it reads all 65536 bytes once, wrapping from 0xFFFF to 0x0000, and
  // returns.
  for (uint32_t n = 0; n < 0x10000; ++n, ++address) {
    const char c = static_cast<char>(cpu.Memory.Bytes[address & 0xFFFF]);
    if (c == '$') return;
    RunOf(cpu).Output += c;
  }
}

void HarnessOut(TZ80& cpu, uint16_t port, uint8_t) {
  const uint8_t low = static_cast<uint8_t>(port & 0xFF);
  if (low == kExitPort) {
    RunOf(cpu).Finished = true;
    // Setting the counter to the frame length ends the inner step loop at once, and the outer loop
    // then sees Finished.
    cpu.TStateCounter = cpu.FrameLength;
  } else if (low == kBdosPort) {
    // The function number comes in C and the argument in DE; function 2 prints the character in E.
    const uint8_t function = BC(cpu).Low;
    if (function == kBdosPrintChar) RunOf(cpu).Output += static_cast<char>(DE(cpu).Low);
    if (function == kBdosPrintString) PrintString(cpu);
  }
}

void HarnessIn(TZ80&, uint16_t, uint8_t& v) { v = 0xFF; }

void Poke(TZ80& cpu, uint16_t address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) cpu.Memory.Bytes[address++] = b;
}

}  // namespace

TCpmRun RunCpmProgram(const std::vector<uint8_t>& program, uint64_t maxInstructions) {
  TCpmRun run;
  auto cpu = std::make_unique<TZ80>();
  // Program bytes that would reach the stub at 0xFF00 are dropped, so at most 0xFE00 bytes are
  // loaded.
  for (size_t i = 0; i < program.size() && kProgramStart + i < kBdosStub; ++i)
    cpu->Memory.Bytes[kProgramStart + i] = program[i];
  // 0x0000: OUT (exit),A; HALT.   0x0005: JP stub.   stub: OUT (bdos),A; RET.
  Poke(*cpu, 0x0000, {0xD3, kExitPort, 0x76});
  Poke(*cpu, kBdosEntry, {0xC3, kBdosStub & 0xFF, kBdosStub >> 8});
  Poke(*cpu, kBdosStub, {0xD3, kBdosPort, 0xC9});
  cpu->PC = kProgramStart;
  cpu->SP = kBdosStub;
  cpu->FrameLength = kLongFrame;
  cpu->TStateCounter = kFrameStart;
  cpu->OutPortHandler = HarnessOut;
  cpu->InPortHandler = HarnessIn;
  cpu->Context = &run;
  TZ80& z = *cpu;
  uint64_t steps = 0;  // a local, so that the loop keeps it in a register
  while (!run.Finished && steps < maxInstructions) {
    while (z.TStateCounter < z.FrameLength) {
      Z80Step(z);
      ++steps;
    }
    // Keeps the overshoot past FrameLength. For example, a counter of FrameLength + 3 restarts at
    // kFrameStart + 3, still past the interrupt window.
    z.TStateCounter -= z.FrameLength - kFrameStart;
  }
  run.Instructions = steps;
  return run;
}

std::vector<uint8_t> ReadBinaryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
