// Set-up of the chipvoice sound side: the settings of a run, the chip clock
// with the timing and filter it implies, the level tables with room for the
// beeper, and the chip resets. Settings the synthesis cannot serve are
// rejected before anything is set.
#pragma once
#include <cstdint>
#include <string>

#include "z80player/voice_synth.h"

namespace chipvoice {

// The highest sample rate. A 1/50-second frame there makes about a buffer's
// worth of samples, at some clocks up to half as much again: a frame that
// does not fit is written out a full buffer at a time.
constexpr int32_t kMaxSampleRate = 52428800;
constexpr int32_t kSpectrumClock = 1773400;
constexpr int32_t kCPCClock = 1000000;
constexpr int32_t kZ80Clock = 3494400;
constexpr int32_t kFrameTStates = 69888;
constexpr int32_t kInterruptFrequency = 50000;  // thousandths of a hertz

// Fails unless the synthesis can serve the pair: a rate of 1..52,428,800
// Hz, a sample step (16.16 ticks per sample) of 1 to ay::kMaxSampleStep,
// a frame of at least one tick (a clock of 201 Hz and up), and, where the
// clock's tick rate lies above the sample rate, a FIR kernel of at least
// one tap. No other range applies.
void CheckSettings(int32_t rate, int32_t clock);

// Settings, levels, filter and both chips for a run; the chip is the AY
// when the text is exactly "AY", else the YM.
void InitRenderer(TVoiceSynth& v, const std::string& chip, int32_t rate, int32_t clock);

// Chip clock: sample step, ticks per T-state and per frame, filter.
void SetAYFrequency(TVoiceSynth& v, int32_t freq);

// Level tables for the pans and chip type, with the beeper's headroom and
// the preamplifier factor; also the beeper's level.
void CalculateLevelTables(TVoiceSynth& v);

// Resets chip index's generators (and its registers and selected register
// when clearRegisters), and the resampler.
void ResetAYChip(TVoiceSynth& v, int32_t index, bool clearRegisters);

}  // namespace chipvoice
