#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/options.h"
#include "core/player.h"
#include "render/buffer_maker.h"
#include "chip/fir.h"
#include "render/sound_settings.h"
#include "test_module.h"

namespace {

// The synthesis written out tick by tick with the plain filter, one
// unbounded buffer: the value every buffer length must reproduce.
std::vector<int16_t> ReferenceRender(const std::vector<PModule>& modules) {
  std::vector<std::unique_ptr<TEmulatedChip>> chips;
  std::vector<PlayerPtr> players;
  for (PModule m : modules) {
    chips.push_back(std::make_unique<TEmulatedChip>());
    players.push_back(NewPlayer(m, chips.back().get()));
    SetPlayerDelay(*players.back(), 0);
    SetPlayerPosition(*players.back(), 0);
  }
  for (auto& c : chips) ay::ResetAYChip(c->State);
  for (auto& p : players) {
    ResetPlayerChannels(*p);
    p->Finished = false;
  }
  ay::TLevels levels;
  ay::TLevelSettings s;
  s.Chip = SoundOptions.ChipType;
  ay::CalculateLevelTables(Pans, s, levels);
  ay::TFilt_K delayLeft, delayRight;
  int32_t index = 0;
  ay::AllocFIRDelayLines(Filter, delayLeft, delayRight, index);
  int32_t prevL = 0, prevR = 0, lastL = 0, lastR = 0, sumL = 0, sumR = 0, tickTime = 0;
  int32_t next = SampleStep;
  std::vector<int16_t> out;
  while (true) {
    bool allEnded = true;
    for (auto& p : players) {
      PlayerStep(*p, false);
      allEnded = allEnded && p->Finished;
    }
    if (allEnded) break;
    for (int32_t t = 0; t < TicksPerFrame; ++t) {
      if (tickTime >= next) {
        while (tickTime >= next) {
          int32_t l, r;
          if (Filter.FilterMode > 0) {
            const int32_t f = next - tickTime + 65536;
            l = prevL + static_cast<int32_t>((static_cast<int64_t>(lastL) - prevL) * f / 65536);
            r = prevR + static_cast<int32_t>((static_cast<int64_t>(lastR) - prevR) * f / 65536);
          } else {
            l = sumL / (tickTime >> 16);
            r = sumR / (tickTime >> 16);
          }
          out.push_back(static_cast<int16_t>(std::clamp(l, -32768, 32767)));
          out.push_back(static_cast<int16_t>(std::clamp(r, -32768, 32767)));
          next += SampleStep;
        }
        next -= tickTime;
        sumL = sumR = tickTime = 0;
      }
      int32_t l = 0, r = 0;
      for (auto& c : chips) {
        ay::ChipTick(c->State);
        ay::MixStereo(c->State, l, r, levels);
      }
      if (Filter.FilterMode >= 0) {
        const int32_t keep = index;
        l = ay::ApplyFIR(Filter, l, delayLeft, index);
        index = keep;
        r = ay::ApplyFIR(Filter, r, delayRight, index);
      }
      prevL = lastL;
      lastL = l;
      sumL += l;
      prevR = lastR;
      lastR = r;
      sumR += r;
      tickTime += 65536;
    }
  }
  return out;
}

// Renders through FillBuffer with the given buffer length until the songs end.
std::vector<int16_t> BufferRender(const std::vector<PModule>& modules, int32_t bufferLength) {
  TBufferMaker bm;
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
  for (PModule m : modules) AddPlayer(bm, m);
  for (PPlayer p : bm.Players) {
    SetPlayerDelay(*p, 0);
    SetPlayerPosition(*p, 0);
  }
  ResetBufferMaker(bm);
  bm.Resampler.BufferLength = bufferLength;
  std::vector<uint8_t> buffer(4 * static_cast<size_t>(bufferLength));
  std::vector<int16_t> out;
  for (int calls = 0; calls < 10000000; ++calls) {
    FillBuffer(bm, buffer.data());
    for (int32_t i = 0; i < 2 * bm.Resampler.SamplesMade; ++i) {
      out.push_back(static_cast<int16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8)));
    }
    if (bm.AllEnded) break;
  }
  return out;
}

class BufferMakerTest : public ::testing::Test {
 protected:
  void Init(ay::TChipTypes chip, int32_t rate, int32_t allocation = ay::kAllocABC) {
    InitRenderSettings(chip, rate, allocation);
  }
};

}  // namespace

TEST_F(BufferMakerTest, TimingAt48000) {
  Init(ay::YM_Chip, 48000);
  EXPECT_EQ(SampleStep, 302660);
  EXPECT_EQ(TicksPerFrame, 4434);
  EXPECT_EQ(Filter.FilterDescription, "FIR (49 pts)");
  SetInterruptFrequency(50000);
  EXPECT_EQ(TicksPerFrame, 4434);  // 4433.5: halves up here, to even above
}

TEST_F(BufferMakerTest, SettersIgnoreValuesOutOfRange) {
  Init(ay::YM_Chip, 48000);
  SetSampleRate(7999);
  SetSampleRate(300000);
  EXPECT_EQ(SoundOptions.SampleRate, 48000);
  EXPECT_EQ(SampleStep, 302660);
  SetAYFrequency(3546801);
  SetAYFrequency(999999);
  EXPECT_EQ(SoundOptions.AYFrequency, 1773400);
  SetAYFrequency(3546800);
  EXPECT_EQ(SoundOptions.AYFrequency, 3546800);
  EXPECT_EQ(Filter.FilterDescription, "FIR (49 pts) + Averager");
  SetInterruptFrequency(999);
  SetInterruptFrequency(2000001);
  EXPECT_EQ(Options.InterruptFrequency, 50000);
  SetInterruptFrequency(1000);
  EXPECT_EQ(Options.InterruptFrequency, 1000);
  SetInterruptFrequency(2000000);
  EXPECT_EQ(Options.InterruptFrequency, 2000000);
  Init(ay::YM_Chip, 48000);  // back to the defaults for the other tests
  EXPECT_EQ(TicksPerFrame, 4434);
}

TEST_F(BufferMakerTest, MatchesTheTickByTickSynthesisAtEveryBufferLength) {
  const ModulePtr one = testmodule::Build();
  const ModulePtr two = testmodule::Build(12, 4, 5);
  struct Case { ay::TChipTypes Chip; int32_t Rate; int32_t Allocation; };
  const Case cases[] = {
      {ay::AY_Chip, 48000, 1}, {ay::YM_Chip, 22050, 2}, {ay::AY_Chip, 8000, 0}, {ay::YM_Chip, 96000, 5},
  };
  for (const Case& c : cases) {
    Init(c.Chip, c.Rate, c.Allocation);
    for (const std::vector<PModule>& modules :
         {std::vector<PModule>{one.get()}, std::vector<PModule>{one.get(), two.get()}}) {
      const std::vector<int16_t> expected = ReferenceRender(modules);
      ASSERT_GT(expected.size(), 1000u);
      int64_t energy = 0;
      for (int16_t v : expected) energy += v < 0 ? -v : v;
      EXPECT_GT(energy, 1000 * static_cast<int64_t>(expected.size()) / 2);
      for (int32_t length : {1, 7, 1000, 8192, 1 << 20}) {
        EXPECT_EQ(BufferRender(modules, length), expected)
            << c.Rate << " Hz, " << modules.size() << " chips, buffer " << length;
      }
    }
  }
  Init(ay::YM_Chip, 48000);
}

TEST_F(BufferMakerTest, AnEmptySongRendersNothing) {
  Init(ay::YM_Chip, 48000);
  ModulePtr m = NewModule();  // no positions
  TBufferMaker bm;
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
  AddPlayer(bm, m.get());
  ResetBufferMaker(bm);
  bm.Resampler.BufferLength = 100;
  std::vector<uint8_t> buffer(400);
  FillBuffer(bm, buffer.data());
  EXPECT_EQ(bm.Resampler.SamplesMade, 0);
  EXPECT_TRUE(bm.AllEnded);
  FillBuffer(bm, buffer.data());
  EXPECT_EQ(bm.Resampler.SamplesMade, 0);
}

TEST_F(BufferMakerTest, OneSamplePerCallWithABufferOfOne) {
  Init(ay::AY_Chip, 48000);
  const ModulePtr m = testmodule::Build(4, 2);
  TBufferMaker bm;
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
  AddPlayer(bm, m.get());
  SetPlayerDelay(*bm.Players[0], 0);
  SetPlayerPosition(*bm.Players[0], 0);
  ResetBufferMaker(bm);
  bm.Resampler.BufferLength = 1;
  uint8_t sample[4];
  int calls = 0;
  while (true) {
    FillBuffer(bm, sample);
    if (bm.AllEnded && bm.Resampler.SamplesMade == 0) break;
    ASSERT_EQ(bm.Resampler.SamplesMade, 1) << calls;
    ++calls;
  }
  // 4 rows at speed 2: 8 frames of about 960 samples.
  EXPECT_GT(calls, 7 * 959);
  EXPECT_LT(calls, 8 * 962);
}

TEST_F(BufferMakerTest, TwoPlayersRenderUntilBothHaveFinished) {
  Init(ay::YM_Chip, 48000);
  const ModulePtr shortSong = testmodule::Build(4, 1);
  const ModulePtr longSong = testmodule::Build(8, 2, 3);
  const size_t one = BufferRender({shortSong.get()}, 8192).size() / 2;
  const size_t both = BufferRender({shortSong.get(), longSong.get()}, 8192).size() / 2;
  const size_t longer = BufferRender({longSong.get()}, 8192).size() / 2;
  EXPECT_LT(one, both);
  EXPECT_EQ(both, longer);
}

TEST_F(BufferMakerTest, AThirdPlayerIsRefused) {
  const ModulePtr m = testmodule::Build();
  TBufferMaker bm;
  EXPECT_NE(AddPlayer(bm, m.get()), nullptr);
  EXPECT_NE(AddPlayer(bm, m.get()), nullptr);
  EXPECT_EQ(AddPlayer(bm, m.get()), nullptr);
  EXPECT_EQ(bm.Players.size(), 2u);
}
