// The interrupt acceptance and the prefix dispatch (the step itself is inline
// in z80.h). There is no NMI and no interrupt acknowledge cycle.
#include "z80player/z80.h"

#include "z80player/z80_access.h"
#include "z80player/z80_pages.h"

namespace {

constexpr uint16_t kMode1Vector = 0x0038;
constexpr int32_t kMode2AcceptTStates = 18;
constexpr int32_t kOtherModesAcceptTStates = 12;
constexpr uint8_t kDataBusByte = 0xFF;  // the byte an IM 2 vector is read with

}  // namespace

void AcceptInterrupt(TZ80& cpu) {
  cpu.IFF1 = false;
  Push(cpu, cpu.PC);
  if (cpu.InterruptMode == 2) {
    cpu.PC = ReadWord(cpu, static_cast<uint16_t>((cpu.I << 8) | kDataBusByte));
    AddTStates(cpu, kMode2AcceptTStates);
  } else {
    cpu.PC = kMode1Vector;
    AddTStates(cpu, kOtherModesAcceptTStates);
  }
}

int32_t ExecuteCB(TZ80& cpu) {
  const uint8_t opcode = FetchByte(cpu);
  IncrementR(cpu);
  return CBOpcodeTable[opcode](cpu);
}

int32_t ExecuteED(TZ80& cpu) {
  const uint8_t opcode = FetchByte(cpu);
  IncrementR(cpu);
  return EDOpcodeTable[opcode](cpu);
}

int32_t ExecuteDD(TZ80& cpu) {
  const uint8_t opcode = FetchByte(cpu);
  IncrementR(cpu);
  return IndexOpcodeTable[opcode](cpu, cpu.IX);
}

int32_t ExecuteFD(TZ80& cpu) {
  const uint8_t opcode = FetchByte(cpu);
  IncrementR(cpu);
  return IndexOpcodeTable[opcode](cpu, cpu.IY);
}

int32_t ExecuteIndexCB(TZ80& cpu, Z80_Register& X) {
  const uint8_t d = FetchByte(cpu);
  const uint8_t opcode = FetchByte(cpu);
  return IndexCBOpcodeTable[opcode](cpu, IndexedAddress(X, d));
}
