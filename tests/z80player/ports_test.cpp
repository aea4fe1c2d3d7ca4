// The machine port handlers: detection of the Spectrum and the CPC, chip
// writes caught up to the writing instruction, the beeper, and port reads.
#include "z80player/ports.h"

#include <gtest/gtest.h>

#include <memory>

#include "z80player/voice_setup.h"
#include "z80player/voice_synth.h"

using namespace chipvoice;

namespace {

void ClockHook(void* voice, int32_t freq) { SetAYFrequency(*static_cast<TVoiceSynth*>(voice), freq); }

struct PortsTest : ::testing::Test {
  void SetUp() override {
    InitRenderer(Voice, "YM", 48000, kSpectrumClock);
    ResetPorts(*cpu, Ports, Voice);
    cpu->FrmMain.AYFrequencyCallback = &ClockHook;
    cpu->FrmMain.CallbackContext = &Voice;
  }
  // An output instruction ending at T-state t.
  void Out(int32_t t, uint16_t port, uint8_t value) {
    cpu->TStateCounter = t;
    cpu->OutPortHandler(*cpu, port, value);
  }
  uint8_t In(uint16_t port) {
    uint8_t value = 0x5A;
    cpu->InPortHandler(*cpu, port, value);
    return value;
  }
  uint8_t Reg(int r) const { return Voice.Chips[0].Chip.Registers.Index[r]; }

  TVoiceSynth Voice;
  TPortState Ports;
  std::unique_ptr<TZ80> cpu = std::make_unique<TZ80>();
};

}  // namespace

TEST_F(PortsTest, SpectrumWriteSwitchesAndCatchesUpToTheInstructionEnd) {
  Out(500, 0xFFFD, 7);
  EXPECT_EQ(cpu->OutPortHandler, &OutPortSpectrum);
  EXPECT_EQ(cpu->InPortHandler, &InPortSpectrum);
  EXPECT_EQ(Voice.Chips[0].SelectedRegister, 7);
  EXPECT_EQ(Voice.LastTState, 0);  // a select changes no sound
  Out(1000, 0xBFFD, 0x38);
  EXPECT_EQ(Reg(7), 0x38);
  EXPECT_EQ(Voice.LastTState, 1000);
  EXPECT_EQ(Voice.Resampler.FrameTicks >> 32, 0u);  // the ticks up to 1000 are done
}

TEST_F(PortsTest, SpectrumDataPortAloneSwitchesWhenTheSelectionIsARegister) {
  Out(100, 0xBFFD, 9);  // register 0 is selected after the reset
  EXPECT_EQ(cpu->OutPortHandler, &OutPortSpectrum);
  EXPECT_EQ(Reg(0), 9);
}

TEST_F(PortsTest, CPCWriteThroughPortCSwitchesTheMachineAndTheClock) {
  Out(100, 0xF400, 8);
  Out(200, 0xF600, 0xC0);  // select: no switch yet
  EXPECT_EQ(cpu->OutPortHandler, &OutPortDetect);
  EXPECT_EQ(Voice.Chips[0].SelectedRegister, 8);
  Out(300, 0xF600, 0);
  Out(400, 0xF400, 15);
  EXPECT_EQ(cpu->OutPortHandler, &OutPortDetect);
  Out(500, 0xF600, 0x80);  // write
  EXPECT_EQ(Reg(8), 15);
  EXPECT_EQ(cpu->OutPortHandler, &OutPortCPC);
  EXPECT_EQ(cpu->InPortHandler, &InPortCPC);
  EXPECT_EQ(Voice.AYClock, 1000000);
  EXPECT_EQ(Voice.TicksPerTState, 153637509u);
  EXPECT_EQ(Voice.BeeperLevel, 0);
  ay::TFilter expected;
  ay::SetupFilter(true, 48000, 1000000, expected);
  EXPECT_EQ(Voice.Filter.FIRKernel, expected.FIRKernel);
}

TEST_F(PortsTest, CPCHandlersWriteOnEveryPortAccessWhilePortCHoldsWrite) {
  Out(100, 0xF400, 1);
  Out(110, 0xF600, 0xC0);
  Out(120, 0xF400, 3);  // port C still selects: port A selects register 3
  Out(130, 0xF600, 0x80);
  EXPECT_EQ(Reg(3), 3);
  Out(1000, 0xF400, 0x0A);  // port A written while port C holds write
  EXPECT_EQ(Reg(3), 0x0A);
  EXPECT_EQ(Voice.LastTState, 1000);
}

TEST_F(PortsTest, OddPortWithPortCPatternCountsAsACPCWrite) {
  Out(100, 0x02FE, 0x86);  // h = 2, bits 7-6 = 10: write register 0
  EXPECT_EQ(cpu->OutPortHandler, &OutPortCPC);
  EXPECT_EQ(Reg(0), 0);
  EXPECT_EQ(Voice.AYClock, 1000000);
}

TEST_F(PortsTest, BeeperTogglesAndCatchesUpOnlyOnAChange) {
  Out(100, 0x00FE, 0x10);
  EXPECT_EQ(Voice.BeeperLevel, Voice.BeeperOnLevel);
  EXPECT_LT(Voice.BeeperOnLevel, 0);
  EXPECT_EQ(Voice.LastTState, 100);
  Out(400, 0x00FE, 0x10);  // the same bit again
  EXPECT_EQ(Voice.LastTState, 100);
  Out(800, 0x00FE, 0x00);
  EXPECT_EQ(Voice.BeeperLevel, 0);
  EXPECT_EQ(Voice.LastTState, 800);
  Out(900, 0x00FF, 0x10);  // odd port: no beeper
  EXPECT_EQ(Voice.BeeperLevel, 0);
  EXPECT_EQ(cpu->OutPortHandler, &OutPortDetect);
}

TEST_F(PortsTest, BeeperIsOneMoreLevelOnEveryTick) {
  Out(0, 0x00FE, 0x10);
  SynthesizeToTState(Voice, 20000);
  // The chip is silent; the filtered output settles at the beeper level
  // (the kernel's gain is one within a few units of 2^24).
  const uint8_t* b = Voice.SampleBuffer.get();
  const int32_t n = Voice.Resampler.SamplesMade;
  ASSERT_GT(n, 100);
  auto at = [&](int32_t i) { return static_cast<int16_t>(b[4 * i] | (b[4 * i + 1] << 8)); };
  EXPECT_NEAR(at(n - 1), Voice.BeeperOnLevel, 2);
  EXPECT_NEAR(static_cast<int16_t>(b[4 * (n - 1) + 2] | (b[4 * (n - 1) + 3] << 8)),
              Voice.BeeperOnLevel, 2);
}

TEST_F(PortsTest, ReadsReturnTheStoredRegisterOr0xFF) {
  Out(10, 0xFFFD, 1);
  Out(20, 0xBFFD, 0xFF);
  EXPECT_EQ(In(0xFFFD), 0x0F);  // a tone high byte keeps 4 bits
  EXPECT_EQ(In(0xBFFD), 0xFF);
  Out(30, 0xFFFD, 14);
  EXPECT_EQ(In(0xFFFD), 0xFF);
  Out(40, 0xBFFD, 0x55);  // register 14: ignored
  for (int r = 0; r < 14; ++r) EXPECT_NE(Reg(r), 0x55) << r;
}

TEST_F(PortsTest, ReadsAfterTheSwitchToTheCPCReturn0xFF) {
  Out(50, 0x02FE, 0x86);
  EXPECT_EQ(cpu->InPortHandler, &InPortCPC);
  EXPECT_EQ(In(0xFFFD), 0xFF);
  EXPECT_EQ(In(0xF400), 0xFF);
}

TEST_F(PortsTest, AfterTheSpectrumSwitchCPCPortsAreIgnored) {
  Out(10, 0xFFFD, 8);
  Out(20, 0xF400, 15);
  Out(30, 0xF600, 0x80);
  EXPECT_EQ(cpu->OutPortHandler, &OutPortSpectrum);
  EXPECT_EQ(Reg(8), 0);
  EXPECT_EQ(Voice.AYClock, kSpectrumClock);
}
