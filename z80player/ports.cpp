/*
 * Decodes the Z80's port writes into sound-chip and beeper changes for chip 0. The detecting
 * handler, installed by ResetPorts, watches both the CPC PPI pattern and the Spectrum pattern. It
 * swaps in one machine's handlers at the first access that identifies it, and the CPC switch also
 * changes the clock through the frame hook. The handlers reach the state through cpu.Context. Each
 * change first synthesizes up to the current T-state, so the sound before the write keeps the old
 * values.
 */
#include "z80player/ports.h"

#include "chip/ay_registers.h"

namespace chipvoice {
namespace {

// 0xFFFD & 0xC002 = 0xC000 and 0xBFFD & 0xC002 = 0x8000. Only bits 15, 14 and 1 are decoded.
constexpr uint16_t kSpectrumPortMask = 0xC002;
constexpr uint16_t kSpectrumSelect = 0xC000;  // 0xFFFD
constexpr uint16_t kSpectrumData = 0x8000;    // 0xBFFD
constexpr uint16_t kBeeperPortBit = 0x0001;   // even ports carry the beeper
constexpr uint8_t kBeeperDataBit = 0x10;
// 0xF4 & 0x0B = 0 and 0xF6 & 0x0B = 2.
constexpr uint8_t kCPCPortMask = 0x0B;        // of the port's high byte
constexpr uint8_t kCPCPortA = 0;              // 0xF4xx
constexpr uint8_t kCPCPortC = 2;              // 0xF6xx

TPortState& PortsOf(const TZ80& cpu) { return *static_cast<TPortState*>(cpu.Context); }
TVoiceChip& Chip0(const TPortState& ports) { return ports.Voice->Chips[0]; }
// SelectedRegister takes any byte a program writes, so a value of 14 or more selects nothing.
bool SelectedIsRegister(const TPortState& ports) { return Chip0(ports).SelectedRegister < ay::kRegisterCount; }
void CatchUp(const TZ80& cpu, TPortState& ports) { SynthesizeToTState(*ports.Voice, cpu.TStateCounter); }
uint8_t CPCPort(uint16_t prt) { return static_cast<uint8_t>((prt >> 8) & kCPCPortMask); }

void BeeperStep(const TZ80& cpu, TPortState& ports, uint16_t prt, uint8_t dat) {
  TVoiceSynth& voice = *ports.Voice;
  // Cleared on every call, so that the chip write in the same call knows whether the synthesis has
  // already been caught up.
  ports.BeeperChanged = false;
  // Only even ports set a new level. An odd port compares against the level left by the last even
  // port, so it changes nothing.
  if ((prt & kBeeperPortBit) == 0)
    ports.NewBeeperLevel = (dat & kBeeperDataBit) != 0 ? voice.BeeperOnLevel : 0;
  if (ports.NewBeeperLevel != voice.BeeperLevel) {
    CatchUp(cpu, ports);
    ports.BeeperChanged = true;
    voice.BeeperLevel = ports.NewBeeperLevel;
  }
}

void SpectrumChipWrite(const TZ80& cpu, TPortState& ports, uint8_t dat) {
  if (!SelectedIsRegister(ports)) return;
  if (!ports.BeeperChanged) CatchUp(cpu, ports);
  ay::SetAYRegister(Chip0(ports).Chip, Chip0(ports).SelectedRegister, dat);
}

void InstallSpectrum(TZ80& cpu) {
  cpu.OutPortHandler = &OutPortSpectrum;
  cpu.InPortHandler = &InPortSpectrum;
}

}  // namespace

bool CPCRegisterAccess(TZ80& cpu, bool catchUp) {
  TPortState& ports = PortsOf(cpu);
  // Select takes the register number from port A. Any other function, or a write to an invalid
  // register, changes nothing.
  if (ports.PPIControl == kPPISelect) {
    Chip0(ports).SelectedRegister = ports.PPIPortA;
    return false;
  }
  if (ports.PPIControl == kPPIWrite && SelectedIsRegister(ports)) {
    if (catchUp) CatchUp(cpu, ports);
    ay::SetAYRegister(Chip0(ports).Chip, Chip0(ports).SelectedRegister, ports.PPIPortA);
    return true;
  }
  return false;
}

void OutPortDetect(TZ80& cpu, uint16_t Prt, uint8_t Dat) {
  TPortState& ports = PortsOf(cpu);
  BeeperStep(cpu, ports, Prt, Dat);
  const uint8_t h = CPCPort(Prt);
  // The CPC patterns are tested before the Spectrum ones. For example, 0xF4FD matches both, and it
  // is taken as CPC.
  if (h == kCPCPortA) {
    ports.PPIPortA = Dat;
    CPCRegisterAccess(cpu, true);
    return;
  }
  if (h == kCPCPortC) {
    ports.PPIControl = Dat & kPPIFunctionMask;
    // Only a real register write identifies the CPC. catchUp is false when the beeper step in this
    // call has already caught up.
    if (CPCRegisterAccess(cpu, !ports.BeeperChanged)) {
      cpu.OutPortHandler = &OutPortCPC;
      cpu.InPortHandler = &InPortCPC;
      if (ports.ClockSwitchEnabled) cpu.FrmMain.CallAYFrequencyHook(kCPCClockHz);
      ports.Voice->BeeperLevel = 0;
    }
    return;
  }
  switch (Prt & kSpectrumPortMask) {
    case kSpectrumSelect:
      InstallSpectrum(cpu);
      // A select on its own is enough to identify the Spectrum, even for a register number out of
      // range.
      Chip0(ports).SelectedRegister = Dat;
      break;
    case kSpectrumData:
      // A data write identifies the Spectrum only when a valid register is selected.
      if (SelectedIsRegister(ports)) {
        InstallSpectrum(cpu);
        SpectrumChipWrite(cpu, ports, Dat);
      }
      break;
    default:
      break;
  }
}

void OutPortSpectrum(TZ80& cpu, uint16_t Prt, uint8_t Dat) {
  TPortState& ports = PortsOf(cpu);
  BeeperStep(cpu, ports, Prt, Dat);
  switch (Prt & kSpectrumPortMask) {
    case kSpectrumSelect: Chip0(ports).SelectedRegister = Dat; break;
    case kSpectrumData: SpectrumChipWrite(cpu, ports, Dat); break;
    default: break;
  }
}

void OutPortCPC(TZ80& cpu, uint16_t Prt, uint8_t Dat) {
  TPortState& ports = PortsOf(cpu);
  const uint8_t h = CPCPort(Prt);
  if (h == kCPCPortA) {
    ports.PPIPortA = Dat;
    CPCRegisterAccess(cpu, true);
  } else if (h == kCPCPortC) {
    ports.PPIControl = Dat & kPPIFunctionMask;
    CPCRegisterAccess(cpu, true);
  }
}

void InPortSpectrum(TZ80& cpu, uint16_t Prt, uint8_t& Dat) {
  const TPortState& ports = PortsOf(cpu);
  // Every port reads 0xFF except the select pattern with a valid register selected, which returns
  // that register.
  Dat = 0xFF;
  if ((Prt & kSpectrumPortMask) == kSpectrumSelect && SelectedIsRegister(ports))
    Dat = Chip0(ports).Chip.Registers.Index[Chip0(ports).SelectedRegister];
}

void InPortCPC(TZ80& /*cpu*/, uint16_t /*Prt*/, uint8_t& Dat) { Dat = 0xFF; }

void ResetPorts(TZ80& cpu, TPortState& ports, TVoiceSynth& voice) {
  cpu.OutPortHandler = &OutPortDetect;
  cpu.InPortHandler = &InPortSpectrum;
  cpu.Context = &ports;
  // Resetting the state clears Voice, so the pointer is set again afterwards.
  ports = TPortState{};
  ports.Voice = &voice;
  voice.BeeperLevel = 0;
}

}  // namespace chipvoice
