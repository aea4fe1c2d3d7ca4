// The ED page: port I/O through C, 16-bit ADC/SBC and loads, NEG, RETN/RETI,
// IM (with its mirror codes), the I and R transfers, RRD/RLD and the block
// instructions. Every other code, the mirrors of NEG and RETN among them, is
// an 8-T-state no-operation. The block output instructions set only Z and N;
// the block input instructions follow the published Z80 flag rules.
#include <array>
#include <cstddef>
#include <utility>

#include "z80player/z80_alu.h"
#include "z80player/z80_pages.h"

namespace {

using z80flags::kSZ53;
using z80flags::kSZ53P;

constexpr uint8_t kFloatingBus = 0xFF;  // what IN (C) reads when no handler stores a byte

template <std::size_t op>
int32_t EdNop(TZ80&) {
  return 8;
}

// IN r,(C); r = 6 is the form that only sets the flags.
template <int r>
int32_t InRegC(TZ80& cpu) {
  uint8_t discarded = kFloatingBus;
  uint8_t& v = [&]() -> uint8_t& {
    if constexpr (r == kRegMem) return discarded;
    else return Reg8<r>(cpu, HL(cpu));
  }();
  cpu.InPortHandler(cpu, BC(cpu).Word(), v);
  RegF(cpu) = static_cast<uint8_t>(kSZ53P[v] | (RegF(cpu) & kFlagC));
  return 12;
}

// OUT (C),r; r = 6 is OUT (C),0.
template <int r>
int32_t OutCReg(TZ80& cpu) {
  uint8_t v = 0;
  if constexpr (r != kRegMem) v = Reg8<r>(cpu, HL(cpu));
  OutputAfter(cpu, 12, BC(cpu).Word(), v);
  return 0;
}

template <int p>
int32_t SbcHl(TZ80& cpu) {
  Sbc16(cpu, HL(cpu), GetPair<p>(cpu, HL(cpu)));
  return 15;
}
template <int p>
int32_t AdcHl(TZ80& cpu) {
  Adc16(cpu, HL(cpu), GetPair<p>(cpu, HL(cpu)));
  return 15;
}
template <int p>
int32_t StorePairDirect(TZ80& cpu) {
  WriteWord(cpu, FetchWord(cpu), GetPair<p>(cpu, HL(cpu)));
  return 20;
}
template <int p>
int32_t LoadPairDirect(TZ80& cpu) {
  SetPair<p>(cpu, HL(cpu), ReadWord(cpu, FetchWord(cpu)));
  return 20;
}

int32_t Neg(TZ80& cpu) {
  Sub8(cpu, 0, RegA(cpu), 0);
  return 8;
}

// RETN and RETI: IFF1 is left alone (there is no second flip-flop).
template <std::size_t op>
int32_t ReturnFromInterrupt(TZ80& cpu) {
  cpu.PC = Pop(cpu);
  return 14;
}

template <int mode, std::size_t op>
int32_t Im(TZ80& cpu) {
  cpu.InterruptMode = mode;
  return 8;
}

int32_t LdIA(TZ80& cpu) {
  cpu.I = RegA(cpu);
  return 9;
}
int32_t LdRA(TZ80& cpu) {
  cpu.R = RegA(cpu);
  cpu.RBit7 = RegA(cpu) & 0x80;
  return 9;
}
// LD A,I and LD A,R: P/V is IFF1.
void LoadAWithIFF(TZ80& cpu, uint8_t v) {
  RegA(cpu) = v;
  RegF(cpu) = static_cast<uint8_t>(kSZ53[v] | (cpu.IFF1 ? kFlagPV : 0) | (RegF(cpu) & kFlagC));
}
int32_t LdAI(TZ80& cpu) {
  LoadAWithIFF(cpu, cpu.I);
  return 9;
}
int32_t LdAR(TZ80& cpu) {
  LoadAWithIFF(cpu, cpu.R);
  return 9;
}

// RRD and RLD: flags from the new A, C kept.
void SetDigitRotateResult(TZ80& cpu, uint8_t a) {
  RegA(cpu) = a;
  RegF(cpu) = static_cast<uint8_t>(kSZ53P[a] | (RegF(cpu) & kFlagC));
}
int32_t Rrd(TZ80& cpu) {
  const uint16_t address = HL(cpu).Word();
  const uint8_t m = ReadByte(cpu, address);
  const uint8_t a = RegA(cpu);
  WriteByte(cpu, address, static_cast<uint8_t>((a << 4) | (m >> 4)));
  SetDigitRotateResult(cpu, static_cast<uint8_t>((a & 0xF0) | (m & 0x0F)));
  return 18;
}
int32_t Rld(TZ80& cpu) {
  const uint16_t address = HL(cpu).Word();
  const uint8_t m = ReadByte(cpu, address);
  const uint8_t a = RegA(cpu);
  WriteByte(cpu, address, static_cast<uint8_t>((m << 4) | (a & 0x0F)));
  SetDigitRotateResult(cpu, static_cast<uint8_t>((a & 0xF0) | (m >> 4)));
  return 18;
}

// ---- block instructions; step is +1 or -1, repeat marks the xxIR/xxDR forms ----

void MovePair(Z80_Register& pair, int step) { pair.SetWord(static_cast<uint16_t>(pair.Word() + step)); }

// Runs the instruction again at the next step; 21 T-states in all.
int32_t RepeatInstruction(TZ80& cpu) {
  cpu.PC = static_cast<uint16_t>(cpu.PC - 2);
  return 21;
}

template <int step, bool repeat>
int32_t LdBlock(TZ80& cpu) {
  Z80_Register& hl = HL(cpu);
  Z80_Register& de = DE(cpu);
  Z80_Register& bc = BC(cpu);
  WriteByte(cpu, de.Word(), ReadByte(cpu, hl.Word()));
  MovePair(hl, step);
  MovePair(de, step);
  MovePair(bc, -1);
  const bool more = bc.Word() != 0;
  RegF(cpu) = static_cast<uint8_t>((RegF(cpu) & (kFlagS | kFlagZ | kFlag5 | kFlag3 | kFlagC)) | (more ? kFlagPV : 0));
  if (repeat && more) return RepeatInstruction(cpu);
  return 16;
}

// CPI, CPD, CPIR, CPDR: CompareBlockStep, then HL moves.
void CompareBlockStep(TZ80& cpu) {
  Z80_Register& bc = BC(cpu);
  const uint8_t a = RegA(cpu);
  const uint8_t m = ReadByte(cpu, HL(cpu).Word());
  const uint8_t r = static_cast<uint8_t>(a - m);
  MovePair(bc, -1);
  const bool half = (a & 0x0F) - (m & 0x0F) < 0;
  const uint8_t n = half ? static_cast<uint8_t>(r - 1) : r;
  uint8_t f = static_cast<uint8_t>((r & kFlagS) | kFlagN | (RegF(cpu) & kFlagC));
  if (r == 0) f |= kFlagZ;
  if (half) f |= kFlagH;
  if ((n & 0x02) != 0) f |= kFlag5;
  if ((n & 0x08) != 0) f |= kFlag3;
  if (bc.Word() != 0) f |= kFlagPV;
  RegF(cpu) = f;
}
template <int step, bool repeat>
int32_t CpBlock(TZ80& cpu) {
  CompareBlockStep(cpu);
  MovePair(HL(cpu), step);
  const uint8_t f = RegF(cpu);
  if (repeat && (f & kFlagPV) != 0 && (f & kFlagZ) == 0) return RepeatInstruction(cpu);
  return 16;
}

// INI, IND, INIR, INDR: the byte read from port BC (B not yet decremented)
// goes straight to the byte at HL; B counts down; the flags follow the
// published rules: S, Z, 5/3 of the new B, N = bit 7 of the byte, H and C
// when the byte plus (C +/- 1) carries out of 8 bits, P/V the parity of the
// low three bits of that sum xor B. Every step takes 16 T-states.
template <int step, bool repeat>
int32_t InBlock(TZ80& cpu) {
  Z80_Register& hl = HL(cpu);
  Z80_Register& bc = BC(cpu);
  const uint16_t address = hl.Word();
  cpu.InPortHandler(cpu, bc.Word(), cpu.Memory.Bytes[address]);
  const uint8_t v = ReadByte(cpu, address);
  bc.High = static_cast<uint8_t>(bc.High - 1);
  MovePair(hl, step);
  const unsigned k = v + static_cast<uint8_t>(bc.Low + step);
  uint8_t f = kSZ53[bc.High];
  if ((v & 0x80) != 0) f |= kFlagN;
  if (k > 0xFF) f |= kFlagH | kFlagC;
  f = static_cast<uint8_t>(f | (kSZ53P[static_cast<uint8_t>((k & 7) ^ bc.High)] & kFlagPV));
  RegF(cpu) = f;
  if (repeat && bc.High != 0) cpu.PC = static_cast<uint16_t>(cpu.PC - 2);
  return 16;
}

// OUTI, OUTD, OTIR, OTDR: the count goes in before the port call, which sees
// B already decremented; F gains N, and Z while B is 0.
template <int step, bool repeat>
int32_t OutBlock(TZ80& cpu) {
  Z80_Register& hl = HL(cpu);
  Z80_Register& bc = BC(cpu);
  AddTStates(cpu, repeat ? 15 : 16);
  bc.High = static_cast<uint8_t>(bc.High - 1);
  cpu.OutPortHandler(cpu, bc.Word(), ReadByte(cpu, hl.Word()));
  MovePair(hl, step);
  uint8_t f = static_cast<uint8_t>(RegF(cpu) | kFlagZ | kFlagN);
  if (bc.High != 0) f = static_cast<uint8_t>(f & ~kFlagZ);
  RegF(cpu) = f;
  if (!repeat) return 0;
  if (bc.High != 0) {
    cpu.PC = static_cast<uint16_t>(cpu.PC - 2);
    return 6;
  }
  return 1;
}

// clang-format off
constexpr std::array<TOpcodeProc, 64> kCodes40 = {
  InRegC<kRegB>, OutCReg<kRegB>, SbcHl<kPairBC>, StorePairDirect<kPairBC>, Neg, ReturnFromInterrupt<0x45>, Im<0, 0x46>, LdIA,
  InRegC<kRegC>, OutCReg<kRegC>, AdcHl<kPairBC>, LoadPairDirect<kPairBC>, EdNop<0x4C>, ReturnFromInterrupt<0x4D>, Im<0, 0x4E>, LdRA,
  InRegC<kRegD>, OutCReg<kRegD>, SbcHl<kPairDE>, StorePairDirect<kPairDE>, EdNop<0x54>, EdNop<0x55>, Im<1, 0x56>, LdAI,
  InRegC<kRegE>, OutCReg<kRegE>, AdcHl<kPairDE>, LoadPairDirect<kPairDE>, EdNop<0x5C>, EdNop<0x5D>, Im<2, 0x5E>, LdAR,
  InRegC<kRegH>, OutCReg<kRegH>, SbcHl<kPairHL>, StorePairDirect<kPairHL>, EdNop<0x64>, EdNop<0x65>, Im<0, 0x66>, Rrd,
  InRegC<kRegL>, OutCReg<kRegL>, AdcHl<kPairHL>, LoadPairDirect<kPairHL>, EdNop<0x6C>, EdNop<0x6D>, Im<0, 0x6E>, Rld,
  InRegC<kRegMem>, OutCReg<kRegMem>, SbcHl<kPairSP>, StorePairDirect<kPairSP>, EdNop<0x74>, EdNop<0x75>, Im<1, 0x76>, EdNop<0x77>,
  InRegC<kRegA>, OutCReg<kRegA>, AdcHl<kPairSP>, LoadPairDirect<kPairSP>, EdNop<0x7C>, EdNop<0x7D>, Im<2, 0x7E>, EdNop<0x7F>,
};

constexpr std::array<TOpcodeProc, 32> kCodesA0 = {
  LdBlock<1, false>, CpBlock<1, false>, InBlock<1, false>, OutBlock<1, false>, EdNop<0xA4>, EdNop<0xA5>, EdNop<0xA6>, EdNop<0xA7>,
  LdBlock<-1, false>, CpBlock<-1, false>, InBlock<-1, false>, OutBlock<-1, false>, EdNop<0xAC>, EdNop<0xAD>, EdNop<0xAE>, EdNop<0xAF>,
  LdBlock<1, true>, CpBlock<1, true>, InBlock<1, true>, OutBlock<1, true>, EdNop<0xB4>, EdNop<0xB5>, EdNop<0xB6>, EdNop<0xB7>,
  LdBlock<-1, true>, CpBlock<-1, true>, InBlock<-1, true>, OutBlock<-1, true>, EdNop<0xBC>, EdNop<0xBD>, EdNop<0xBE>, EdNop<0xBF>,
};
// clang-format on

template <std::size_t op>
constexpr TOpcodeProc EDRoutine() {
  if constexpr (op >= 0x40 && op < 0x80) return kCodes40[op - 0x40];
  else if constexpr (op >= 0xA0 && op < 0xC0) return kCodesA0[op - 0xA0];
  else return EdNop<op>;
}

template <std::size_t... op>
constexpr std::array<TOpcodeProc, 256> MakeEDTable(std::index_sequence<op...>) {
  return {EDRoutine<op>()...};
}

}  // namespace

constexpr std::array<TOpcodeProc, 256> EDOpcodeTable = MakeEDTable(std::make_index_sequence<256>());
