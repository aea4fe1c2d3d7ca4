// Plays a module filled from arbitrary bytes: every cell, sample, ornament,
// length, loop and position value may be out of its range. The player and the
// song timing must stay inside their tables whatever the module holds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/player.h"
#include "core/songtime.h"
#include "core/soundchip.h"

namespace {

// Reads past the end of the input give 0, so every field gets a value whatever the input size.
struct TBytes {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  int32_t Int32() {
    uint32_t v = 0;
    // The bytes are read big-endian: 01 02 03 04 gives 0x01020304. After the input ends, the
    // missing bytes read as zeros.
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<int32_t>(v);
  }
  // Mostly small values, sometimes anything.
  int32_t Count(int32_t usual) { return Byte() < 224 ? Byte() % (usual + 1) : Int32(); }
};

void FillCell(TBytes& in, TChannelLine& cell) {
  cell.Note = static_cast<int8_t>(in.Byte());
  cell.Sample = in.Byte();
  cell.Ornament = in.Byte();
  cell.Volume = static_cast<int8_t>(in.Byte());
  cell.Envelope = in.Byte();
  // The command kind stays in 0..12; both parameters are raw bytes.
  cell.Command = TAdditionalCommand{static_cast<uint8_t>(in.Byte() % 13), in.Byte(), in.Byte()};
}

void FillModule(TBytes& in, TModule& m) {
  m.NoteTable = in.Byte();
  m.InitialDelay = in.Byte();
  m.FeaturesLevel = in.Count(3);
  m.Positions.Length = in.Count(8);
  m.Positions.Loop = in.Count(8);
  // Count(4) usually gives 0..4, so after subtracting 1 the values run from -1 to 3. Only patterns
  // 0..2 are made, so -1 and 3 name missing patterns.
  for (int i = 0; i < 8; ++i) m.Positions.Value[i] = static_cast<int32_t>(static_cast<uint32_t>(in.Count(4)) - 1u);
  for (int s = 1; s <= 3; ++s) {
    auto& slot = m.SampleSlot(s);
    slot = std::make_unique<TSample>();
    // Length and Loop are raw bytes up to 255, although only 8 ticks are filled.
    slot->Length = in.Byte();
    slot->Loop = in.Byte();
    slot->Enabled = in.Byte() & 1;
    for (int t = 0; t < 8; ++t) {
      TSampleTick& k = slot->Ticks[t];
      const uint8_t flags = in.Byte();
      // ToneShift keeps only the low 16 bits of the drawn value.
      k.ToneShift = static_cast<int16_t>(in.Int32());
      k.Volume = in.Byte();
      k.NoiseEnvelopeShift = static_cast<int8_t>(in.Byte());
      // Each of the seven flag bits, from 1 to 64, sets one tick switch.
      k.ToneAccumulate = flags & 1;
      k.VolumeSlide = flags & 2;
      k.VolumeSlideUp = flags & 4;
      k.EnvelopeOn = flags & 8;
      k.NoiseEnvelopeAccumulate = flags & 16;
      k.ToneOn = flags & 32;
      k.NoiseOn = flags & 64;
    }
  }
  for (int o = 0; o < 2; ++o) {
    auto& slot = m.OrnamentSlot(o);
    slot = std::make_unique<TOrnament>();
    slot->Length = in.Count(8);
    slot->Loop = in.Count(8);
    for (int i = 0; i < 8; ++i) slot->Steps[i] = static_cast<int8_t>(in.Byte());
  }
  for (int p = 0; p < 3; ++p) {
    // Pattern(p) is dereferenced on the next line, so EnsurePattern must run first.
    EnsurePattern(p, m);
    TPattern& pattern = *m.Pattern(p);
    pattern.Length = in.Count(8);
    for (int row = 0; row < 8; ++row) {
      pattern.Rows[row].Noise = in.Byte();
      pattern.Rows[row].Envelope = static_cast<uint16_t>(in.Int32());
      for (TChannelLine& cell : pattern.Rows[row].Channel) FillCell(in, cell);
    }
  }
  // Each channel's three switches come from the low bits of three separate bytes.
  for (auto& enable : m.ChannelEnable) enable = TChannelEnable{bool(in.Byte() & 1), bool(in.Byte() & 1), bool(in.Byte() & 1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes in{data, size};
  ModulePtr module = NewModule();
  FillModule(in, *module);
  TRegisterChip chip;
  PlayerPtr player = NewPlayer(module.get(), &chip);
  StartPlayer(*player, in.Count(8));
  const bool interactive = in.Byte() & 1;
  // After 1500 frames of normal play, the player is moved to kTestPattern at a drawn line and
  // ticked 4 more times.
  for (int frame = 0; frame < 1500; ++frame) PlayerStep(*player, interactive);
  SetPlayerPattern(*player, kTestPattern);
  SetPlayerLine(*player, in.Count(4));
  for (int tick = 0; tick < 4; ++tick) PatternTick(*player, true);

  int32_t delay = 0;
  int32_t position = 0;
  int32_t row = 0;
  // The timing results are ignored; only a fault inside these calls counts.
  SongTicks(*module);
  TicksBeforePosition(*module, in.Count(8), delay);
  PatternRowTicks(*module, in.Count(8), in.Count(8), in.Count(300));
  // Count(2000) usually asks for a tick from 0 to 2000, and sometimes for any 32-bit value.
  TickToPosition(*module, in.Count(2000), position, row);
  return 0;
}
