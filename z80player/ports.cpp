#include "z80player/ports.h"

#include "chip/ay_registers.h"
#include "z80player/voice_synth.h"

namespace chipvoice {

TPortState Ports;

namespace {

constexpr uint16_t kSpectrumPortMask = 0xC002;
constexpr uint16_t kSpectrumSelect = 0xC000;  // 0xFFFD
constexpr uint16_t kSpectrumData = 0x8000;    // 0xBFFD
constexpr uint16_t kBeeperPortBit = 0x0001;   // even ports carry the beeper
constexpr uint8_t kBeeperDataBit = 0x10;
constexpr uint8_t kCPCPortMask = 0x0B;        // of the port's high byte
constexpr uint8_t kCPCPortA = 0;              // 0xF4xx
constexpr uint8_t kCPCPortC = 2;              // 0xF6xx

TVoiceChip& Chip0() { return Voice.Chips[0]; }
bool SelectedIsRegister() { return Chip0().SelectedRegister < ay::kRegisterCount; }
void CatchUp(const TZ80& cpu) { SynthesizeToTState(Voice, cpu.TStateCounter); }
uint8_t CPCPort(uint16_t prt) { return static_cast<uint8_t>((prt >> 8) & kCPCPortMask); }

void BeeperStep(const TZ80& cpu, uint16_t prt, uint8_t dat) {
  Ports.BeeperChanged = false;
  if ((prt & kBeeperPortBit) == 0)
    Ports.NewBeeperLevel = (dat & kBeeperDataBit) != 0 ? Voice.BeeperOnLevel : 0;
  if (Ports.NewBeeperLevel != Voice.BeeperLevel) {
    CatchUp(cpu);
    Ports.BeeperChanged = true;
    Voice.BeeperLevel = Ports.NewBeeperLevel;
  }
}

void SpectrumChipWrite(const TZ80& cpu, uint8_t dat) {
  if (!SelectedIsRegister()) return;
  if (!Ports.BeeperChanged) CatchUp(cpu);
  ay::SetAYRegister(Chip0().Chip, Chip0().SelectedRegister, dat);
}

void InstallSpectrum(TZ80& cpu) {
  cpu.OutPortHandler = &OutPortSpectrum;
  cpu.InPortHandler = &InPortSpectrum;
}

}  // namespace

bool CPCRegisterAccess(TZ80& cpu, bool catchUp) {
  if (Ports.PPIControl == kPPISelect) {
    Chip0().SelectedRegister = Ports.PPIPortA;
    return false;
  }
  if (Ports.PPIControl == kPPIWrite && SelectedIsRegister()) {
    if (catchUp) CatchUp(cpu);
    ay::SetAYRegister(Chip0().Chip, Chip0().SelectedRegister, Ports.PPIPortA);
    return true;
  }
  return false;
}

void OutPortDetect(TZ80& cpu, uint16_t Prt, uint8_t Dat) {
  BeeperStep(cpu, Prt, Dat);
  const uint8_t h = CPCPort(Prt);
  if (h == kCPCPortA) {
    Ports.PPIPortA = Dat;
    CPCRegisterAccess(cpu, true);
    return;
  }
  if (h == kCPCPortC) {
    Ports.PPIControl = Dat & kPPIFunctionMask;
    if (CPCRegisterAccess(cpu, !Ports.BeeperChanged)) {
      cpu.OutPortHandler = &OutPortCPC;
      cpu.InPortHandler = &InPortCPC;
      if (Ports.ClockSwitchEnabled) cpu.FrmMain.CallAYFrequencyHook(kCPCClockHz);
      Voice.BeeperLevel = 0;
    }
    return;
  }
  switch (Prt & kSpectrumPortMask) {
    case kSpectrumSelect:
      InstallSpectrum(cpu);
      Chip0().SelectedRegister = Dat;
      break;
    case kSpectrumData:
      if (SelectedIsRegister()) {
        InstallSpectrum(cpu);
        SpectrumChipWrite(cpu, Dat);
      }
      break;
    default:
      break;
  }
}

void OutPortSpectrum(TZ80& cpu, uint16_t Prt, uint8_t Dat) {
  BeeperStep(cpu, Prt, Dat);
  switch (Prt & kSpectrumPortMask) {
    case kSpectrumSelect: Chip0().SelectedRegister = Dat; break;
    case kSpectrumData: SpectrumChipWrite(cpu, Dat); break;
    default: break;
  }
}

void OutPortCPC(TZ80& cpu, uint16_t Prt, uint8_t Dat) {
  const uint8_t h = CPCPort(Prt);
  if (h == kCPCPortA) {
    Ports.PPIPortA = Dat;
    CPCRegisterAccess(cpu, true);
  } else if (h == kCPCPortC) {
    Ports.PPIControl = Dat & kPPIFunctionMask;
    CPCRegisterAccess(cpu, true);
  }
}

void InPortSpectrum(TZ80& /*cpu*/, uint16_t Prt, uint8_t& Dat) {
  Dat = 0xFF;
  if ((Prt & kSpectrumPortMask) == kSpectrumSelect && SelectedIsRegister())
    Dat = Chip0().Chip.Registers.Index[Chip0().SelectedRegister];
}

void InPortCPC(TZ80& /*cpu*/, uint16_t /*Prt*/, uint8_t& Dat) { Dat = 0xFF; }

void ResetPorts(TZ80& cpu) {
  cpu.OutPortHandler = &OutPortDetect;
  cpu.InPortHandler = &InPortSpectrum;
  Ports = TPortState{};
  Voice.BeeperLevel = 0;
}

}  // namespace chipvoice
