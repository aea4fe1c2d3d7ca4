// The DD and FD pages (one table for IX and IY) and the DDCB/FDCB page.
// Most index routines are the unprefixed routine run with the index register
// in the place of HL, 4 T-states dearer: this gives the XH/XL forms, ADD X,rr,
// PUSH/POP X, JP (X), and the plain +4 for codes that do not involve HL.
// Only the (HL) forms become (X+d) forms, which keep H and L themselves.
#include <array>
#include <cstddef>
#include <utility>

#include "z80player/z80_alu.h"
#include "z80player/z80_main_ops.h"
#include "z80player/z80_pages.h"

namespace {

constexpr int32_t kPrefixTStates = 4;

template <std::size_t op>
int32_t WithIndexForHl(TZ80& cpu, Z80_Register& X) {
  constexpr z80main::TShapeProc routine = z80main::kMainShapes[op];
  return routine(cpu, X) + kPrefixTStates;
}

// Reads the displacement d at PC and gives (X + d).
uint16_t FetchIndexedAddress(TZ80& cpu, const Z80_Register& X) { return IndexedAddress(X, FetchByte(cpu)); }

int32_t IncIndexed(TZ80& cpu, Z80_Register& X) {
  Inc8(cpu, cpu.Memory.Bytes[FetchIndexedAddress(cpu, X)]);
  return 23;
}
int32_t DecIndexed(TZ80& cpu, Z80_Register& X) {
  Dec8(cpu, cpu.Memory.Bytes[FetchIndexedAddress(cpu, X)]);
  return 23;
}
// LD (X+d),n: d and n are the two operand bytes at PC and PC + 1.
int32_t LdIndexedImm(TZ80& cpu, Z80_Register& X) {
  const uint32_t pc = cpu.PC;
  const uint8_t d = cpu.Memory.Bytes[pc];
  const uint8_t n = cpu.Memory.Bytes[pc + 1];
  cpu.PC = static_cast<uint16_t>(cpu.PC + 2);
  WriteByte(cpu, IndexedAddress(X, d), n);
  return 19;
}
template <int r>
int32_t LdRegIndexed(TZ80& cpu, Z80_Register& X) {
  const uint16_t address = FetchIndexedAddress(cpu, X);
  Reg8<r>(cpu, HL(cpu)) = ReadByte(cpu, address);
  return 19;
}
template <int r>
int32_t LdIndexedReg(TZ80& cpu, Z80_Register& X) {
  const uint16_t address = FetchIndexedAddress(cpu, X);
  WriteByte(cpu, address, Reg8<r>(cpu, HL(cpu)));
  return 19;
}
template <int op>
int32_t AluIndexed(TZ80& cpu, Z80_Register& X) {
  const uint16_t address = FetchIndexedAddress(cpu, X);
  z80main::AluOp<op>(cpu, ReadByte(cpu, address));
  return 19;
}

// A prefix followed by another prefix: the following one starts a new
// instruction, and the interrupt may not come between them.
template <std::size_t op>
int32_t YieldToPrefix(TZ80& cpu, Z80_Register&) {
  cpu.AfterEI = true;
  cpu.PC = static_cast<uint16_t>(cpu.PC - 1);
  DecrementR(cpu);
  return kPrefixTStates;
}

template <std::size_t op>
constexpr TIndexOpcodeProc IndexRoutine() {
  constexpr int y = (op >> 3) & 7;
  constexpr int z = op & 7;
  constexpr bool loadBlock = op >= 0x40 && op < 0x80 && op != 0x76;
  if constexpr (op == 0x34) return IncIndexed;
  else if constexpr (op == 0x35) return DecIndexed;
  else if constexpr (op == 0x36) return LdIndexedImm;
  else if constexpr (loadBlock && z == kRegMem) return LdRegIndexed<y>;
  else if constexpr (loadBlock && y == kRegMem) return LdIndexedReg<z>;
  else if constexpr (op >= 0x80 && op < 0xC0 && z == kRegMem) return AluIndexed<y>;
  else if constexpr (op == 0xCB) return ExecuteIndexCB;
  else if constexpr (op == 0xDD || op == 0xED || op == 0xFD) return YieldToPrefix<op>;
  else return WithIndexForHl<op>;
}

template <std::size_t... op>
constexpr std::array<TIndexOpcodeProc, 256> MakeIndexTable(std::index_sequence<op...>) {
  return {IndexRoutine<op>()...};
}

// DDCB/FDCB: the operation works on the byte at the effective address and,
// except for BIT and z = 6, copies the result into B, C, D, E, H, L or A
// (H and L of the set in use, never the index halves).
template <std::size_t op>
int32_t IndexCBRoutine(TZ80& cpu, uint16_t address) {
  constexpr int x = op >> 6;
  constexpr int y = (op >> 3) & 7;
  constexpr int z = op & 7;
  uint8_t v = ReadByte(cpu, address);
  BitOperation<x, y>(cpu, v);
  if constexpr (x == 1) {
    return 20;
  } else {
    WriteByte(cpu, address, v);
    if constexpr (z != kRegMem) Reg8<z>(cpu, HL(cpu)) = v;
    return 23;
  }
}

template <std::size_t... op>
constexpr std::array<TIndexCBOpcodeProc, 256> MakeIndexCBTable(std::index_sequence<op...>) {
  return {&IndexCBRoutine<op>...};
}

}  // namespace

constexpr std::array<TIndexOpcodeProc, 256> IndexOpcodeTable = MakeIndexTable(std::make_index_sequence<256>());
constexpr std::array<TIndexCBOpcodeProc, 256> IndexCBOpcodeTable =
    MakeIndexCBTable(std::make_index_sequence<256>());
