// The arithmetic and flag routines that every instruction page shares.
// "5/3 of x" below means bits 5 and 3 of F are copied from bits 5 and 3 of x;
// P/V as parity is set when the byte has an even number of 1 bits.
#pragma once
#include <array>
#include <cstdint>

#include "z80player/z80_access.h"

namespace z80flags {

constexpr uint8_t kFlags53 = kFlag5 | kFlag3;

constexpr std::array<uint8_t, 256> MakeSignZero53(bool withParity) {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int ones = 0;
    for (int b = 0; b < 8; ++b) ones += (v >> b) & 1;
    uint8_t f = static_cast<uint8_t>(v & (kFlagS | kFlags53));
    if (v == 0) f |= kFlagZ;
    if (withParity && ones % 2 == 0) f |= kFlagPV;
    t[static_cast<size_t>(v)] = f;
  }
  return t;
}

// S, Z and 5/3 of a byte; the same with P/V for even parity.
inline constexpr std::array<uint8_t, 256> kSZ53 = MakeSignZero53(false);
inline constexpr std::array<uint8_t, 256> kSZ53P = MakeSignZero53(true);

}  // namespace z80flags

// Flags of a - b - c: S, Z, 5/3 of the difference, H, P/V as overflow, N, C.
inline uint8_t SubtractFlags(uint8_t a, uint8_t b, uint8_t c) {
  const int r = a - b - c;
  const uint8_t v = static_cast<uint8_t>(r & 0xFF);
  uint8_t f = static_cast<uint8_t>(z80flags::kSZ53[v] | kFlagN);
  if ((a & 0x0F) - (b & 0x0F) - c < 0) f |= kFlagH;
  if (((a ^ b) & (a ^ v) & 0x80) != 0) f |= kFlagPV;
  if (r < 0) f |= kFlagC;
  return f;
}

inline void Add8(TZ80& cpu, uint8_t a, uint8_t b, uint8_t c) {
  const unsigned r = static_cast<unsigned>(a) + b + c;
  const uint8_t v = static_cast<uint8_t>(r & 0xFF);
  uint8_t f = z80flags::kSZ53[v];
  if ((a & 0x0F) + (b & 0x0F) + c > 0x0F) f |= kFlagH;
  if ((~(a ^ b) & (a ^ v) & 0x80) != 0) f |= kFlagPV;
  if (r > 0xFF) f |= kFlagC;
  RegA(cpu) = v;
  RegF(cpu) = f;
}

inline void Sub8(TZ80& cpu, uint8_t a, uint8_t b, uint8_t c) {
  RegF(cpu) = SubtractFlags(a, b, c);
  RegA(cpu) = static_cast<uint8_t>(a - b - c);
}

inline uint8_t CarryIn(TZ80& cpu) { return RegF(cpu) & kFlagC; }

inline void AddA(TZ80& cpu, uint8_t v) { Add8(cpu, RegA(cpu), v, 0); }
inline void AdcA(TZ80& cpu, uint8_t v) { Add8(cpu, RegA(cpu), v, CarryIn(cpu)); }
inline void SubA(TZ80& cpu, uint8_t v) { Sub8(cpu, RegA(cpu), v, 0); }
inline void SbcA(TZ80& cpu, uint8_t v) { Sub8(cpu, RegA(cpu), v, CarryIn(cpu)); }

// The flags of A - v with 5/3 taken from v; A unchanged.
inline void CpA(TZ80& cpu, uint8_t v) {
  const uint8_t f = SubtractFlags(RegA(cpu), v, 0);
  RegF(cpu) = static_cast<uint8_t>((f & ~z80flags::kFlags53) | (v & z80flags::kFlags53));
}

inline void Inc8(TZ80& cpu, uint8_t& x) {
  const uint8_t old = x;
  x = static_cast<uint8_t>(old + 1);
  uint8_t f = static_cast<uint8_t>(z80flags::kSZ53[x] | (RegF(cpu) & kFlagC));
  if ((x & 0x0F) == 0) f |= kFlagH;
  if (old == 0x7F) f |= kFlagPV;
  RegF(cpu) = f;
}

inline void Dec8(TZ80& cpu, uint8_t& x) {
  const uint8_t old = x;
  x = static_cast<uint8_t>(old - 1);
  uint8_t f = static_cast<uint8_t>(z80flags::kSZ53[x] | kFlagN | (RegF(cpu) & kFlagC));
  if ((old & 0x0F) == 0) f |= kFlagH;
  if (old == 0x80) f |= kFlagPV;
  RegF(cpu) = f;
}

inline void SetLogicResult(TZ80& cpu, uint8_t v, uint8_t base) {
  RegA(cpu) = v;
  RegF(cpu) = static_cast<uint8_t>(base | z80flags::kSZ53P[v]);
}
inline void AndA(TZ80& cpu, uint8_t v) { SetLogicResult(cpu, RegA(cpu) & v, kFlagH); }
inline void XorA(TZ80& cpu, uint8_t v) { SetLogicResult(cpu, RegA(cpu) ^ v, 0); }
inline void OrA(TZ80& cpu, uint8_t v) { SetLogicResult(cpu, RegA(cpu) | v, 0); }

inline void SetShiftResult(TZ80& cpu, uint8_t& x, uint8_t v, uint8_t cout) {
  x = v;
  RegF(cpu) = static_cast<uint8_t>(cout | z80flags::kSZ53P[v]);
}
inline void Rlc8(TZ80& cpu, uint8_t& x) {
  SetShiftResult(cpu, x, static_cast<uint8_t>((x << 1) | (x >> 7)), x >> 7);
}
inline void Rrc8(TZ80& cpu, uint8_t& x) {
  SetShiftResult(cpu, x, static_cast<uint8_t>((x >> 1) | (x << 7)), x & 1);
}
inline void Rl8(TZ80& cpu, uint8_t& x) {
  SetShiftResult(cpu, x, static_cast<uint8_t>((x << 1) | CarryIn(cpu)), x >> 7);
}
inline void Rr8(TZ80& cpu, uint8_t& x) {
  SetShiftResult(cpu, x, static_cast<uint8_t>((x >> 1) | (CarryIn(cpu) << 7)), x & 1);
}
inline void Sla8(TZ80& cpu, uint8_t& x) {
  SetShiftResult(cpu, x, static_cast<uint8_t>(x << 1), x >> 7);
}
inline void Sra8(TZ80& cpu, uint8_t& x) {
  SetShiftResult(cpu, x, static_cast<uint8_t>((x >> 1) | (x & 0x80)), x & 1);
}
inline void Sll8(TZ80& cpu, uint8_t& x) {
  SetShiftResult(cpu, x, static_cast<uint8_t>((x << 1) | 1), x >> 7);
}
inline void Srl8(TZ80& cpu, uint8_t& x) {
  SetShiftResult(cpu, x, static_cast<uint8_t>(x >> 1), x & 1);
}

// The shift or rotate numbered as in the CB page (bits 5-3 of the opcode).
template <int y>
inline void ShiftRotate(TZ80& cpu, uint8_t& x) {
  if constexpr (y == 0) Rlc8(cpu, x);
  else if constexpr (y == 1) Rrc8(cpu, x);
  else if constexpr (y == 2) Rl8(cpu, x);
  else if constexpr (y == 3) Rr8(cpu, x);
  else if constexpr (y == 4) Sla8(cpu, x);
  else if constexpr (y == 5) Sra8(cpu, x);
  else if constexpr (y == 6) Sll8(cpu, x);
  else Srl8(cpu, x);
}

// The flag rule of BIT: Z when the bit is 0, H set, N clear, the rest kept.
inline void BitTest(TZ80& cpu, uint8_t v, int bit) {
  uint8_t f = static_cast<uint8_t>((RegF(cpu) & ~(kFlagZ | kFlagN)) | kFlagH);
  if ((v & (1u << bit)) == 0) f |= kFlagZ;
  RegF(cpu) = f;
}

inline void Add16(TZ80& cpu, Z80_Register& p, uint16_t v) {
  const uint16_t old = p.Word();
  const uint32_t r = static_cast<uint32_t>(old) + v;
  uint8_t f = static_cast<uint8_t>((RegF(cpu) & (kFlagS | kFlagZ | kFlagPV)) | ((r >> 8) & z80flags::kFlags53));
  if ((old & 0x0FFF) + (v & 0x0FFF) > 0x0FFF) f |= kFlagH;
  if (r > 0xFFFF) f |= kFlagC;
  p.SetWord(static_cast<uint16_t>(r & 0xFFFF));
  RegF(cpu) = f;
}

// S, Z and 5/3 (bits 15, 13 and 11) of a 16-bit result.
inline uint8_t WordSignZero53(uint16_t v) {
  uint8_t f = static_cast<uint8_t>((v >> 8) & (kFlagS | z80flags::kFlags53));
  if (v == 0) f |= kFlagZ;
  return f;
}

inline void Adc16(TZ80& cpu, Z80_Register& p, uint16_t v) {
  const uint16_t old = p.Word();
  const uint32_t c = CarryIn(cpu);
  const uint32_t r = old + v + c;
  const uint16_t w = static_cast<uint16_t>(r & 0xFFFF);
  uint8_t f = WordSignZero53(w);
  if ((old & 0x0FFF) + (v & 0x0FFF) + c > 0x0FFF) f |= kFlagH;
  if ((~(old ^ v) & (old ^ w) & 0x8000) != 0) f |= kFlagPV;
  if (r > 0xFFFF) f |= kFlagC;
  p.SetWord(w);
  RegF(cpu) = f;
}

inline void Sbc16(TZ80& cpu, Z80_Register& p, uint16_t v) {
  const uint16_t old = p.Word();
  const int32_t c = CarryIn(cpu);
  const int32_t r = old - v - c;
  const uint16_t w = static_cast<uint16_t>(r & 0xFFFF);
  uint8_t f = static_cast<uint8_t>(WordSignZero53(w) | kFlagN);
  if ((old & 0x0FFF) - (v & 0x0FFF) - c < 0) f |= kFlagH;
  if (((old ^ v) & (old ^ w) & 0x8000) != 0) f |= kFlagPV;
  if (r < 0) f |= kFlagC;
  p.SetWord(w);
  RegF(cpu) = f;
}

// The CB-page operation x (bits 7-6) with y (bits 5-3) on a byte: shift or
// rotate, BIT (flags only), RES, SET.
template <int x, int y>
inline void BitOperation(TZ80& cpu, uint8_t& v) {
  if constexpr (x == 0) ShiftRotate<y>(cpu, v);
  else if constexpr (x == 1) BitTest(cpu, v, y);
  else if constexpr (x == 2) v = static_cast<uint8_t>(v & ~(1u << y));
  else v = static_cast<uint8_t>(v | (1u << y));
}
