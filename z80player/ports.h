// The machines' sound ports as seen by the Z80's port instructions.
// ZX Spectrum 128: a register-select port (0xFFFD pattern), a data port
// (0xBFFD pattern) and the beeper, bit 4 of any even port. Amstrad CPC: the
// chip hangs on the PPI, port A (0xF4xx) holding the data and port C
// (0xF6xx) the function in bits 7-6 (0xC0 select, 0x80 write). A song does
// not say which machine it was written for: the detecting handler serves
// both patterns and installs one machine's handlers at the first access that
// identifies it; the CPC also switches the chip clock to 1,000,000 Hz.
// Every chip or beeper change first brings the synthesis up to the current
// T-state. Only chip 0 is reached through the ports. Left out: the
// register-capture handlers, which no program installs.
#pragma once
#include <cstdint>

#include "z80player/voice_synth.h"
#include "z80player/z80.h"

namespace chipvoice {

constexpr uint8_t kPPISelect = 0xC0;
constexpr uint8_t kPPIWrite = 0x80;
constexpr uint8_t kPPIFunctionMask = 0xC0;
constexpr int32_t kCPCClockHz = 1000000;

// The machine behind the ports, reached by the handlers through the
// processor's Context: the sound side they drive and the PPI and beeper
// state of the song.
struct TPortState {
  TVoiceSynth* Voice = nullptr;
  uint8_t PPIPortA = 0;
  uint8_t PPIControl = 0;         // bits 7-6 of the last port C write
  bool ClockSwitchEnabled = true;
  bool BeeperChanged = false;     // this call's beeper change caught up
  int32_t NewBeeperLevel = 0;
};

void OutPortDetect(TZ80& cpu, uint16_t Prt, uint8_t Dat);
void OutPortSpectrum(TZ80& cpu, uint16_t Prt, uint8_t Dat);
void OutPortCPC(TZ80& cpu, uint16_t Prt, uint8_t Dat);
void InPortSpectrum(TZ80& cpu, uint16_t Prt, uint8_t& Dat);
void InPortCPC(TZ80& cpu, uint16_t Prt, uint8_t& Dat);

// Performs the function held in port C; true when it wrote a register.
bool CPCRegisterAccess(TZ80& cpu, bool catchUp);

// The state at the start of a song: the processor's Context is `ports`,
// which drives `voice`; the detecting output handler and the Spectrum input
// handler installed, the PPI cleared, the clock switch on, the beeper off.
void ResetPorts(TZ80& cpu, TPortState& ports, TVoiceSynth& voice);

}  // namespace chipvoice
