// The five opcode tables and the prefix dispatchers that lead into them.
// Every routine is entered with PC after its opcode, fetches its own
// operands and returns the T-states of the whole instruction, prefixes
// included (output instructions return what is left after the count they
// added before the port call).
#pragma once
#include <array>
#include <cstdint>

#include "z80player/z80.h"

using TIndexOpcodeProc = int32_t (*)(TZ80& cpu, Z80_Register& X);
using TIndexCBOpcodeProc = int32_t (*)(TZ80& cpu, uint16_t Address);

extern const std::array<TOpcodeProc, 256> CBOpcodeTable;
extern const std::array<TOpcodeProc, 256> EDOpcodeTable;
extern const std::array<TIndexOpcodeProc, 256> IndexOpcodeTable;
extern const std::array<TIndexCBOpcodeProc, 256> IndexCBOpcodeTable;

// The entries 0xCB, 0xED, 0xDD and 0xFD of the main table: fetch the next
// opcode, increment R and run the page's routine.
int32_t ExecuteCB(TZ80& cpu);
int32_t ExecuteED(TZ80& cpu);
int32_t ExecuteDD(TZ80& cpu);
int32_t ExecuteFD(TZ80& cpu);

// Entry 0xCB of the index table: fetches the displacement and the final
// opcode and runs the DDCB/FDCB routine on the effective address.
int32_t ExecuteIndexCB(TZ80& cpu, Z80_Register& X);
