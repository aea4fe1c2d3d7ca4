// The unprefixed page: every opcode runs its routine from the opcode map with
// HL as the register that plays HL.
#include <array>
#include <cstddef>
#include <utility>

#include "z80player/z80_main_ops.h"
#include "z80player/z80_pages.h"

namespace {

template <std::size_t op>
int32_t MainRoutine(TZ80& cpu) {
  constexpr z80main::TShapeProc routine = z80main::kMainShapes[op];
  return routine(cpu, HL(cpu));
}

template <std::size_t... op>
constexpr std::array<TOpcodeProc, 256> MakeMainTable(std::index_sequence<op...>) {
  return {&MainRoutine<op>...};
}

}  // namespace

constexpr std::array<TOpcodeProc, 256> MainOpcodeTable = MakeMainTable(std::make_index_sequence<256>());
