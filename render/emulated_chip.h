// The emulated chip behind the player's chip seam: the setters go to the
// emulator so that it derives its mixer gates, amplitude flags and envelope
// restart from them, and the register image the player writes directly is
// the emulator's own.
#pragma once
#include "chip/ay_chip.h"
#include "core/soundchip.h"

struct TEmulatedChip final : TSoundChip {
  ay::TSoundChip State;

  TRegisterAY& Registers() override { return State.Registers; }
  void SetMixer(uint8_t value) override { ay::SetMixer(State, value); }
  void SetEnvelopeShape(uint8_t shape) override { ay::SetEnvelopeShape(State, shape); }
  void SetAmplitudeA(uint8_t value) override { ay::SetAmplitudeA(State, value); }
  void SetAmplitudeB(uint8_t value) override { ay::SetAmplitudeB(State, value); }
  void SetAmplitudeC(uint8_t value) override { ay::SetAmplitudeC(State, value); }
};
