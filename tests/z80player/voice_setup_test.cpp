// Settings of the chipvoice sound side: timing constants, level tables with
// the beeper's room, the range checks, and the catch-up arithmetic.
#include "z80player/voice_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "runtime/run_error.h"
#include "z80player/voice_synth.h"

using namespace chipvoice;

namespace {

// Ticks made by chip 0 since it was reset: tone A's counter counts every
// tick while its period is the largest word.
struct TTickCounter {
  explicit TTickCounter(TVoiceSynth& v) : chip(v.Chips[0].Chip) { chip.Registers.SetTone(0, 0xFFFF); }
  int32_t Take() {
    int32_t now = chip.ToneCounter[0];
    int32_t ticks = now - last;
    last = now;
    return ticks;
  }
  ay::TSoundChip& chip;
  int32_t last = 0;
};

}  // namespace

// Each test owns the sound side it sets up.
class VoiceSetup : public ::testing::Test {
 protected:
  TVoiceSynth Voice;
};

TEST_F(VoiceSetup, TicksPerTStateInThirtyTwoDotThirtyTwo) {
  struct Case { int32_t clock; uint64_t ticks; };
  for (Case c : {Case{1773400, 272460759u}, Case{1000000, 153637509u}}) {
    InitRenderer(Voice, "AY", 48000, c.clock);
    EXPECT_EQ(Voice.TicksPerTState, c.ticks) << c.clock;
  }
}

TEST_F(VoiceSetup, FrameAndSampleTiming) {
  InitRenderer(Voice, "YM", 48000, 1773400);
  EXPECT_EQ(Voice.TicksPerFrame, 4434);
  EXPECT_EQ(Voice.Resampler.SampleStep, 302660);
  EXPECT_EQ(Voice.Resampler.NextSampleTime, 302660);
  EXPECT_EQ(Voice.Filter.FIRKernel.size(), 49u);
}

TEST_F(VoiceSetup, LevelsLeaveRoomForTheBeeper) {
  InitRenderer(Voice, "YM", 48000, 1773400);
  ay::TLevelSettings settings;
  settings.Headroom = 146;
  EXPECT_EQ(ay::LevelDivisor(Voice.Pans, settings), 876);
  EXPECT_EQ(Voice.Levels.Channel[0].Left[31], 9501);
  EXPECT_NEAR(static_cast<double>(Voice.Preamp) / Voice.PreampScale * 2.0, 0.99608, 1e-5);
  // -(integer part of 32767 x (146 / 876) x (127 / 255 x 2) + 0.5)
  EXPECT_EQ(Voice.BeeperOnLevel, -5440);
  EXPECT_EQ(Voice.ChipType, ay::YM_Chip);
  InitRenderer(Voice, "ay", 48000, 1773400);
  EXPECT_EQ(Voice.ChipType, ay::YM_Chip);  // only exactly "AY" picks the AY
  InitRenderer(Voice, "AY", 48000, 1773400);
  EXPECT_EQ(Voice.ChipType, ay::AY_Chip);
}

// Every rate and clock the synthesis can serve is taken: a rate of
// 1..52,428,800 Hz, a sample step (8192 / rate x clock, rounded) of at
// least 1 and at most 16,383 ticks, a frame of at least one whole tick
// (clock / 400, rounded), and a filter of at least one tap where the tick
// rate (clock / 8) lies above the rate.
TEST_F(VoiceSetup, SettingsTheSynthesisCanServeAreTakenAndNoOthers) {
  struct Case { int32_t rate, clock; bool ok; };
  const Case cases[] = {
      {48000, 1773400, true},        {7999, 1773400, true},        {300000, 1773400, true},
      {48000, 999999, true},         {48000, 3546801, true},       {52428800, 1773400, true},
      {52428801, 1773400, false},    {0, 1773400, false},          {-48000, 1773400, false},
      // The step: just over 0.5 (rounded to 1) at rate 3,293,183 and clock
      // 201, 0.5 (rounded to even, 0) at 3,293,184.
      {3293183, 201, true},          {3293184, 201, false},
      // Ticks per frame: 0.5 (rounded to even, 0) at clock 200, 0.5025 at 201.
      {8000, 200, false},            {8000, 201, true},            {8000, 1, false},
      {16383, 1, false},             {1, 199, false},
      {48000, 0, false},             {48000, -1773400, false},
      // The step's top: 8192 x 131064 is 16,383 ticks.
      {1, 131064, true},             {1, 131065, false},           {14, 1773400, true},
      {13, 1773400, false},
      // A tick rate of 25.125 at rate 26 needs no filter; at rate 1 it
      // gives a kernel of no taps, as does every tick rate up to 1946
      // (3.3 / 12850 x 1947 > 0.5).
      {26, 201, true},               {1, 201, false},              {1, 15575, false},
      {1, 15576, true},
      // The largest clock: a tick rate of 52,428,800 at that rate needs no
      // filter, one above gets no tap under the 175,000,000 cap.
      {52428800, 419430407, true},   {52428800, 419430408, false}, {48000, 349999999, true},
      {48000, 350000000, false},     {48000, INT32_MAX, false},
  };
  for (const Case& c : cases) {
    if (c.ok)
      EXPECT_NO_THROW(CheckSettings(c.rate, c.clock)) << c.rate << " " << c.clock;
    else
      EXPECT_THROW(CheckSettings(c.rate, c.clock), TRunError) << c.rate << " " << c.clock;
  }
}

TEST_F(VoiceSetup, FrameEndCatchUpsCarryTheFractionOfATick) {
  InitRenderer(Voice, "YM", 48000, 1773400);
  TTickCounter counter(Voice);
  int64_t total = 0;
  for (int frame = 0; frame < 10; ++frame) {
    Voice.LastTState -= kFrameTStates;  // the frame loop's move at each frame end
    SynthesizeToTState(Voice, 0);
    int32_t ticks = counter.Take();
    EXPECT_TRUE(ticks == 4433 || ticks == 4434) << frame << ": " << ticks;
    total += ticks;
    Voice.Resampler.SamplesMade = 0;
  }
  EXPECT_EQ(total, 44335);  // 4433.5 ticks per 69,888 T-states
}

TEST_F(VoiceSetup, CatchUpOfLessThanOneTickWaitsForMoreTStates) {
  InitRenderer(Voice, "YM", 48000, 1773400);
  TTickCounter counter(Voice);
  SynthesizeToTState(Voice, 100);  // 6.3 ticks
  EXPECT_EQ(counter.Take(), 6);
  EXPECT_EQ(Voice.LastTState, 100);
  SynthesizeToTState(Voice, 110);  // 0.3 carried + 0.6 new: less than one
  EXPECT_EQ(counter.Take(), 0);
  EXPECT_EQ(Voice.LastTState, 100);
  SynthesizeToTState(Voice, 120);  // the same T-states counted again
  EXPECT_EQ(counter.Take(), 1);
  EXPECT_EQ(Voice.LastTState, 120);
}

TEST_F(VoiceSetup, ChipResetStartsANewResamplerWindow) {
  InitRenderer(Voice, "YM", 48000, 1773400);
  SynthesizeFrame(Voice);
  EXPECT_NE(Voice.Resampler.NextSampleTime, Voice.Resampler.SampleStep);
  ResetAYChip(Voice, 1, true);
  EXPECT_EQ(Voice.Resampler.NextSampleTime, Voice.Resampler.SampleStep);
  EXPECT_EQ(Voice.Resampler.TickTime, 0);
  EXPECT_EQ(Voice.Resampler.FrameTicks, 0u);
}

TEST_F(VoiceSetup, ChipResetWithoutClearingKeepsTheRegisters) {
  InitRenderer(Voice, "YM", 48000, 1773400);
  ay::SetAYRegister(Voice.Chips[0].Chip, 8, 12);
  Voice.Chips[0].SelectedRegister = 8;
  SynthesizeFrame(Voice);
  ResetAYChip(Voice, 0, false);
  EXPECT_EQ(Voice.Chips[0].Chip.Registers.Index[8], 12);
  EXPECT_EQ(Voice.Chips[0].SelectedRegister, 8);
  EXPECT_EQ(Voice.Chips[0].Chip.NoiseGenerator, ay::kNoiseReset);
  ResetAYChip(Voice, 0, true);
  EXPECT_EQ(Voice.Chips[0].Chip.Registers.Index[8], 0);
  EXPECT_EQ(Voice.Chips[0].SelectedRegister, 0);
}

TEST_F(VoiceSetup, AFullBufferIsNeverWrittenPast) {
  InitRenderer(Voice, "YM", 48000, 1773400);
  constexpr int32_t kRoom = 10;
  Voice.Resampler.BufferLength = kRoom;
  uint8_t* buffer = Voice.SampleBuffer.get();
  std::fill(buffer + 4 * kRoom, buffer + 4 * kRoom + 4096, 0xA5);
  SynthesizeFrame(Voice);  // a frame of about 960 samples
  EXPECT_EQ(Voice.Resampler.SamplesMade, kRoom);
  EXPECT_TRUE(Voice.Resampler.FrameInterrupted);
  // Catch-ups while nobody empties the buffer.
  for (int32_t t = 1000; t <= 5000; t += 1000) SynthesizeToTState(Voice, t);
  SynthesizeFrame(Voice);
  EXPECT_EQ(Voice.Resampler.SamplesMade, kRoom);
  for (int32_t i = 4 * kRoom; i < 4 * kRoom + 4096; ++i) ASSERT_EQ(buffer[i], 0xA5) << i;
  // Emptied, the interrupted frame goes on.
  Voice.Resampler.SamplesMade = 0;
  SynthesizeFrame(Voice);
  EXPECT_EQ(Voice.Resampler.SamplesMade, kRoom);
  Voice.Resampler.BufferLength = kBufferLength;
}
