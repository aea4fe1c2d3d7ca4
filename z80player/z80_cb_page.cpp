// The CB page: shifts and rotates (with SLL), BIT, RES and SET on B, C, D,
// E, H, L, the byte at HL and A. The opcode's fields select everything, so
// each routine is made from the opcode at compile time.
#include <array>
#include <cstddef>
#include <utility>

#include "z80player/z80_alu.h"
#include "z80player/z80_pages.h"

namespace {

template <std::size_t op>
int32_t CBRoutine(TZ80& cpu) {
  constexpr int x = op >> 6;
  constexpr int y = (op >> 3) & 7;
  constexpr int z = op & 7;
  if constexpr (z == kRegMem) {
    BitOperation<x, y>(cpu, cpu.Memory.Bytes[HL(cpu).Word()]);
    return x == 1 ? 12 : 15;
  } else {
    BitOperation<x, y>(cpu, Reg8<z>(cpu, HL(cpu)));
    return 8;
  }
}

template <std::size_t... op>
constexpr std::array<TOpcodeProc, 256> MakeCBTable(std::index_sequence<op...>) {
  return {&CBRoutine<op>...};
}

}  // namespace

constexpr std::array<TOpcodeProc, 256> CBOpcodeTable = MakeCBTable(std::make_index_sequence<256>());
