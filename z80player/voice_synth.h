// The sound side of chipvoice: up to two AY/YM chips and the beeper, turned
// into 16-bit stereo samples through the chip library's generators, level
// tables, FIR filter and resampler, stepping the chips from event to event.
// Time is driven from outside: a whole frame of ticks at a time
// (register-frame mode), or a catch-up to the Z80's T-state count before
// every chip or beeper change and at each frame end (".ay" mode), with chip
// ticks per T-state in 32.32 fixed point so that no fraction of a tick is
// lost.
//
// The state is one plain struct that the run owns; in ".ay" mode the port
// handlers reach it through the processor's context. Left out: the mono and
// 8-bit outputs and the visualisation records, which no program uses.
//
// The buffer holds kBufferLength samples. While a run's sink is installed,
// a buffer that fills is handed to the sink and the synthesis goes on, so
// a frame or catch-up of more samples than the buffer holds is never cut
// short; without a sink it stops there, leaving the frame interrupted.
//
// A clock change mid-run (a song found to be for the CPC) clears the FIR
// delay lines; the resampler then takes the next sample's two tick values
// from the cleared lines, so the one sample made right at the switch may
// differ from one made with the values of before the change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "chip/ay_chip.h"
#include "chip/chip_synthesis.h"
#include "chip/fir.h"
#include "chip/levels.h"
#include "chip/resampler.h"

namespace chipvoice {

constexpr int32_t kBufferLength = 1048576;  // samples (stereo pairs)
constexpr int32_t kBytesPerSample = 4;      // 16-bit left, 16-bit right
constexpr int32_t kChipCount = 2;

// Receives the bytes of samples made, in order.
using TSampleSink = std::function<void(const uint8_t* bytes, size_t count)>;

// One chip and the register number last selected through the ports.
struct TVoiceChip {
  ay::TSoundChip Chip;
  uint8_t SelectedRegister = 0;
};

struct TVoiceSynth {
  // Settings.
  int32_t SampleRate = 0;
  int32_t AYClock = 0;
  int32_t Z80Clock = 3494400;
  int32_t InterruptFrequency = 50000;  // thousandths of a hertz
  ay::TChipTypes ChipType = ay::YM_Chip;
  int32_t TicksPerFrame = 0;
  uint64_t TicksPerTState = 0;         // 32.32
  uint8_t Preamp = 127;
  uint8_t PreampScale = 255;
  uint8_t BeeperAmplitude = 146;
  uint8_t BeeperHeadroom = 146;
  bool FilterEnabled = true;

  // Chips, levels, beeper.
  TVoiceChip Chips[kChipCount];
  bool TwoChips = false;
  ay::TPans Pans;
  ay::TLevels Levels;
  int32_t BeeperLevel = 0;
  int32_t BeeperOnLevel = 0;

  // Filter, resampler and output.
  ay::TFilter Filter;
  ay::TResampler Resampler;
  ay::TSynthesisForm Form;  // from event to event unless a test puts another in its place
  int32_t LastTState = 0;  // Z80 T-state the synthesis has reached
  // Room for kBufferLength samples, left uninitialised: a frame touches
  // only its first few kilobytes.
  std::unique_ptr<uint8_t[]> SampleBuffer;
  TSampleSink Sink;  // takes full buffers; set for a run by TSinkInstalled
};

// Installs a sink for the life of the object and removes it after.
struct TSinkInstalled {
  TSinkInstalled(TVoiceSynth& voice, const TSampleSink& sink) : Voice(voice) { Voice.Sink = sink; }
  ~TSinkInstalled() { Voice.Sink = nullptr; }
  TSinkInstalled(const TSinkInstalled&) = delete;
  TSinkInstalled& operator=(const TSinkInstalled&) = delete;
  TVoiceSynth& Voice;
};

// Hands the samples made so far to the sink and empties the buffer.
void FlushSampleBuffer(TVoiceSynth& voice, const TSampleSink& sink);

// Runs the resampler over FrameTicks' whole ticks (the fraction stays), into
// SampleBuffer from sample SamplesMade on, handing each full buffer to the
// sink. Without a sink, once the buffer is full it runs nothing more and
// leaves the frame interrupted: it never writes past the buffer.
void SynthesizerStereo16(TVoiceSynth& v);

// Brings the synthesis up to Z80 T-state tstate of the current frame.
void SynthesizeToTState(TVoiceSynth& v, int32_t tstate);

// One frame of TicksPerFrame ticks (or the rest of an interrupted one).
void SynthesizeFrame(TVoiceSynth& v);

}  // namespace chipvoice
