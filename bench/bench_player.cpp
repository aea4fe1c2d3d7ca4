// Plays a module of 64 patterns for 45,000 frames on the register-only chip,
// several times over, and prints the frames per second of the player.
#include <bit>
#include <chrono>
#include <cstring>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/player.h"
#include "core/soundchip.h"
#include "devkit/module_builder.h"

namespace {

constexpr int kPatterns = 64;
constexpr int kFrames = 45000;

// A small fixed pseudo-random sequence, so that every run plays the same song.
struct TRandom {
  uint32_t state = 12345;
  uint32_t Next(uint32_t range) {
    // A linear congruential step that wraps at 32 bits; the answer takes the upper 16 bits modulo
    // range, so Next(9) - 4 gives a shift from -4 to 4.
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  }
};

// Samples 1 to 8 grow by four ticks each: sample 1 has 20 ticks and sample 8 has 48, and each
// loops from half its length. Noise sounds in the first four ticks of samples 3 and 6, and the
// envelope in samples 4 and 8.
void AddSamples(TModuleBuilder& b, TRandom& rnd) {
  for (int s = 1; s <= 8; ++s) {
    std::vector<TSampleTick> ticks;
    for (int t = 0; t < 16 + s * 4; ++t) {
      TSampleTick k = ToneTick(static_cast<uint8_t>(15 - t % 8), static_cast<int16_t>(rnd.Next(9)) - 4);
      k.ToneAccumulate = t % 3 == 0;
      k.NoiseOn = s % 3 == 0 && t < 4;
      k.NoiseEnvelopeShift = static_cast<int8_t>(rnd.Next(5)) - 2;
      k.NoiseEnvelopeAccumulate = t % 2 == 0;
      k.EnvelopeOn = s % 4 == 0;
      k.VolumeSlide = t % 5 == 0;
      k.VolumeSlideUp = s % 2 == 0;
      ticks.push_back(k);
    }
    b.Sample(s, ticks, static_cast<uint8_t>(ticks.size() / 2));
  }
  // Ornaments 1 to 4 differ only in their fifth step, which is 3, 6, 9 and 12.
  for (int o = 1; o <= 4; ++o) b.Ornament(o, {0, 0, 12, 12, static_cast<int8_t>(3 * o), 7}, 2);
}

// Half the cells get a note from 24 to 83, one in eight a release, and the rest stay empty.
// Ornament, envelope and command are drawn independently of the note.
TChannelLine RandomCell(TRandom& rnd) {
  TChannelLine cell;
  const uint32_t kind = rnd.Next(8);
  if (kind < 4) cell = NoteCell(static_cast<int8_t>(24 + rnd.Next(60)), static_cast<uint8_t>(1 + rnd.Next(8)),
                                static_cast<int8_t>(8 + rnd.Next(8)));
  if (kind == 4) cell = NoteCell(kReleaseNote);
  if (rnd.Next(4) == 0) cell.Ornament = static_cast<uint8_t>(rnd.Next(5));
  if (rnd.Next(8) == 0) cell.Envelope = static_cast<uint8_t>(8 + 2 * rnd.Next(4));
  static const uint8_t kCommands[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11};
  if (rnd.Next(3) == 0) {
    const uint8_t number = kCommands[rnd.Next(10)];
    // The speed command gets a parameter of 2 to 5; any other command gets 0 to 39.
    const uint8_t parameter = number == kCmdSpeed ? static_cast<uint8_t>(2 + rnd.Next(4)) : static_cast<uint8_t>(rnd.Next(40));
    cell.Command = Command(number, static_cast<uint8_t>(rnd.Next(4)), parameter);
  }
  return cell;
}

ModulePtr MakeSong() {
  TModuleBuilder b;
  TRandom rnd;
  AddSamples(b, rnd);
  TPosition& positions = b.Module().Positions;
  for (int p = 0; p < kPatterns; ++p) {
    // Pattern numbers wrap past kMaxPattern, so positions may repeat patterns.
    positions.Value[p] = p % (kMaxPattern + 1);
    b.Pattern(p, kDefaultPatternRows);
    for (int row = 0; row < kDefaultPatternRows; ++row) {
      b.Row(p, row).Noise = static_cast<uint8_t>(rnd.Next(32));
      b.Row(p, row).Envelope = static_cast<uint16_t>(rnd.Next(2000));
      for (int ch = 0; ch < 3; ++ch) b.Cell(p, row, ch) = RandomCell(rnd);
    }
  }
  positions.Length = kPatterns;
  // After the last position, playback restarts at position 1.
  positions.Loop = 1;
  return b.Take();
}

// Plays kFrames frames from the start; answers a checksum of the registers.
uint32_t PlayOnce(TModule& module, TRegisterChip& chip) {
  TPlayer player;
  player.Module = &module;
  player.Chip = &chip;
  // Restarting here makes every run play from the first frame, though the same chip is reused.
  StartPlayer(player);
  uint64_t sum = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    ModuleTick(player, false);
    uint64_t low = 0;
    uint64_t high = 0;
    std::memcpy(&low, chip.Regs.Index, 8);
    std::memcpy(&high, chip.Regs.Index + 8, 8);
    // Each frame folds the first 16 register bytes into the sum, so the printed check depends on
    // every frame's registers.
    sum = std::rotl(sum, 7) ^ low ^ (high << 3);
  }
  return static_cast<uint32_t>(sum ^ (sum >> 32));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  ModulePtr song = MakeSong();
  TRegisterChip chip;
  uint32_t check = 0;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  // The checks of all runs add up with 32-bit wraparound.
  for (int run = 0; run < runs; ++run) check += PlayOnce(*song, chip);
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Computed in double, so large run counts cannot overflow int.
  const double frames = static_cast<double>(runs) * kFrames;
  std::printf("player: %d runs x %d frames of a %d-pattern module (check %08x)\n", runs, kFrames, kPatterns, check);
  std::printf("  %.3f s CPU: %.1f million frames/s; %.3f s wall: %.1f million frames/s\n", cpu,
              frames / cpu / 1e6, wall, frames / wall / 1e6);
  return 0;
}
