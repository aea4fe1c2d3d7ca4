// The seam between the pattern player and a sound chip.
// The player stores the tone, noise and envelope-period registers directly
// into the chip's register image and passes the mixer, the three amplitudes
// and the envelope shape through five setters, so that an emulated chip can
// derive its own state from them. Two chips stand behind this seam: the
// register-only chip below (it only stores) and the emulated chip of the
// renderer.
#pragma once
#include <cstdint>

#include "chip/ay_registers.h"

using ay::TRegisterAY;

struct TSoundChip {
  virtual ~TSoundChip() = default;
  virtual TRegisterAY& Registers() = 0;
  virtual void SetMixer(uint8_t value) = 0;
  virtual void SetEnvelopeShape(uint8_t shape) = 0;
  virtual void SetAmplitudeA(uint8_t value) = 0;
  virtual void SetAmplitudeB(uint8_t value) = 0;
  virtual void SetAmplitudeC(uint8_t value) = 0;
};

// Register-only chip: stores what it is given and remembers that an envelope
// shape was written. Nothing in this form clears EnvelopeRunning.
struct TRegisterChip final : TSoundChip {
  TRegisterAY Regs;
  bool EnvelopeRunning = false;

  TRegisterAY& Registers() override { return Regs; }
  void SetMixer(uint8_t value) override { Regs.Index[ay::kRegMixer] = value; }
  void SetEnvelopeShape(uint8_t shape) override {
    Regs.Index[ay::kRegEnvelopeShape] = shape;
    EnvelopeRunning = true;
  }
  void SetAmplitudeA(uint8_t value) override { Regs.Index[ay::kRegAmplitudeA] = value; }
  void SetAmplitudeB(uint8_t value) override { Regs.Index[ay::kRegAmplitudeB] = value; }
  void SetAmplitudeC(uint8_t value) override { Regs.Index[ay::kRegAmplitudeC] = value; }
};
