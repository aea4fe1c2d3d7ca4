// A player on the register-only chip, started the way the register-frame
// writer starts one: the module's own delay, position 0, channels reset.
#pragma once
#include <cstdint>

#include "core/player.h"
#include "core/soundchip.h"
#include "devkit/module_builder.h"

// Note table 0 (note 48: period 194), sample 1 a single tone tick at volume
// 15, one position naming pattern 0; lines last `delay` ticks.
inline TModuleBuilder SimpleSong(uint8_t delay) {
  TModuleBuilder b;
  b.Module().NoteTable = 0;
  b.Module().InitialDelay = delay;
  b.Sample(1, {ToneTick(15)});
  b.Positions({0});
  return b;
}

struct TPlayerRig {
  TRegisterChip Chip;
  TPlayer Player;

  explicit TPlayerRig(TModule& module) {
    Player.Module = &module;
    Player.Chip = &Chip;
    StartPlayer(Player);
  }

  TTickResult Tick() { return ModuleTick(Player, false); }
  // Plays `count` ticks and answers the last result.
  TTickResult Ticks(int count) {
    TTickResult result = kTickMixed;
    for (int i = 0; i < count; ++i) result = Tick();
    return result;
  }
  const TRegisterAY& Regs() const { return Chip.Regs; }
  TChannelState& Channel(int index) { return Player.Channels[index]; }
};
