/*
 * Wires the processor to port handlers that log each OUT and IN into the owning machine, together
 * with the counter at the moment of the call. MachineOf gets that machine back from Context, which
 * the constructor sets to this. Step reports how far the counter grew, so a step from 1000 to 1011
 * returns 11.
 */
#include "z80_machine.h"

namespace {

TTestMachine& MachineOf(const TZ80& cpu) { return *static_cast<TTestMachine*>(cpu.Context); }

void RecordOut(TZ80& cpu, uint16_t port, uint8_t v) { MachineOf(cpu).Outputs.push_back({port, v, cpu.TStateCounter}); }

void RecordIn(TZ80& cpu, uint16_t port, uint8_t& v) {
  TTestMachine& machine = MachineOf(cpu);
  machine.Inputs.push_back({port, machine.InputByte, cpu.TStateCounter});
  v = machine.InputByte;
}

}  // namespace

TTestMachine::TTestMachine() {
  Cpu->Context = this;
  Cpu->OutPortHandler = RecordOut;
  Cpu->InPortHandler = RecordIn;
  Cpu->FrameLength = 69888;
  Cpu->TStateCounter = 1000;  // past the interrupt window unless a test says otherwise
  Cpu->I = 3;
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
