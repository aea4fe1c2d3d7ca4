#include "z80_machine.h"

namespace {

TTestMachine* active = nullptr;

void RecordOut(TZ80& cpu, uint16_t port, uint8_t v) { active->Outputs.push_back({port, v, cpu.TStateCounter}); }

void RecordIn(TZ80& cpu, uint16_t port, uint8_t& v) {
  active->Inputs.push_back({port, active->InputByte, cpu.TStateCounter});
  v = active->InputByte;
}

}  // namespace

TTestMachine::TTestMachine() {
  active = this;
  Cpu->OutPortHandler = RecordOut;
  Cpu->InPortHandler = RecordIn;
  Cpu->FrameLength = 69888;
  Cpu->TStateCounter = 1000;  // past the interrupt window unless a test says otherwise
  Cpu->I = 3;
}

TTestMachine::~TTestMachine() {
  if (active == this) active = nullptr;
}

void TTestMachine::Poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) Cpu->Memory.Bytes[address++] = b;
}

void TTestMachine::Load(uint16_t address, std::initializer_list<uint8_t> bytes) {
  Poke(address, bytes);
  Cpu->PC = address;
}

int32_t TTestMachine::Step() {
  const int32_t before = Cpu->TStateCounter;
  Z80Step(*Cpu);
  return Cpu->TStateCounter - before;
}
