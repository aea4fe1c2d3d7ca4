// The Z80 processor of the music player: registers, the 64 KB address space
// with its guard byte, the step with the maskable interrupt, and the hooks
// through which port instructions reach the machine.
//
// It models the processor at instruction level: one step runs a whole
// instruction (or accepts the interrupt) and adds its T-state count. It
// leaves out bus cycles, contention, MEMPTR, the second interrupt flip-flop
// and the non-maskable interrupt. The interrupt line is active for the first
// 32 T-states of every frame; the program runs steps while TStateCounter is
// below FrameLength and then subtracts FrameLength.
#pragma once
#include <array>
#include <cstdint>

// One register pair: the low byte is the second register of the pair's name
// (C of BC, F of AF, the low half of IX).
struct Z80_Register {
  uint8_t Low = 0;
  uint8_t High = 0;

  uint16_t Word() const { return static_cast<uint16_t>(Low | (High << 8)); }
  void SetWord(uint16_t v) {
    Low = static_cast<uint8_t>(v & 0xFF);
    High = static_cast<uint8_t>(v >> 8);
  }
};

// One of the two exchangeable sets of BC, DE and HL.
struct TCommonRegisters {
  Z80_Register HL, DE, BC;
};
using PCommonRegisters = TCommonRegisters*;
using PAFP = Z80_Register*;  // AF: F low, A high

// The address space plus one guard byte: a word access at 0xFFFF takes its
// high byte from index 65,536, never from address 0.
constexpr uint32_t kZ80MemorySize = 65537;
constexpr uint32_t kZ80GuardByte = 65536;
struct ModTypes {
  std::array<uint8_t, kZ80MemorySize> Bytes{};
};

// Flag bits of F.
constexpr uint8_t kFlagS = 0x80;
constexpr uint8_t kFlagZ = 0x40;
constexpr uint8_t kFlag5 = 0x20;
constexpr uint8_t kFlagH = 0x10;
constexpr uint8_t kFlag3 = 0x08;
constexpr uint8_t kFlagPV = 0x04;
constexpr uint8_t kFlagN = 0x02;
constexpr uint8_t kFlagC = 0x01;

// T-states from the frame start during which the interrupt is accepted.
constexpr int32_t kInterruptWindow = 32;

struct TZ80;

// Port handlers. Prt is the 16-bit port address. An input handler stores the
// byte read in Dat, which is the destination itself (a register or a memory
// byte). Handlers reach the machine around the processor through its
// Context, and may read and change the processor, including the installed
// handlers; the next port instruction uses the new ones.
using TOutProc = void (*)(TZ80& cpu, uint16_t Prt, uint8_t Dat);
using TInProc = void (*)(TZ80& cpu, uint16_t Prt, uint8_t& Dat);

// The clock hook: the program's clock setter, or nil; it gets the context
// installed beside it.
using TAYFrequencyProc = void (*)(void* context, int32_t Freq);

// Carries the clock request of the port handlers to the installed hook.
struct TFrmMain {
  TAYFrequencyProc AYFrequencyCallback = nullptr;
  void* CallbackContext = nullptr;

  void CallAYFrequencyHook(int32_t Freq) const {
    if (AYFrequencyCallback != nullptr) AYFrequencyCallback(CallbackContext, Freq);
  }
};

// The whole processor state. The register-set pointers point into this very
// object, so it is neither copied nor moved.
struct TZ80 {
  int32_t TStateCounter = 0;  // T-states since the start of the frame
  int32_t FrameLength = 0;    // T-states per frame, set by the program

  TCommonRegisters CommonRegisterStorage[2];
  Z80_Register AFStorage[2];
  PCommonRegisters CommonRegs = &CommonRegisterStorage[0];
  PCommonRegisters AltCommonRegs = &CommonRegisterStorage[1];
  PAFP AFRegs = &AFStorage[0];
  PAFP AltAFRegs = &AFStorage[1];

  uint16_t SP = 0;
  uint16_t PC = 0;
  uint8_t R = 0;
  uint8_t RBit7 = 0;  // bit 7 of R as LD R,A left it: 0 or 0x80
  uint8_t I = 0;
  Z80_Register IX, IY;
  bool IFF1 = false;
  bool AfterEI = false;  // blocks the interrupt for exactly one step
  int32_t InterruptMode = 0;

  TOutProc OutPortHandler = nullptr;  // must be installed before the first step
  TInProc InPortHandler = nullptr;    // likewise
  void* Context = nullptr;            // the machine the handlers serve; the core never reads it
  TFrmMain FrmMain;                   // holds AYFrequencyCallback

  ModTypes Memory;

  TZ80() = default;
  TZ80(const TZ80&) = delete;
  TZ80& operator=(const TZ80&) = delete;
};

// The registers of the sets in use.
inline Z80_Register& AF(TZ80& cpu) { return *cpu.AFRegs; }
inline Z80_Register& BC(TZ80& cpu) { return cpu.CommonRegs->BC; }
inline Z80_Register& DE(TZ80& cpu) { return cpu.CommonRegs->DE; }
inline Z80_Register& HL(TZ80& cpu) { return cpu.CommonRegs->HL; }

// Selects the first register set and the first AF as the ones in use.
inline void SelectMainRegisterSets(TZ80& cpu) {
  cpu.CommonRegs = &cpu.CommonRegisterStorage[0];
  cpu.AltCommonRegs = &cpu.CommonRegisterStorage[1];
  cpu.AFRegs = &cpu.AFStorage[0];
  cpu.AltAFRegs = &cpu.AFStorage[1];
}

// The routines of the unprefixed opcodes (the other pages: z80_pages.h).
using TOpcodeProc = int32_t (*)(TZ80& cpu);
extern const std::array<TOpcodeProc, 256> MainOpcodeTable;

// R := ((R + 1) and 0x7F) or RBit7: bit 7 stays as LD R,A left it.
inline void IncrementR(TZ80& cpu) {
  cpu.R = static_cast<uint8_t>(((cpu.R + 1) & 0x7F) | cpu.RBit7);
}

// Adds T-states with 32-bit wrap-around instead of signed overflow.
inline void AddTStates(TZ80& cpu, int32_t t) {
  cpu.TStateCounter = static_cast<int32_t>(static_cast<uint32_t>(cpu.TStateCounter) + static_cast<uint32_t>(t));
}

// The interrupt acceptance of a step: pushes PC and jumps to 0x0038 (modes
// 0 and 1, 12 T-states) or through the vector at I * 256 + 255 (mode 2, 18).
void AcceptInterrupt(TZ80& cpu);

// Fetches the opcode at PC and runs it; returns its T-states (output
// instructions have already added theirs to TStateCounter).
inline int32_t Z80Execute(TZ80& cpu) {
  const uint8_t opcode = cpu.Memory.Bytes[cpu.PC];
  cpu.PC = static_cast<uint16_t>(cpu.PC + 1);
  return MainOpcodeTable[opcode](cpu);
}

// One step: the R increment, then the interrupt acceptance (a step that
// begins inside the window with IFF1 set and AfterEI clear) or one
// instruction; adds the T-states to TStateCounter. Inline, because the
// frame loops of the program call it for every instruction.
inline void Z80Step(TZ80& cpu) {
  IncrementR(cpu);
  if (cpu.TStateCounter < kInterruptWindow && cpu.IFF1 && !cpu.AfterEI) {
    AcceptInterrupt(cpu);
    return;
  }
  cpu.AfterEI = false;
  // The routine may itself add to TStateCounter (output instructions), so
  // the counter is read only after it has run.
  const int32_t t = Z80Execute(cpu);
  AddTStates(cpu, t);
}
