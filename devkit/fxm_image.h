// FXM songs built in code for the tests: the data at a load address (three
// start words, then channel programs, sample and ornament data, appended one
// after another), written as an ".fxm" file (four bytes of our own, the load
// address, the data) or packed into an ".ay" container of the "AMAD" kind
// (header, author, one song entry with its name, the song data fields and
// the music from 14 bytes into the song data). The code helpers spell each
// byte code of the programs and of the sample and ornament data.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "devkit/image_builder.h"

namespace fxmcode {

inline TBytes Note(uint8_t code, uint8_t duration) { return {code, duration}; }
inline TBytes Rest(uint8_t duration) { return {0x00, duration}; }
inline TBytes Jump(uint16_t to) { return Concat({{0x80}, WordBytes(to)}); }
inline TBytes Call(uint16_t to) { return Concat({{0x81}, WordBytes(to)}); }
inline TBytes LoopStart(uint8_t count) { return {0x82, count}; }
inline TBytes LoopEnd() { return {0x83}; }
inline TBytes SetNoise(uint8_t noise) { return {0x84, noise}; }
inline TBytes SetMixer(uint8_t mixer) { return {0x85, mixer}; }
inline TBytes SetOrnament(uint16_t at) { return Concat({{0x86}, WordBytes(at)}); }
inline TBytes SetSample(uint16_t at) { return Concat({{0x87}, WordBytes(at)}); }
inline TBytes SetTransposition(uint8_t value) { return {0x88, value}; }
inline TBytes Return() { return {0x89}; }
inline TBytes RepeatOn() { return {0x8A}; }
inline TBytes RepeatOff() { return {0x8B}; }
inline TBytes SkipWord(uint16_t word) { return Concat({{0x8C}, WordBytes(word)}); }
inline TBytes AddNoise(uint8_t value) { return {0x8D, value}; }
inline TBytes AddTransposition(uint8_t value) { return {0x8E, value}; }
inline TBytes PushTransposition() { return {0x8F}; }
inline TBytes PopTransposition() { return {0x90}; }

// Sample data: a volume held for some ticks, a volume for one tick.
inline TBytes HeldVolume(uint8_t volume, uint8_t ticks) { return {volume, ticks}; }
inline TBytes TickVolume(uint8_t volume) { return {static_cast<uint8_t>(volume + 0x32)}; }
// Ornament data: relative mode on/off, tone and noise switched.
inline TBytes RelativeOn() { return {0x82}; }
inline TBytes RelativeOff() { return {0x83}; }
inline TBytes SwapToneAndNoise() { return {0x84}; }
// Data jump (sample and ornament data alike).
inline TBytes DataJump(uint16_t to) { return Jump(to); }

}  // namespace fxmcode

constexpr uint16_t kFXMTestLoadAddress = 0x8000;
constexpr uint8_t kFXMFileContainerByte = 31;   // what the file reader gives an ".fxm" file

struct TFXMSong {
  uint16_t LoadAddress;
  TImageBuilder Image;

  explicit TFXMSong(uint16_t loadAddress = kFXMTestLoadAddress)
      : LoadAddress(loadAddress), Image(static_cast<uint32_t>(loadAddress) + 6) {
    Starts(0, 0, 0);
  }

  uint16_t Here() const { return static_cast<uint16_t>(Image.Free); }
  uint16_t Add(const TBytes& bytes) { return Image.Append(bytes); }
  uint16_t Add(std::initializer_list<TBytes> parts) { return Add(Concat(parts)); }
  // A channel program: `body`, then a jump back to its start (answered).
  uint16_t AddLoop(const TBytes& body) {
    const uint16_t start = Here();
    Add(Concat({body, fxmcode::Jump(start)}));
    return start;
  }
  void Starts(uint16_t a, uint16_t b, uint16_t c) {
    Image.Word(LoadAddress, a);
    Image.Word(LoadAddress + 2u, b);
    Image.Word(LoadAddress + 4u, c);
  }

  // The data from the load address to the last byte written.
  TBytes Data() const {
    const TBytes all = Image.FileBytes();
    return TBytes(all.begin() + LoadAddress, all.end());
  }

  TBytes FxmFile() const { return Concat({{'T', 'S', 'T', '1'}, WordBytes(LoadAddress), Data()}); }

  // An "AMAD" container: play length steps * rowsPerStep.
  TBytes AmadFile(uint8_t containerByte, uint8_t rowsPerStep, uint16_t steps, const std::string& author = "Nobody",
                  const std::string& title = "Test tune") const;
};

// A song whose three channels all run `body` and jump back to its start.
inline TFXMSong LoopingSong(const TBytes& body) {
  TFXMSong song;
  const uint16_t start = song.AddLoop(body);
  song.Starts(start, start, start);
  return song;
}

namespace fxmcontainer {

inline void PutBigWord(TBytes& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value & 0xFF);
}
// Distance fields count from their own position.
inline void PutDistance(TBytes& out, size_t field, size_t target) {
  PutBigWord(out, field, static_cast<uint16_t>(target - field));
}
inline size_t AppendText(TBytes& out, const std::string& text) {
  const size_t at = out.size();
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return at;
}

constexpr size_t kHeaderSize = 20;
constexpr size_t kAuthorField = 12;
constexpr size_t kSongsField = 18;
constexpr size_t kSongDataSize = 14;

// An "AMAD" container around `music` (placed at `loadAddress`).
inline TBytes Amad(const TBytes& music, uint16_t loadAddress, uint8_t containerByte, uint8_t rowsPerStep,
                   uint16_t steps, const std::string& author, const std::string& title) {
  TBytes out(kHeaderSize, 0);
  const std::string ids = "ZXAYAMAD";
  std::copy(ids.begin(), ids.end(), out.begin());
  PutDistance(out, kAuthorField, AppendText(out, author));
  const size_t entry = out.size();
  out.resize(out.size() + 4);
  PutDistance(out, kSongsField, entry);
  PutDistance(out, entry, AppendText(out, title));
  const size_t data = out.size();
  out.resize(out.size() + kSongDataSize);
  PutDistance(out, entry + 2, data);
  PutBigWord(out, data, loadAddress);
  out[data + 2] = containerByte;
  out[data + 3] = rowsPerStep;
  PutBigWord(out, data + 4, steps);
  out.insert(out.end(), music.begin(), music.end());
  return out;
}

}  // namespace fxmcontainer

inline TBytes TFXMSong::AmadFile(uint8_t containerByte, uint8_t rowsPerStep, uint16_t steps,
                                 const std::string& author, const std::string& title) const {
  return fxmcontainer::Amad(Data(), LoadAddress, containerByte, rowsPerStep, steps, author, title);
}
