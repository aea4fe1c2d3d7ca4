// FXM songs that several tests, the benchmark and the fuzz seeds share.
#pragma once
#include <vector>

#include "devkit/fxm_image.h"

namespace fxmsongs {

using namespace fxmcode;

// The test program: the three channels run "sample; ornament; note 13 for
// 6 ticks; jump back". The sample holds volume 15; the ornament runs 0, +4,
// +7 in relative mode.
inline TFXMSong TestProgram(uint8_t noteCode = 0x0D) {
  TFXMSong song;
  const uint16_t program = song.Here();   // 0x8006
  const uint16_t sample = program + 11;
  const uint16_t ornament = sample + 2;
  song.Add(Concat({SetSample(sample), SetOrnament(ornament), Note(noteCode, 6), Jump(program)}));
  song.Add(HeldVolume(15, 0));
  song.Add(Concat({RelativeOn(), {0x00, 0x04, 0x03, 0xF9}, DataJump(ornament + 2)}));
  song.Starts(program, program, program);
  return song;
}

// Sample and ornament data of the every-code song.
struct TInstruments {
  uint16_t Plain, Alternating, Attack, Loud;      // samples
  uint16_t Arpeggio, Vibrato, Swap, DownThenUp;   // ornaments
};

inline TInstruments AddInstruments(TFXMSong& song) {
  TInstruments i{};
  i.Plain = song.Add(Concat({HeldVolume(15, 2), TickVolume(13), TickVolume(11), HeldVolume(10, 0)}));
  i.Alternating = song.Here();
  song.Add(Concat({TickVolume(14), TickVolume(12), DataJump(i.Alternating)}));
  i.Attack = song.Here();
  song.Add(Concat({HeldVolume(12, 3), TickVolume(9), DataJump(i.Attack + 2)}));
  i.Loud = song.Add(Concat({HeldVolume(0x14, 2), {0x1E}, HeldVolume(8, 0)}));   // 20, 236: held to 15
  i.Arpeggio = song.Here();
  song.Add(Concat({RelativeOn(), {0x00, 0x04, 0x03, 0xF9}, DataJump(i.Arpeggio + 2)}));
  i.Vibrato = song.Here();
  song.Add(Concat({{0x01, 0x01, 0xFF, 0xFF}, DataJump(i.Vibrato)}));
  i.Swap = song.Here();
  song.Add(Concat({{0x00}, SwapToneAndNoise(), {0x00}, SwapToneAndNoise(), DataJump(i.Swap)}));
  i.DownThenUp = song.Here();
  song.Add(Concat({RelativeOn(), {0xFE}, RelativeOff(), {0x02, 0x00}, DataJump(i.DownThenUp + 4)}));
  return i;
}

// Three channels of 48 ticks each, jumping back to their starts, that use
// every byte code between them: calls and returns, counted loops (one
// inside a call), transposition set, added, pushed and popped, repeat
// suppression, noise set and added, mixers, instruments, rests.
inline TFXMSong EveryCodeSong() {
  TFXMSong song;
  const TInstruments ins = AddInstruments(song);

  const uint16_t subA = song.Add(Concat({SetSample(ins.Alternating), Note(0x29, 3), SetSample(ins.Plain), Return()}));
  const uint16_t a = song.AddLoop(Concat({
      SetSample(ins.Plain), SetOrnament(ins.Arpeggio), SetMixer(0x08), SkipWord(0x1234), {0x91, 0xFF},
      LoopStart(2), Note(0x25, 6), Call(subA), LoopEnd(),                                  // 18 ticks
      SetTransposition(0x0C), PushTransposition(), AddTransposition(0x02), Note(0x19, 6),  // 24
      PopTransposition(), Rest(6),                                                         // 30
      RepeatOn(), Note(0x19, 3), Note(0x19, 3), RepeatOff(),                               // 36
      SetNoise(0x05), AddNoise(0x03), SetMixer(0x00), SetSample(ins.Loud), SetOrnament(ins.Swap),
      Note(0x1C, 6),                                                                       // 42
      SetSample(ins.Plain), SetOrnament(ins.Arpeggio), SetMixer(0x08), SetTransposition(0),
      Note(0x20, 6)}));                                                                    // 48

  const uint16_t subB = song.Add(Concat({LoopStart(3), Note(0x2D, 4), Note(0x30, 4), LoopEnd(), Return()}));
  const uint16_t b = song.AddLoop(Concat({
      SetSample(ins.Attack), SetOrnament(ins.Vibrato), SetTransposition(0xF4), Note(0x31, 12),  // 12
      Call(subB),                                                                              // 36
      AddTransposition(0x0C), Note(0x25, 12)}));                                               // 48

  const uint16_t c = song.AddLoop(Concat({
      SetSample(ins.Alternating), SetOrnament(0), SetMixer(0x01), Note(0x40, 8),      // 8
      SetMixer(0x09), Rest(8),                                                        // 16
      SetMixer(0x08), SetSample(ins.Plain), SetOrnament(ins.DownThenUp), Note(0x3C, 16),  // 32
      SetOrnament(ins.Arpeggio), Note(0x01, 16)}));                                   // 48
  song.Starts(a, b, c);
  return song;
}

// Three channels "L: note for 1 tick; jump L" behind introductions of 118,
// 124 and 130 notes of 255 ticks: they never meet their loop addresses
// together. Asking a replay from the start at every tick after the first
// return would take about 2e10 channel steps for these 800 bytes.
inline TFXMSong UnequalIntroductions() {
  TFXMSong song;
  std::vector<uint16_t> starts;
  for (int notes : {118, 124, 130}) {
    const uint16_t start = song.Here();
    for (int i = 0; i < notes; ++i) song.Add(Note(0x0D, 255));
    song.AddLoop(Note(0x0E, 1));
    starts.push_back(start);
  }
  song.Starts(starts[0], starts[1], starts[2]);
  return song;
}

}  // namespace fxmsongs
