// How the instruction routines reach memory, registers, R and the T-state
// counter. Byte addresses are 16-bit; a word at address A uses bytes A and
// A + 1 without wrapping, so at 0xFFFF the high byte is the guard byte.
// Bytes fetched one at a time through PC follow PC around to address 0.
#pragma once
#include <cstdint>

#include "z80player/z80.h"

// Register codes as the opcodes encode them (6 is the byte at HL).
enum Z80RegisterCode : int { kRegB = 0, kRegC, kRegD, kRegE, kRegH, kRegL, kRegMem, kRegA };

// Register-pair codes of the loads, increments and ADD (SP) and of PUSH and
// POP (AF in the place of SP).
enum Z80PairCode : int { kPairBC = 0, kPairDE, kPairHL, kPairSP, kPairAF };

inline uint8_t ReadByte(const TZ80& cpu, uint16_t address) { return cpu.Memory.Bytes[address]; }
inline void WriteByte(TZ80& cpu, uint16_t address, uint8_t v) { cpu.Memory.Bytes[address] = v; }

inline uint16_t ReadWord(const TZ80& cpu, uint16_t address) {
  const uint32_t a = address;
  return static_cast<uint16_t>(cpu.Memory.Bytes[a] | (cpu.Memory.Bytes[a + 1] << 8));
}
inline void WriteWord(TZ80& cpu, uint16_t address, uint16_t v) {
  const uint32_t a = address;
  cpu.Memory.Bytes[a] = static_cast<uint8_t>(v & 0xFF);
  cpu.Memory.Bytes[a + 1] = static_cast<uint8_t>(v >> 8);
}

inline uint8_t FetchByte(TZ80& cpu) { return cpu.Memory.Bytes[cpu.PC++]; }
inline uint16_t FetchWord(TZ80& cpu) {
  const uint16_t v = ReadWord(cpu, cpu.PC);
  cpu.PC = static_cast<uint16_t>(cpu.PC + 2);
  return v;
}

inline void Push(TZ80& cpu, uint16_t v) {
  cpu.SP = static_cast<uint16_t>(cpu.SP - 2);
  WriteWord(cpu, cpu.SP, v);
}
inline uint16_t Pop(TZ80& cpu) {
  const uint16_t v = ReadWord(cpu, cpu.SP);
  cpu.SP = static_cast<uint16_t>(cpu.SP + 2);
  return v;
}

// Relative jump target: e is added to the address of the next instruction.
inline uint16_t RelativeTarget(uint16_t pc, uint8_t e) {
  return static_cast<uint16_t>(pc + static_cast<int8_t>(e));
}

// (X + d) modulo 65,536.
inline uint16_t IndexedAddress(const Z80_Register& x, uint8_t d) {
  return static_cast<uint16_t>(x.Word() + static_cast<int8_t>(d));
}

inline uint8_t& RegA(TZ80& cpu) { return cpu.AFRegs->High; }
inline uint8_t& RegF(TZ80& cpu) { return cpu.AFRegs->Low; }

// Register r of the set in use; the H and L slots are the halves of hl, which
// is HL itself or, on the index pages, IX or IY.
template <int r>
inline uint8_t& Reg8(TZ80& cpu, Z80_Register& hl) {
  static_assert(r != kRegMem, "the byte at HL is not a register");
  if constexpr (r == kRegB) return cpu.CommonRegs->BC.High;
  else if constexpr (r == kRegC) return cpu.CommonRegs->BC.Low;
  else if constexpr (r == kRegD) return cpu.CommonRegs->DE.High;
  else if constexpr (r == kRegE) return cpu.CommonRegs->DE.Low;
  else if constexpr (r == kRegH) return hl.High;
  else if constexpr (r == kRegL) return hl.Low;
  else return cpu.AFRegs->High;
}

// Register pair p, with hl standing in for HL.
template <int p>
inline uint16_t GetPair(TZ80& cpu, Z80_Register& hl) {
  if constexpr (p == kPairBC) return cpu.CommonRegs->BC.Word();
  else if constexpr (p == kPairDE) return cpu.CommonRegs->DE.Word();
  else if constexpr (p == kPairHL) return hl.Word();
  else if constexpr (p == kPairSP) return cpu.SP;
  else return cpu.AFRegs->Word();
}
template <int p>
inline void SetPair(TZ80& cpu, Z80_Register& hl, uint16_t v) {
  if constexpr (p == kPairBC) cpu.CommonRegs->BC.SetWord(v);
  else if constexpr (p == kPairDE) cpu.CommonRegs->DE.SetWord(v);
  else if constexpr (p == kPairHL) hl.SetWord(v);
  else if constexpr (p == kPairSP) cpu.SP = v;
  else cpu.AFRegs->SetWord(v);
}

// Undoes the R increment of a dispatcher (a prefix that yields).
inline void DecrementR(TZ80& cpu) {
  cpu.R = static_cast<uint8_t>(((cpu.R - 1) & 0x7F) | cpu.RBit7);
}

// An output instruction: its T-states are counted before the port call, so
// the handler sees the T-state at which the instruction ends.
inline void OutputAfter(TZ80& cpu, int32_t t, uint16_t port, uint8_t v) {
  AddTStates(cpu, t);
  cpu.OutPortHandler(cpu, port, v);
}
