// Helpers shared by the chipvoice tests: renders into memory instead of a
// file, and measures the result.
#pragma once
#include <cstdint>
#include <vector>

#include "z80player/ay_player.h"

// Collects every flushed sample byte.
struct TCapture {
  std::vector<uint8_t> Bytes;
  std::vector<size_t> FrameSamples;  // samples per flush

  chipvoice::TSampleSink Sink() {
    return [this](const uint8_t* b, size_t n) {
      Bytes.insert(Bytes.end(), b, b + n);
      FrameSamples.push_back(n / 4);
    };
  }
  size_t Samples() const { return Bytes.size() / 4; }
  int16_t Left(size_t i) const { return Value(4 * i); }
  int16_t Right(size_t i) const { return Value(4 * i + 2); }
  int16_t Value(size_t at) const {
    return static_cast<int16_t>(static_cast<uint16_t>(Bytes[at] | (Bytes[at + 1] << 8)));
  }
  int32_t Peak() const {
    int32_t peak = 0;
    for (size_t i = 0; i + 1 < Bytes.size(); i += 2) {
      int32_t v = Value(i);
      if (v < 0) v = -v;
      if (v > peak) peak = v;
    }
    return peak;
  }
};

// Samples the resampler has made once `ticks` ticks have run from a reset:
// a sample falls due every SampleStep (16.16) ticks and is made at the start
// of the next tick, so the samples due after the last tick are still pending.
inline int64_t SamplesAfterTicks(int64_t ticks, int32_t sampleStep) {
  if (ticks <= 0) return 0;
  return (ticks - 1) * 65536 / sampleStep;
}
