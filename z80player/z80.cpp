// The step of the processor: the R increment, the maskable interrupt and the
// prefix dispatch. The interrupt is accepted by every step that begins in
// the first 32 T-states of the frame while IFF1 is set and no EI or yielding
// prefix blocks it; there is no NMI and no interrupt acknowledge cycle.
#include "z80player/z80.h"

#include "z80player/z80_access.h"
#include "z80player/z80_pages.h"

namespace {

constexpr uint16_t kMode1Vector = 0x0038;
constexpr int32_t kMode2AcceptTStates = 18;
constexpr int32_t kOtherModesAcceptTStates = 12;
constexpr uint8_t kDataBusByte = 0xFF;  // the byte an IM 2 vector is read with

bool InterruptAccepted(const TZ80& cpu) {
  return cpu.IFF1 && !cpu.AfterEI && cpu.TStateCounter < kInterruptWindow;
}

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

}  // namespace

void Z80Step(TZ80& cpu) {
  IncrementR(cpu);
  if (InterruptAccepted(cpu)) {
    AcceptInterrupt(cpu);
    return;
  }
  cpu.AfterEI = false;
  // The routine may itself add to TStateCounter (output instructions), so
  // the counter is read only after it has run.
  const int32_t t = Z80Execute(cpu);
  AddTStates(cpu, t);
}

int32_t Z80Execute(TZ80& cpu) {
  const uint8_t opcode = FetchByte(cpu);
  return MainOpcodeTable[opcode](cpu);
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
