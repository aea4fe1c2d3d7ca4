// The routines of the unprefixed page, written once for both uses: each takes
// the register that plays HL (HL itself on the main page, IX or IY when an
// index prefix runs the same routine and adds 4 T-states). Routines that
// never involve HL ignore it, and EX DE,HL always exchanges the real HL.
// kMainShapes maps every opcode to its routine.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "z80player/z80_alu.h"
#include "z80player/z80_pages.h"

namespace z80main {

using TShapeProc = int32_t (*)(TZ80& cpu, Z80_Register& hl);

// Condition codes cc: NZ, Z, NC, C, PO, PE, P, M.
template <int cc>
inline bool Condition(const TZ80& cpu) {
  // The condition number cc picks its flag by cc >> 1 (NZ and Z test Z, NC and C test C, PO and PE
  // test P/V, P and M test S); for example, cc = 5 (PE) reads P/V.
  constexpr uint8_t kFlagOf[4] = {kFlagZ, kFlagC, kFlagPV, kFlagS};
  const bool set = (cpu.AFRegs->Low & kFlagOf[cc >> 1]) != 0;
  // Odd cc is true when the flag is set and even cc is true when it is clear, so cc = 4 (PO) holds
  // only while P/V is 0.
  return (cc & 1) != 0 ? set : !set;
}

inline int32_t Nop(TZ80&, Z80_Register&) { return 4; }

// ---- 16-bit loads and arithmetic ----

template <int p>
int32_t LdPairImm(TZ80& cpu, Z80_Register& hl) {
  // FetchWord takes the two operand bytes at PC. The register that plays HL is passed so the HL
  // slot of the pair number can reach it.
  SetPair<p>(cpu, hl, FetchWord(cpu));
  return 10;
}
template <int p>
int32_t IncPair(TZ80& cpu, Z80_Register& hl) {
  // The cast wraps at 16 bits, so 0xFFFF + 1 gives 0x0000. No flag is touched here, unlike the
  // 8-bit IncReg.
  SetPair<p>(cpu, hl, static_cast<uint16_t>(GetPair<p>(cpu, hl) + 1));
  return 6;
}
template <int p>
int32_t DecPair(TZ80& cpu, Z80_Register& hl) {
  SetPair<p>(cpu, hl, static_cast<uint16_t>(GetPair<p>(cpu, hl) - 1));
  return 6;
}
template <int p>
int32_t AddHlPair(TZ80& cpu, Z80_Register& hl) {
  // Add16 works on the register that plays HL, so under an index prefix this becomes ADD IX,rr or
  // ADD IY,rr, at 11 + 4 T-states.
  Add16(cpu, hl, GetPair<p>(cpu, hl));
  return 11;
}
inline int32_t StoreHlDirect(TZ80& cpu, Z80_Register& hl) {
  // The operand word at PC is the target address, and the register that plays HL is stored there.
  WriteWord(cpu, FetchWord(cpu), hl.Word());
  return 16;
}
inline int32_t LoadHlDirect(TZ80& cpu, Z80_Register& hl) {
  hl.SetWord(ReadWord(cpu, FetchWord(cpu)));
  return 16;
}
inline int32_t LdSpHl(TZ80& cpu, Z80_Register& hl) {
  cpu.SP = hl.Word();
  return 6;
}

// ---- 8-bit loads ----

template <int p>
int32_t StoreAIndirect(TZ80& cpu, Z80_Register& hl) {
  // The table uses only the BC and DE pairs here; the HL and SP rows of this column are
  // StoreHlDirect and StoreADirect.
  WriteByte(cpu, GetPair<p>(cpu, hl), RegA(cpu));
  return 7;
}
template <int p>
int32_t LoadAIndirect(TZ80& cpu, Z80_Register& hl) {
  RegA(cpu) = ReadByte(cpu, GetPair<p>(cpu, hl));
  return 7;
}
inline int32_t StoreADirect(TZ80& cpu, Z80_Register&) {
  WriteByte(cpu, FetchWord(cpu), RegA(cpu));
  return 13;
}
inline int32_t LoadADirect(TZ80& cpu, Z80_Register&) {
  RegA(cpu) = ReadByte(cpu, FetchWord(cpu));
  return 13;
}
template <int r>
int32_t LdRegImm(TZ80& cpu, Z80_Register& hl) {
  // Reg8 is given the register that plays HL, so under a prefix the H and L slots become XH and
  // XL, as the index page relies on.
  Reg8<r>(cpu, hl) = FetchByte(cpu);
  return 7;
}
inline int32_t LdMemImm(TZ80& cpu, Z80_Register& hl) {
  // The destination comes from hl.Word(), which does not change while the byte is fetched, so the
  // order of the two arguments does not matter.
  WriteByte(cpu, hl.Word(), FetchByte(cpu));
  return 10;
}
// LD d,s; the byte at HL on either side makes it a 7-T-state memory access.
template <int d, int s>
int32_t LdRegReg(TZ80& cpu, Z80_Register& hl) {
  // The source is tested first. Opcode 0x76, where both sides would be memory, never gets here
  // because LoadOrAlu sends it to Halt.
  if constexpr (s == kRegMem) {
    Reg8<d>(cpu, hl) = ReadByte(cpu, hl.Word());
    return 7;
  } else if constexpr (d == kRegMem) {
    WriteByte(cpu, hl.Word(), Reg8<s>(cpu, hl));
    return 7;
  } else {
    Reg8<d>(cpu, hl) = Reg8<s>(cpu, hl);
    return 4;
  }
}

// ---- 8-bit arithmetic ----

template <int r>
int32_t IncReg(TZ80& cpu, Z80_Register& hl) {
  Inc8(cpu, Reg8<r>(cpu, hl));
  return 4;
}
template <int r>
int32_t DecReg(TZ80& cpu, Z80_Register& hl) {
  Dec8(cpu, Reg8<r>(cpu, hl));
  return 4;
}
inline int32_t IncMem(TZ80& cpu, Z80_Register& hl) {
  // Inc8 changes the byte in place through a reference into cpu.Memory.Bytes, at the address held
  // in the register that plays HL.
  Inc8(cpu, cpu.Memory.Bytes[hl.Word()]);
  return 11;
}
inline int32_t DecMem(TZ80& cpu, Z80_Register& hl) {
  Dec8(cpu, cpu.Memory.Bytes[hl.Word()]);
  return 11;
}

// Accumulator operation op: ADD, ADC, SUB, SBC, AND, XOR, OR, CP.
template <int op>
inline void AluOp(TZ80& cpu, uint8_t v) {
  // op is bits 3 to 5 of the opcode, so in 0x80 to 0xBF and 0xC6 to 0xFE each group of eight codes
  // shares one operation.
  if constexpr (op == 0) AddA(cpu, v);
  else if constexpr (op == 1) AdcA(cpu, v);
  else if constexpr (op == 2) SubA(cpu, v);
  else if constexpr (op == 3) SbcA(cpu, v);
  else if constexpr (op == 4) AndA(cpu, v);
  else if constexpr (op == 5) XorA(cpu, v);
  else if constexpr (op == 6) OrA(cpu, v);
  else CpA(cpu, v);
}
template <int op, int s>
int32_t AluReg(TZ80& cpu, Z80_Register& hl) {
  // z = 6 means the operand is the byte at the address in the register that plays HL, which costs
  // 7 T-states instead of 4.
  if constexpr (s == kRegMem) {
    AluOp<op>(cpu, ReadByte(cpu, hl.Word()));
    return 7;
  } else {
    AluOp<op>(cpu, Reg8<s>(cpu, hl));
    return 4;
  }
}
template <int op>
int32_t AluImm(TZ80& cpu, Z80_Register&) {
  AluOp<op>(cpu, FetchByte(cpu));
  return 7;
}

// ---- accumulator rotates and flag instructions ----

// RLCA, RRCA, RLA, RRA: C := the bit shifted out, H = N = 0, 5/3 of the
// new A, S, Z and P/V kept.
inline void SetRotateAResult(TZ80& cpu, uint8_t v, uint8_t cout) {
  RegA(cpu) = v;
  // cout is 0 or 1 and is ORed straight into F, so it lands on the C flag. For example, RLCA on A
  // = 0x81 gives v = 0x03 and C = 1.
  RegF(cpu) = static_cast<uint8_t>((RegF(cpu) & (kFlagS | kFlagZ | kFlagPV)) | (v & z80flags::kFlags53) | cout);
}
inline int32_t Rlca(TZ80& cpu, Z80_Register&) {
  const uint8_t a = RegA(cpu);
  SetRotateAResult(cpu, static_cast<uint8_t>((a << 1) | (a >> 7)), a >> 7);
  return 4;
}
inline int32_t Rrca(TZ80& cpu, Z80_Register&) {
  const uint8_t a = RegA(cpu);
  SetRotateAResult(cpu, static_cast<uint8_t>((a >> 1) | (a << 7)), a & 1);
  return 4;
}
inline int32_t Rla(TZ80& cpu, Z80_Register&) {
  const uint8_t a = RegA(cpu);
  // CarryIn supplies the old carry as bit 0. For example, RLA on A = 0x80 with C = 1 gives A =
  // 0x01 and C = 1.
  SetRotateAResult(cpu, static_cast<uint8_t>((a << 1) | CarryIn(cpu)), a >> 7);
  return 4;
}
inline int32_t Rra(TZ80& cpu, Z80_Register&) {
  const uint8_t a = RegA(cpu);
  // The old carry enters at bit 7, while the bit that leaves at bit 0 becomes the new C.
  SetRotateAResult(cpu, static_cast<uint8_t>((a >> 1) | (CarryIn(cpu) << 7)), a & 1);
  return 4;
}

inline int32_t Daa(TZ80& cpu, Z80_Register&) {
  const uint8_t a = RegA(cpu);
  const uint8_t f = RegF(cpu);
  const uint8_t low = a & 0x0F;
  uint8_t correction = 0;
  uint8_t carry = f & kFlagC;
  // The low-digit correction 0x06 applies when H was set or the low nibble is no decimal digit.
  if ((f & kFlagH) != 0 || low > 9) correction = 0x06;
  // The high correction 0x60 applies when C was set or A exceeds 0x99; once chosen, C stays set
  // whatever the direction.
  if ((f & kFlagC) != 0 || a > 0x99) {
    correction |= 0x60;
    carry = kFlagC;
  }
  uint8_t result;
  uint8_t half;
  // N tells whether the last operation subtracted. For example, after 0x42 - 0x15 = 0x2D with N
  // and H set, the correction 0x06 is subtracted to give 0x27, and H clears because the low nibble
  // 0xD is not below 6.
  if ((f & kFlagN) != 0) {
    result = static_cast<uint8_t>(a - correction);
    half = ((f & kFlagH) != 0 && low < 6) ? kFlagH : 0;
  } else {
    // For addition, for example, 0x15 + 0x27 = 0x3C: the low nibble 0xC > 9 gives correction 0x06,
    // result 0x42, with H set and C clear.
    result = static_cast<uint8_t>(a + correction);
    half = low > 9 ? kFlagH : 0;
  }
  RegA(cpu) = result;
  // kSZ53P supplies S, Z, bits 5/3 and parity of the result. N is carried over unchanged so a
  // later DAA still knows the direction.
  RegF(cpu) = static_cast<uint8_t>(z80flags::kSZ53P[result] | half | (f & kFlagN) | carry);
  return 4;
}
inline int32_t Cpl(TZ80& cpu, Z80_Register&) {
  const uint8_t a = static_cast<uint8_t>(RegA(cpu) ^ 0xFF);
  RegA(cpu) = a;
  // CPL always sets H and N and keeps S, Z, P/V and C; bits 5/3 come from the new A.
  RegF(cpu) = static_cast<uint8_t>((RegF(cpu) & (kFlagS | kFlagZ | kFlagPV | kFlagC)) | kFlagH | kFlagN |
                                   (a & z80flags::kFlags53));
  return 4;
}
inline int32_t Scf(TZ80& cpu, Z80_Register&) {
  RegF(cpu) = static_cast<uint8_t>((RegF(cpu) & (kFlagS | kFlagZ | kFlagPV)) | kFlagC |
                                   (RegA(cpu) & z80flags::kFlags53));
  return 4;
}
inline int32_t Ccf(TZ80& cpu, Z80_Register&) {
  const uint8_t oldCarry = RegF(cpu) & kFlagC;
  // H receives the old carry and C is inverted. For example, C = 1 becomes H = 1 and C = 0.
  RegF(cpu) = static_cast<uint8_t>((RegF(cpu) & (kFlagS | kFlagZ | kFlagPV)) | (oldCarry != 0 ? kFlagH : kFlagC) |
                                   (RegA(cpu) & z80flags::kFlags53));
  return 4;
}

// ---- jumps, calls, returns ----

inline int32_t Djnz(TZ80& cpu, Z80_Register&) {
  // The displacement is fetched first so that PC already points past the instruction, which is the
  // base RelativeTarget counts from.
  const uint8_t e = FetchByte(cpu);
  uint8_t& b = cpu.CommonRegs->BC.High;
  // B wraps, so a loop entered with B = 0 runs 256 times; B = 1 falls through at once in 8
  // T-states.
  b = static_cast<uint8_t>(b - 1);
  if (b == 0) return 8;
  cpu.PC = RelativeTarget(cpu.PC, e);
  return 13;
}
inline int32_t Jr(TZ80& cpu, Z80_Register&) {
  const uint8_t e = FetchByte(cpu);
  cpu.PC = RelativeTarget(cpu.PC, e);
  return 12;
}
template <int cc>
int32_t JrCond(TZ80& cpu, Z80_Register&) {
  const uint8_t e = FetchByte(cpu);
  if (!Condition<cc>(cpu)) return 7;
  cpu.PC = RelativeTarget(cpu.PC, e);
  return 12;
}
inline int32_t Jp(TZ80& cpu, Z80_Register&) {
  cpu.PC = FetchWord(cpu);
  return 10;
}
template <int cc>
int32_t JpCond(TZ80& cpu, Z80_Register&) {
  // The operand is fetched even when the jump is not taken, which moves PC past it. Both outcomes
  // cost 10.
  const uint16_t target = FetchWord(cpu);
  if (Condition<cc>(cpu)) cpu.PC = target;
  return 10;
}
inline int32_t JpHl(TZ80& cpu, Z80_Register& hl) {
  // This jumps to the value held in the register, not to a word read from memory.
  cpu.PC = hl.Word();
  return 4;
}
inline int32_t Call(TZ80& cpu, Z80_Register&) {
  const uint16_t target = FetchWord(cpu);
  // After FetchWord, PC is the address past the CALL, and that return address is what gets pushed.
  Push(cpu, cpu.PC);
  cpu.PC = target;
  return 17;
}
template <int cc>
int32_t CallCond(TZ80& cpu, Z80_Register&) {
  const uint16_t target = FetchWord(cpu);
  // A CALL that is not taken still consumes its operand and costs 10 T-states.
  if (!Condition<cc>(cpu)) return 10;
  Push(cpu, cpu.PC);
  cpu.PC = target;
  return 17;
}
inline int32_t Ret(TZ80& cpu, Z80_Register&) {
  cpu.PC = Pop(cpu);
  return 10;
}
template <int cc>
int32_t RetCond(TZ80& cpu, Z80_Register&) {
  // A RET that is not taken costs 5 T-states; a taken one costs 11, one more than the plain RET.
  if (!Condition<cc>(cpu)) return 5;
  cpu.PC = Pop(cpu);
  return 11;
}
template <uint16_t target>
int32_t Rst(TZ80& cpu, Z80_Register&) {
  // PC already points past the one-byte RST, so the return address is the next instruction. The
  // targets are 0x00 to 0x38 in steps of 8.
  Push(cpu, cpu.PC);
  cpu.PC = target;
  return 11;
}

// ---- stack and exchanges ----

template <int p>
int32_t PopPair(TZ80& cpu, Z80_Register& hl) {
  // The pair number can name AF (the 0xF1 slot), so the POP family covers BC, DE, HL or the index
  // register, and AF.
  SetPair<p>(cpu, hl, Pop(cpu));
  return 10;
}
template <int p>
int32_t PushPair(TZ80& cpu, Z80_Register& hl) {
  Push(cpu, GetPair<p>(cpu, hl));
  return 11;
}
inline int32_t ExSpHl(TZ80& cpu, Z80_Register& hl) {
  // The top of the stack is read before it is overwritten, and only then does the register take
  // the old value.
  const uint16_t top = ReadWord(cpu, cpu.SP);
  WriteWord(cpu, cpu.SP, hl.Word());
  hl.SetWord(top);
  return 19;
}
inline int32_t ExAfAf(TZ80& cpu, Z80_Register&) {
  // Only the pointers are swapped. Every access through AFRegs, including Condition and RegF, sees
  // the other set from then on.
  const PAFP current = cpu.AFRegs;
  cpu.AFRegs = cpu.AltAFRegs;
  cpu.AltAFRegs = current;
  return 4;
}
inline int32_t Exx(TZ80& cpu, Z80_Register&) {
  // EXX swaps the pointers to BC, DE and HL as one set, leaving AF and the index registers where
  // they are.
  const PCommonRegisters current = cpu.CommonRegs;
  cpu.CommonRegs = cpu.AltCommonRegs;
  cpu.AltCommonRegs = current;
  return 4;
}
inline int32_t ExDeHl(TZ80& cpu, Z80_Register&) {
  Z80_Register& de = DE(cpu);
  Z80_Register& hl = HL(cpu);
  const Z80_Register old = de;
  de = hl;
  hl = old;
  return 4;
}

// ---- interrupts, HALT, ports ----

inline int32_t Di(TZ80& cpu, Z80_Register&) {
  cpu.IFF1 = false;
  return 4;
}
inline int32_t Ei(TZ80& cpu, Z80_Register&) {
  cpu.IFF1 = true;
  // AfterEI keeps an interrupt from being taken before the next instruction, the same mark
  // YieldToPrefix sets between prefixes.
  cpu.AfterEI = true;
  return 4;
}

// With interrupts disabled HALT repeats itself, 4 T-states a step. With
// interrupts enabled it takes 4 T-states when the next step begins inside
// the interrupt window (of this frame or the next), and otherwise the rest
// of the frame, rounded up to a multiple of 4.
inline int32_t Halt(TZ80& cpu, Z80_Register&) {
  if (!cpu.IFF1) {
    // Stepping PC back onto the HALT opcode makes the next step run HALT again.
    cpu.PC = static_cast<uint16_t>(cpu.PC - 1);
    return 4;
  }
  // next is where the following step starts, wrapped into the next frame. For example, with
  // FrameLength 1000 and the counter at 998, next becomes 2.
  int64_t next = static_cast<int64_t>(cpu.TStateCounter) + 4;
  if (next >= cpu.FrameLength) next -= cpu.FrameLength;
  if (next < kInterruptWindow) return 4;
  // For example, with FrameLength 1000, the counter at 990 and next = 994 outside the window, rest
  // = 10 is rounded up to 12 T-states.
  const int64_t rest = static_cast<int64_t>(cpu.FrameLength) - cpu.TStateCounter;
  return static_cast<int32_t>((rest + 3) / 4 * 4);
}

inline uint16_t AccumulatorPort(TZ80& cpu, uint8_t n) {
  // A forms the high byte of the port address and the operand n the low byte; for example, A =
  // 0x12 and n = 0xFE give port 0x12FE.
  return static_cast<uint16_t>((RegA(cpu) << 8) | n);
}
inline int32_t OutNA(TZ80& cpu, Z80_Register&) {
  const uint16_t port = AccumulatorPort(cpu, FetchByte(cpu));
  // The 11 T-states go to OutputAfter before the port call, so this routine returns 0 to avoid
  // counting them twice.
  OutputAfter(cpu, 11, port, RegA(cpu));
  return 0;
}
inline int32_t InAN(TZ80& cpu, Z80_Register&) {
  const uint16_t port = AccumulatorPort(cpu, FetchByte(cpu));
  cpu.InPortHandler(cpu, port, RegA(cpu));
  return 11;
}

// ---- prefixes ----

inline int32_t PrefixCB(TZ80& cpu, Z80_Register&) { return ExecuteCB(cpu); }
// On the index page, 0xDD, 0xED and 0xFD go to YieldToPrefix and 0xCB goes to ExecuteIndexCB, so
// these wrappers run only from the main page.
inline int32_t PrefixDD(TZ80& cpu, Z80_Register&) { return ExecuteDD(cpu); }
inline int32_t PrefixED(TZ80& cpu, Z80_Register&) { return ExecuteED(cpu); }
inline int32_t PrefixFD(TZ80& cpu, Z80_Register&) { return ExecuteFD(cpu); }

// ---- the opcode map ----

// 0x40-0xBF: LD d,s (0x76 is HALT) and the accumulator operations.
template <std::size_t op>
int32_t LoadOrAlu(TZ80& cpu, Z80_Register& hl) {
  // y is bits 3 to 5 and z is bits 0 to 2; for LD, y is the destination and z the source, and for
  // the ALU range y is the operation.
  constexpr int y = (op >> 3) & 7;
  constexpr int z = op & 7;
  if constexpr (op == 0x76) return Halt(cpu, hl);
  else if constexpr (op < 0x80) return LdRegReg<y, z>(cpu, hl);
  else return AluReg<y, z>(cpu, hl);
}

// clang-format off
inline constexpr std::array<TShapeProc, 64> kShapes00 = {
  Nop, LdPairImm<kPairBC>, StoreAIndirect<kPairBC>, IncPair<kPairBC>, IncReg<kRegB>, DecReg<kRegB>, LdRegImm<kRegB>, Rlca,
  ExAfAf, AddHlPair<kPairBC>, LoadAIndirect<kPairBC>, DecPair<kPairBC>, IncReg<kRegC>, DecReg<kRegC>, LdRegImm<kRegC>, Rrca,
  Djnz, LdPairImm<kPairDE>, StoreAIndirect<kPairDE>, IncPair<kPairDE>, IncReg<kRegD>, DecReg<kRegD>, LdRegImm<kRegD>, Rla,
  Jr, AddHlPair<kPairDE>, LoadAIndirect<kPairDE>, DecPair<kPairDE>, IncReg<kRegE>, DecReg<kRegE>, LdRegImm<kRegE>, Rra,
  JrCond<0>, LdPairImm<kPairHL>, StoreHlDirect, IncPair<kPairHL>, IncReg<kRegH>, DecReg<kRegH>, LdRegImm<kRegH>, Daa,
  JrCond<1>, AddHlPair<kPairHL>, LoadHlDirect, DecPair<kPairHL>, IncReg<kRegL>, DecReg<kRegL>, LdRegImm<kRegL>, Cpl,
  JrCond<2>, LdPairImm<kPairSP>, StoreADirect, IncPair<kPairSP>, IncMem, DecMem, LdMemImm, Scf,
  JrCond<3>, AddHlPair<kPairSP>, LoadADirect, DecPair<kPairSP>, IncReg<kRegA>, DecReg<kRegA>, LdRegImm<kRegA>, Ccf,
};

// Row y and column z hold the opcode 0xC0 + 8y + z; for example, row 3, column 5 is 0xDD,
// PrefixDD.
inline constexpr std::array<TShapeProc, 64> kShapesC0 = {
  RetCond<0>, PopPair<kPairBC>, JpCond<0>, Jp, CallCond<0>, PushPair<kPairBC>, AluImm<0>, Rst<0x00>,
  RetCond<1>, Ret, JpCond<1>, PrefixCB, CallCond<1>, Call, AluImm<1>, Rst<0x08>,
  RetCond<2>, PopPair<kPairDE>, JpCond<2>, OutNA, CallCond<2>, PushPair<kPairDE>, AluImm<2>, Rst<0x10>,
  RetCond<3>, Exx, JpCond<3>, InAN, CallCond<3>, PrefixDD, AluImm<3>, Rst<0x18>,
  RetCond<4>, PopPair<kPairHL>, JpCond<4>, ExSpHl, CallCond<4>, PushPair<kPairHL>, AluImm<4>, Rst<0x20>,
  RetCond<5>, JpHl, JpCond<5>, ExDeHl, CallCond<5>, PrefixED, AluImm<5>, Rst<0x28>,
  RetCond<6>, PopPair<kPairAF>, JpCond<6>, Di, CallCond<6>, PushPair<kPairAF>, AluImm<6>, Rst<0x30>,
  RetCond<7>, LdSpHl, JpCond<7>, Ei, CallCond<7>, PrefixFD, AluImm<7>, Rst<0x38>,
};
// clang-format on

template <std::size_t op>
constexpr TShapeProc ShapeOf() {
  // 0x00 to 0x3F and 0xC0 to 0xFF come from the two hand-written tables, and 0x40 to 0xBF are
  // generated, so each table lists 64 codes.
  if constexpr (op < 0x40) return kShapes00[op];
  else if constexpr (op < 0xC0) return &LoadOrAlu<op>;
  else return kShapesC0[op - 0xC0];
}

// The pack expands to ShapeOf<0> through ShapeOf<255>, and the whole map is built at compile time.
template <std::size_t... op>
constexpr std::array<TShapeProc, 256> MakeShapes(std::index_sequence<op...>) {
  return {ShapeOf<op>()...};
}

// The routine of every unprefixed opcode.
inline constexpr std::array<TShapeProc, 256> kMainShapes = MakeShapes(std::make_index_sequence<256>());

}  // namespace z80main
