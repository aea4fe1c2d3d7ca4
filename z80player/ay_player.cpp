/*
 * Prepares one ".ay" song on the emulated Z80 and plays it frame by frame. LoadAYSong builds
 * memory (a fill, a tiny player at address 0, then the song's blocks), resets the ports, sets the
 * registers with PC at 0, and points the processor's clock hook at the voice. PlayAYFrames then
 * steps the processor one frame of T-states at a time, keeping each frame's overshoot for the next
 * and catching the synthesis up before the samples are flushed. LoadAYSong must run before
 * PlayAYFrames, with the same cpu and voice.
 */
#include "z80player/ay_player.h"

#include <algorithm>
#include <array>

#include "z80player/voice_setup.h"

namespace chipvoice {
namespace {

constexpr uint16_t kRetFillStart = 0x000A;  // RET from here to 0x00FF
constexpr uint16_t kRetFillEnd = 0x00FF;
constexpr uint16_t kHighFillStart = 0x0100;  // 0xFF from here to 0x3FFF
constexpr uint16_t kHighFillEnd = 0x3FFF;
constexpr uint16_t kInterruptEntry = 0x0038;
constexpr uint8_t kOpRet = 0xC9;
constexpr uint8_t kOpEi = 0xFB;
constexpr uint8_t kFillByte = 0xFF;
constexpr uint16_t kInitOperand = 0x0002;
constexpr uint16_t kInterruptOperand = 0x0009;
constexpr uint8_t kVectorBase = 3;  // I: the IM 2 vector is read at 0x03FF

// DI; CALL init; IM 1; EI; HALT; CALL interrupt; JR to the IM 1.
constexpr std::array<uint8_t, 13> kPlayerIM1 = {0xF3, 0xCD, 0, 0, 0xED, 0x56, 0xFB,
                                                0x76, 0xCD, 0, 0, 0x18, 0xF7};
// DI; CALL init; IM 2; EI; HALT; JR to the IM 2.
constexpr std::array<uint8_t, 10> kPlayerIM2 = {0xF3, 0xCD, 0, 0, 0xED, 0x5E, 0xFB,
                                                0x76, 0x18, 0xFA};

// Little-endian, as the Z80 reads a CALL operand. The player's init CALL sits at 1, so its operand
// goes at 2-3; the interrupt CALL sits at 8, so its operand goes at 9-10.
void PokeWord(TZ80& cpu, uint16_t address, uint16_t value) {
  cpu.Memory.Bytes[address] = static_cast<uint8_t>(value & 0xFF);
  cpu.Memory.Bytes[address + 1u] = static_cast<uint8_t>(value >> 8);
}

// Order matters: the RET and 0xFF fills come first, then the EI at 0x0038, then the player over
// addresses 0-12. An IM 1 interrupt jumps to 0x0038, runs EI, and returns through the RET at
// 0x0039.
void FillMemory(TZ80& cpu, const TAYSong& song) {
  auto& m = cpu.Memory.Bytes;
  m.fill(0);
  std::fill(m.begin() + kRetFillStart, m.begin() + kRetFillEnd + 1, kOpRet);
  std::fill(m.begin() + kHighFillStart, m.begin() + kHighFillEnd + 1, kFillByte);
  m[kInterruptEntry] = kOpEi;
  // Both loops jump back to offset 4. In the IM 1 player, JR 0xF7 at offset 11 lands at 13 - 9 =
  // 4. In the IM 2 player, JR 0xFA at offset 8 lands at 10 - 6 = 4.
  if (song.Interrupt != 0) {
    std::copy(kPlayerIM1.begin(), kPlayerIM1.end(), m.begin());
    PokeWord(cpu, kInterruptOperand, song.Interrupt);
  } else {
    std::copy(kPlayerIM2.begin(), kPlayerIM2.end(), m.begin());
  }
  // A song without an init address starts at its first block.
  PokeWord(cpu, kInitOperand, song.Init != 0 ? song.Init : song.FirstBlockAddress);
  // This must come after the player is copied, so the byte holds the player's first opcode rather
  // than the zero from the clear.
  m[kZ80GuardByte] = m[0];
}

// ReadAYSong has already cut every block to memory and to the file, so each copy stays inside both
// buffers. Later blocks overwrite earlier ones and may overwrite the player.
void CopyBlocks(TZ80& cpu, const TAYImage& image, const TAYSong& song) {
  for (const TAYBlock& block : song.Blocks) {
    auto from = image.Bytes.begin() + block.FileOffset;
    std::copy(from, from + block.Length, cpu.Memory.Bytes.begin() + block.Address);
  }
}

void SetRegisters(TZ80& cpu, const TAYSong& song) {
  SelectMainRegisterSets(cpu);
  Z80_Register pair;
  pair.High = song.RegisterHigh;
  pair.Low = song.RegisterLow;
  // Every pair in both register sets, AF, IX and IY start with the song's high/low pair. Only SP
  // comes from the song.
  for (TCommonRegisters& set : cpu.CommonRegisterStorage) set.HL = set.DE = set.BC = pair;
  cpu.AFStorage[0] = cpu.AFStorage[1] = pair;
  cpu.IX = cpu.IY = pair;
  cpu.SP = song.Stack;
  cpu.PC = 0;
  cpu.I = kVectorBase;
  cpu.R = 0;
  cpu.RBit7 = 0;
  cpu.IFF1 = false;
  cpu.AfterEI = false;
  cpu.InterruptMode = 0;
}

void AYFrequencyHook(void* voice, int32_t freq) { SetAYFrequency(*static_cast<TVoiceSynth*>(voice), freq); }

}  // namespace

// A nonzero request wins, even a negative one, which PlayAYFrames turns into no frames. With a
// request of 0 and a song length of 0, the result is 15,000.
int32_t SongFrames(const TAYSong& song, int32_t requested) {
  if (requested != 0) return requested;
  return song.Length != 0 ? song.Length : kDefaultSongFrames;
}

void LoadAYSong(TZ80& cpu, TPortState& ports, TVoiceSynth& voice, const TAYImage& image,
                const TAYSong& song) {
  FillMemory(cpu, song);
  ResetPorts(cpu, ports, voice);
  // Zeroed along with the processor's counter, because the synthesis measures its progress against
  // that counter.
  voice.LastTState = 0;
  cpu.TStateCounter = 0;
  cpu.FrameLength = kFrameTStates;
  SetRegisters(cpu, song);
  CopyBlocks(cpu, image, song);
  // The hook passes the voice as a raw pointer, so the voice must outlive any later run of this
  // cpu.
  cpu.FrmMain.AYFrequencyCallback = &AYFrequencyHook;
  cpu.FrmMain.CallbackContext = &voice;
}

void PlayAYFrames(TZ80& cpu, TVoiceSynth& voice, int32_t frames, const TSampleSink& sink) {
  const TSinkInstalled installed(voice, sink);
  for (int32_t f = 0; f < frames; ++f) {
    while (cpu.TStateCounter < kFrameTStates) Z80Step(cpu);
    // Subtracting a frame, rather than zeroing, keeps the T-states the last instruction ran past
    // the frame's end. Shifting LastTState by the same amount keeps the two clocks aligned.
    cpu.TStateCounter -= kFrameTStates;
    voice.LastTState -= kFrameTStates;
    SynthesizeToTState(voice, cpu.TStateCounter);
    FlushSampleBuffer(voice, sink);
  }
}

}  // namespace chipvoice
