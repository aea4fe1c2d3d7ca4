// ".ay" mode on small songs assembled from tests/z80player/fixtures: the
// memory and registers the loader sets, Spectrum and CPC chip writes, the
// beeper, interrupt mode 2 and a song that starts at its first block.
#include "z80player/ay_player.h"

#include <gtest/gtest.h>

#include <memory>

#include "ay_pack.h"
#include "chip/timing.h"
#include "support/testdata.h"
#include "voice_test_util.h"
#include "z80player/ports.h"
#include "z80player/voice_setup.h"
#include "z80player/voice_synth.h"

using namespace chipvoice;

namespace {

constexpr uint16_t kCode = 0x8000;   // every fixture's origin
constexpr uint16_t kInit = 0x8000;   // jp init
constexpr uint16_t kPlay = 0x8003;   // jp play

TPackSong FixtureSong(const std::string& name) {
  TPackSong song;
  song.Stack = 0xC000;
  song.Init = kInit;
  song.Interrupt = kPlay;
  song.RegisterHigh = 0x12;
  song.RegisterLow = 0x34;
  song.Blocks = {{kCode, FixtureBytes(name)}};
  return song;
}

struct TRun {
  std::unique_ptr<TZ80> Cpu = std::make_unique<TZ80>();
  TVoiceSynth Voice;
  TPortState Ports;
  TCapture Out;

  uint8_t Reg(int r) const { return Voice.Chips[0].Chip.Registers.Index[r]; }
};

std::unique_ptr<TRun> Play(const TPackSong& song, int32_t frames, int32_t rate = 48000,
                           int32_t bufferLength = kBufferLength) {
  auto run = std::make_unique<TRun>();
  const auto bytes = PackAY({song});
  const TAYImage image = TAYImage::FromBytes(bytes.data(), bytes.size());
  InitRenderer(run->Voice, "AY", rate, kSpectrumClock);
  run->Voice.Resampler.BufferLength = bufferLength;
  LoadAYSong(*run->Cpu, run->Ports, run->Voice, image, ReadAYSong(image, 0));
  PlayAYFrames(*run->Cpu, run->Voice, frames, run->Out.Sink());
  return run;
}

}  // namespace

TEST(AYPlayer, LoaderSetsMemoryRegistersAndHandlers) {
  auto run = Play(FixtureSong("spectrum"), 0);
  const auto& m = run->Cpu->Memory.Bytes;
  const uint8_t player[] = {0xF3, 0xCD, 0x00, 0x80, 0xED, 0x56, 0xFB,
                            0x76, 0xCD, 0x03, 0x80, 0x18, 0xF7};
  for (size_t i = 0; i < sizeof player; ++i) EXPECT_EQ(m[i], player[i]) << i;
  EXPECT_EQ(m[0x000D], 0xC9);
  EXPECT_EQ(m[0x00FF], 0xC9);
  EXPECT_EQ(m[0x0038], 0xFB);
  EXPECT_EQ(m[0x0100], 0xFF);
  EXPECT_EQ(m[0x3FFF], 0xFF);
  EXPECT_EQ(m[0x4000], 0x00);
  EXPECT_EQ(m[kZ80GuardByte], 0xF3);
  EXPECT_EQ(m[kCode], 0xC3);  // the block is copied
  const TZ80& cpu = *run->Cpu;
  EXPECT_EQ(cpu.SP, 0xC000);
  EXPECT_EQ(cpu.PC, 0);
  EXPECT_EQ(cpu.I, 3);
  EXPECT_EQ(cpu.R, 0);
  EXPECT_EQ(cpu.InterruptMode, 0);
  EXPECT_FALSE(cpu.IFF1);
  EXPECT_EQ(cpu.FrameLength, 69888);
  EXPECT_EQ(cpu.CommonRegs, &cpu.CommonRegisterStorage[0]);
  for (const TCommonRegisters& set : cpu.CommonRegisterStorage)
    for (const Z80_Register* r : {&set.BC, &set.DE, &set.HL}) EXPECT_EQ(r->Word(), 0x1234);
  EXPECT_EQ(cpu.AFStorage[0].Word(), 0x1234);
  EXPECT_EQ(cpu.AFStorage[1].Word(), 0x1234);
  EXPECT_EQ(cpu.IX.Word(), 0x1234);
  EXPECT_EQ(cpu.IY.Word(), 0x1234);
  EXPECT_EQ(cpu.OutPortHandler, &OutPortDetect);
  EXPECT_EQ(cpu.InPortHandler, &InPortSpectrum);
  EXPECT_NE(cpu.FrmMain.AYFrequencyCallback, nullptr);
  // The handlers and the clock hook reach this run's state, not a shared one.
  EXPECT_EQ(cpu.Context, &run->Ports);
  EXPECT_EQ(run->Ports.Voice, &run->Voice);
  EXPECT_EQ(cpu.FrmMain.CallbackContext, &run->Voice);
}

TEST(AYPlayer, SpectrumSongWritesTheChipOnceAFrame) {
  auto run = Play(FixtureSong("spectrum"), 30);
  EXPECT_EQ(run->Reg(7), 0x38);
  EXPECT_EQ(run->Reg(8), 15);
  EXPECT_EQ(run->Reg(0), 100);
  // The init routine runs in frame 1, the interrupt routine in each later
  // frame.
  EXPECT_EQ(run->Reg(2), 29);
  EXPECT_EQ(run->Cpu->OutPortHandler, &OutPortSpectrum);
  EXPECT_EQ(run->Out.FrameSamples.size(), 30u);
  EXPECT_GT(run->Out.Peak(), 1000);
  EXPECT_EQ(run->Voice.AYClock, kSpectrumClock);
}

TEST(AYPlayer, CPCSongSwitchesToTheCPCClock) {
  auto run = Play(FixtureSong("cpc"), 30);
  EXPECT_EQ(run->Reg(7), 0x38);
  EXPECT_EQ(run->Reg(8), 15);
  EXPECT_EQ(run->Reg(2), 29);
  EXPECT_EQ(run->Cpu->OutPortHandler, &OutPortCPC);
  EXPECT_EQ(run->Voice.AYClock, 1000000);
  ay::TFilter expected;
  ay::SetupFilter(true, 48000, 1000000, expected);
  EXPECT_EQ(run->Voice.Filter.FIRKernel, expected.FIRKernel);
  EXPECT_EQ(run->Voice.Filter.FilterMode, expected.FilterMode);
  EXPECT_GT(run->Out.Peak(), 1000);
  // The switch happens in the first frame: the other 29 run at 2500 ticks
  // (just under) per frame, about 960 samples each as before.
  for (size_t f = 1; f < 30; ++f) {
    EXPECT_GE(run->Out.FrameSamples[f], 959u) << f;
    EXPECT_LE(run->Out.FrameSamples[f], 961u) << f;
  }
}

TEST(AYPlayer, BeeperSoundsWhileTheChipIsSilent) {
  auto run = Play(FixtureSong("beeper"), 20);
  EXPECT_EQ(run->Reg(8), 0);
  EXPECT_GT(run->Out.Peak(), 2000);
  EXPECT_EQ(run->Cpu->OutPortHandler, &OutPortDetect);  // the beeper identifies no machine
}

TEST(AYPlayer, InterruptMode2TakesTheVectorAt0x03FF) {
  TPackSong song = FixtureSong("im2");
  song.Interrupt = 0;
  song.Blocks.push_back({0x03FF, {kPlay & 0xFF, kPlay >> 8}});
  auto run = Play(song, 20);
  const uint8_t player[] = {0xF3, 0xCD, 0x00, 0x80, 0xED, 0x5E, 0xFB, 0x76, 0x18, 0xFA};
  for (size_t i = 0; i < sizeof player; ++i) EXPECT_EQ(run->Cpu->Memory.Bytes[i], player[i]) << i;
  EXPECT_EQ(run->Cpu->InterruptMode, 2);
  EXPECT_EQ(run->Reg(7), 0x3E);
  EXPECT_EQ(run->Reg(8), 19 & 15);  // one interrupt in each frame after the first
  EXPECT_GT(run->Out.Peak(), 100);
}

TEST(AYPlayer, InterruptMode2WithoutAVectorNeverCallsTheSong) {
  TPackSong song = FixtureSong("im2");
  song.Interrupt = 0;
  auto run = Play(song, 5);
  EXPECT_EQ(run->Cpu->Memory.Bytes[0x03FF], 0xFF);
  EXPECT_EQ(run->Reg(8), 0);
}

TEST(AYPlayer, InitZeroStartsAtTheFirstBlock) {
  auto explicitInit = Play(FixtureSong("spectrum"), 10);
  const auto expected = explicitInit->Out.Bytes;
  TPackSong song = FixtureSong("spectrum");
  song.Init = 0;
  auto run = Play(song, 10);
  EXPECT_EQ(run->Cpu->Memory.Bytes[2], 0x00);
  EXPECT_EQ(run->Cpu->Memory.Bytes[3], 0x80);
  EXPECT_EQ(run->Out.Bytes, expected);
  EXPECT_EQ(run->Reg(8), 15);
}

TEST(AYPlayer, FrameCountFromTheCommandLineOrTheSong) {
  TAYSong song;
  song.Length = 0;
  EXPECT_EQ(SongFrames(song, 0), 15000);
  EXPECT_EQ(SongFrames(song, 7), 7);
  song.Length = 300;
  EXPECT_EQ(SongFrames(song, 0), 300);
  EXPECT_EQ(SongFrames(song, -4), -4);
  auto run = Play(FixtureSong("spectrum"), -4);
  EXPECT_TRUE(run->Out.Bytes.empty());
}

TEST(AYPlayer, SharedTestFilesRenderEverySongToExactLength) {
  struct Case { const char* file; int32_t songs; };
  const Case cases[] = {{"pinebit_zxmusicfm_fuxoft-commando.ay", 1},
                        {"pinebit_zxmusicfm_matty-batman-cathedral.ay", 7}};
  constexpr int32_t kFrames = 150;
  AYT_NEED_TESTDATA(TestDataPath("ay"));
  for (const Case& c : cases) {
    const TAYImage image = TAYImage::FromFile(TestDataPath("ay").append(c.file).string());
    for (int32_t s = 0; s < c.songs; ++s) {
      TVoiceSynth voice;
      InitRenderer(voice, "AY", 48000, kSpectrumClock);
      TPortState ports;
      auto cpu = std::make_unique<TZ80>();
      LoadAYSong(*cpu, ports, voice, image, ReadAYSong(image, s));
      TCapture out;
      PlayAYFrames(*cpu, voice, kFrames, out.Sink());
      EXPECT_GT(out.Peak(), 500) << c.file << " song " << s;
      // The last frame may end a few T-states late (the last instruction's
      // overrun, under 23 T-states: at most two more ticks).
      const int64_t ticks = kFrames * 69888LL * 272460759LL >> 32;
      const int64_t samples = static_cast<int64_t>(out.Samples());
      EXPECT_GE(samples, SamplesAfterTicks(ticks, 302660)) << c.file << " song " << s;
      EXPECT_LE(samples, SamplesAfterTicks(ticks + 2, 302660)) << c.file << " song " << s;
      EXPECT_EQ(out.Bytes.size() % 4, 0u);
      EXPECT_EQ(voice.AYClock, kSpectrumClock);
    }
  }
}

// At the highest rate a frame makes more samples than the buffer holds
// (4433.5 ticks at a step of 277 / 65,536): every frame and every catch-up
// makes all of them. The ticks run are those of the T-states run, the
// last instruction's overrun included.
TEST(AYPlayer, FramesLargerThanTheBufferMakeAllTheirSamples) {
  constexpr int32_t kRate = 52428800;
  constexpr int32_t kFrames = 3;
  auto run = Play(FixtureSong("spectrum"), kFrames, kRate);
  const int32_t step = ay::SampleStepFor(kRate, kSpectrumClock);
  ASSERT_EQ(step, 277);
  const uint64_t tstates = uint64_t{kFrames} * kFrameTStates + static_cast<uint64_t>(run->Cpu->TStateCounter);
  const auto ticks = static_cast<int64_t>((tstates * run->Voice.TicksPerTState) >> 32);
  ASSERT_GT(SamplesAfterTicks(ticks, step), int64_t{kFrames} * kBufferLength);
  EXPECT_EQ(static_cast<int64_t>(run->Out.Samples()), SamplesAfterTicks(ticks, step));
  EXPECT_GT(run->Out.Peak(), 1000);
}

// However small the buffer, the output is the same bytes, chip writes and
// beeper changes in the middle of a frame included.
TEST(AYPlayer, TheBufferLengthChangesNoOutputByte) {
  for (const char* name : {"spectrum", "beeper", "cpc"}) {
    const auto whole = Play(FixtureSong(name), 6);
    for (int32_t length : {1, 97, 960}) {
      const auto cut = Play(FixtureSong(name), 6, 48000, length);
      EXPECT_EQ(cut->Out.Bytes, whole->Out.Bytes) << name << " " << length;
      EXPECT_FALSE(cut->Voice.Resampler.FrameInterrupted) << name << " " << length;
    }
  }
}
