// The fourteen AY-3-8910 / YM2149 registers as one 16-byte image.
// Register n (0..13) is Index[n]; the word registers are stored low byte
// first, exactly as a register frame or a chip write sees them. Bytes 14 and
// 15 exist only to round the image to 16 and are never played.
#pragma once
#include <cstdint>

namespace ay {

enum RegisterNumber : uint8_t {
  kRegToneALow = 0, kRegToneAHigh = 1,
  kRegToneBLow = 2, kRegToneBHigh = 3,
  kRegToneCLow = 4, kRegToneCHigh = 5,
  kRegNoise = 6,
  kRegMixer = 7,
  kRegAmplitudeA = 8, kRegAmplitudeB = 9, kRegAmplitudeC = 10,
  kRegEnvelopeLow = 11, kRegEnvelopeHigh = 12,
  kRegEnvelopeShape = 13,
};
constexpr int kRegisterCount = 14;

struct TRegisterAY {
  uint8_t Index[16] = {};

  uint16_t Word(int low) const {
    return static_cast<uint16_t>(Index[low] | (Index[low + 1] << 8));
  }
  void SetWord(int low, uint16_t v) {
    Index[low] = static_cast<uint8_t>(v & 0xFF);
    Index[low + 1] = static_cast<uint8_t>(v >> 8);
  }
  // Tone period of channel 0..2 (registers 0..5).
  uint16_t Tone(int channel) const { return Word(kRegToneALow + 2 * channel); }
  void SetTone(int channel, uint16_t v) { SetWord(kRegToneALow + 2 * channel, v); }
  uint16_t ToneA() const { return Tone(0); }
  uint16_t ToneB() const { return Tone(1); }
  uint16_t ToneC() const { return Tone(2); }
  uint8_t Noise() const { return Index[kRegNoise]; }
  uint8_t Mixer() const { return Index[kRegMixer]; }
  uint8_t Amplitude(int channel) const { return Index[kRegAmplitudeA + channel]; }
  uint16_t EnvelopePeriod() const { return Word(kRegEnvelopeLow); }
  void SetEnvelopePeriod(uint16_t v) { SetWord(kRegEnvelopeLow, v); }
  uint8_t EnvelopeShape() const { return Index[kRegEnvelopeShape]; }
};

}  // namespace ay
