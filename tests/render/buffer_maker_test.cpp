// The buffer maker: its settings, the frame loop against a tick-by-tick
// synthesis, buffer lengths, two players, and two renders side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "chip/fir.h"
#include "core/options.h"
#include "core/player.h"
#include "render/buffer_maker.h"
#include "render/sound_settings.h"
#include "test_module.h"

namespace {

// The settings of one render.
struct TSetup {
  // The fields are chip, rate and allocation in this order, so brace lists such as {ay::AY_Chip,
  // 48000, 1} fill them by position; TSetup{} gives a YM chip at 48000 Hz with kAllocABC.
  ay::TChipTypes Chip = ay::YM_Chip;
  int32_t Rate = 48000;
  // A plain number; the cases below pass 0, 1, 2 and 5 directly.
  int32_t Allocation = ay::kAllocABC;
};

// A buffer maker with the settings applied and one started player per
// module, reset and ready to fill buffers of `bufferLength` samples.
void Prepare(TBufferMaker& bm, const TSetup& setup, const std::vector<PModule>& modules, int32_t bufferLength) {
  // Settings come first, then the synthesizer and level tables built from them, then the players;
  // ResetBufferMaker runs after every player is added.
  InitRenderSettings(bm, setup.Chip, setup.Rate, setup.Allocation);
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
  for (PModule m : modules) AddPlayer(bm, m);
  ResetBufferMaker(bm);
  // Written into the resampler after the reset; callers size their buffers at 4 bytes per stereo
  // sample to match this length.
  bm.Resampler.BufferLength = bufferLength;
}

// Appends the samples of the last fill.
void Collect(const TBufferMaker& bm, const std::vector<uint8_t>& buffer, std::vector<int16_t>& out) {
  // SamplesMade counts stereo samples, each two 16-bit little-endian values, left then right, so 2
  // * SamplesMade values are read from 4 * SamplesMade bytes.
  for (int32_t i = 0; i < 2 * bm.Resampler.SamplesMade; ++i) {
    out.push_back(static_cast<int16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8)));
  }
}

// The synthesis written out tick by tick with the plain filter, one
// unbounded buffer: the value every buffer length must reproduce.
std::vector<int16_t> ReferenceRender(const TSetup& setup, const std::vector<PModule>& modules) {
  // Only the settings are taken from a buffer maker; chips, players, level tables and filter state
  // are all set up by hand below.
  TBufferMaker configured;
  InitRenderSettings(configured, setup.Chip, setup.Rate, setup.Allocation);
  const TSoundSettings& settings = configured.Settings;
  const ay::TFilter& filter = settings.Filter;
  // Each module gets its own emulated chip and a started player driving it.
  std::vector<std::unique_ptr<TEmulatedChip>> chips;
  std::vector<PlayerPtr> players;
  for (PModule m : modules) {
    chips.push_back(std::make_unique<TEmulatedChip>());
    players.push_back(NewPlayer(m, chips.back().get()));
    StartPlayer(*players.back());
  }
  for (auto& c : chips) ay::ResetAYChip(c->State);
  ay::TLevels levels;
  ay::TLevelSettings s;
  s.Chip = settings.Options.ChipType;
  ay::CalculateLevelTables(settings.Pans, s, levels);
  ay::TFilt_K delayLeft, delayRight;
  int32_t index = 0;
  ay::AllocFIRDelayLines(filter, delayLeft, delayRight, index);
  // Times are 16.16 fixed point: each chip tick adds 65536 to tickTime, and a sample is due once
  // tickTime reaches next.
  int32_t prevL = 0, prevR = 0, lastL = 0, lastR = 0, sumL = 0, sumR = 0, tickTime = 0;
  // At 48000 Hz SampleStep is 302660, about 4.62 ticks, so the first sample is made at the check
  // before the sixth tick, when tickTime is 5 * 65536 = 327680.
  int32_t next = settings.SampleStep;
  std::vector<int16_t> out;
  // Every player steps one frame, then that frame's ticks run; the loop breaks at the first frame
  // after which all players are Finished, before any of its ticks, so nothing is made past the
  // end.
  while (true) {
    bool allEnded = true;
    for (auto& p : players) {
      PlayerStep(*p, false);
      allEnded = allEnded && p->Finished;
    }
    if (allEnded) break;
    for (int32_t t = 0; t < settings.TicksPerFrame; ++t) {
      // Samples are made only at the start of a tick, from the ticks already added.
      if (tickTime >= next) {
        while (tickTime >= next) {
          int32_t l, r;
          if (filter.FilterMode == ay::kFilterFIRInterpolate) {
            // f is where the due time falls inside the last tick, out of 65536: with next equal to
            // tickTime it is 65536 and the sample is lastL; one tick earlier it is 0 and the
            // sample is prevL. The product is taken in 64 bits because a level difference times
            // 65536 can exceed the 32-bit range.
            const int32_t f = next - tickTime + 65536;
            l = prevL + static_cast<int32_t>((static_cast<int64_t>(lastL) - prevL) * f / 65536);
            r = prevR + static_cast<int32_t>((static_cast<int64_t>(lastR) - prevR) * f / 65536);
          } else {
            // The averager divides each sum by the number of ticks added since the last reset,
            // tickTime >> 16.
            l = sumL / (tickTime >> 16);
            r = sumR / (tickTime >> 16);
          }
          out.push_back(static_cast<int16_t>(std::clamp(l, -32768, 32767)));
          out.push_back(static_cast<int16_t>(std::clamp(r, -32768, 32767)));
          next += settings.SampleStep;
        }
        // next is rebased on the window just closed, so the leftover part carries into the next
        // one; the sums and tickTime restart at 0.
        next -= tickTime;
        sumL = sumR = tickTime = 0;
      }
      int32_t l = 0, r = 0;
      // Every chip adds into the same left and right levels, so two songs are mixed before any
      // filtering.
      for (auto& c : chips) {
        ay::ChipTick(c->State);
        ay::MixStereo(c->State, l, r, levels);
      }
      // The FIR runs in every mode except kFilterAverage.
      if (filter.FilterMode != ay::kFilterAverage) {
        // Both channels must read the same delay-line position: the index is restored before the
        // right channel, and the value that call leaves is the next tick's index.
        const int32_t keep = index;
        l = ay::ApplyFIR(filter, l, delayLeft, index);
        index = keep;
        r = ay::ApplyFIR(filter, r, delayRight, index);
      }
      // prev and last feed the interpolation; the sums feed the averager.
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
std::vector<int16_t> BufferRender(const TSetup& setup, const std::vector<PModule>& modules, int32_t bufferLength) {
  TBufferMaker bm;
  Prepare(bm, setup, modules, bufferLength);
  // Four bytes per stereo sample.
  std::vector<uint8_t> buffer(4 * static_cast<size_t>(bufferLength));
  std::vector<int16_t> out;
  // The cap only bounds the loop; the fill that sets AllEnded is still collected before leaving.
  for (int calls = 0; calls < 10000000; ++calls) {
    FillBuffer(bm, buffer.data());
    Collect(bm, buffer, out);
    if (bm.AllEnded) break;
  }
  return out;
}

}  // namespace

TEST(BufferMaker, TimingAt48000) {
  TBufferMaker bm;
  InitRenderSettings(bm, ay::YM_Chip, 48000, ay::kAllocABC);
  // SampleStep is ticks per sample in 1/65536 units, 302660 / 65536 ≈ 4.62, so 4434 ticks make
  // about 960.1 samples a frame.
  EXPECT_EQ(bm.Settings.SampleStep, 302660);
  EXPECT_EQ(bm.Settings.TicksPerFrame, 4434);
  EXPECT_EQ(bm.Settings.Filter.FilterDescription, "FIR (49 pts)");
  SetInterruptFrequency(bm, 50000);
  EXPECT_EQ(bm.Settings.TicksPerFrame, 4434);  // 4433.5: halves up here, to even above
}

TEST(BufferMaker, SettersIgnoreValuesOutOfRange) {
  TBufferMaker bm;
  InitRenderSettings(bm, ay::YM_Chip, 48000, ay::kAllocABC);
  const TSoundOptions& options = bm.Settings.Options;
  // Both rates are outside the accepted range, so the rate and step from InitRenderSettings stay.
  SetSampleRate(bm, 7999);
  SetSampleRate(bm, 300000);
  EXPECT_EQ(options.SampleRate, 48000);
  EXPECT_EQ(bm.Settings.SampleStep, 302660);
  // 3546801 and 999999 are refused while 3546800 is kept, so the top of the accepted range is
  // 3546800; at that frequency the filter gains an averager.
  SetAYFrequency(bm, 3546801);
  SetAYFrequency(bm, 999999);
  EXPECT_EQ(options.AYFrequency, 1773400);
  SetAYFrequency(bm, 3546800);
  EXPECT_EQ(options.AYFrequency, 3546800);
  EXPECT_EQ(bm.Settings.Filter.FilterDescription, "FIR (49 pts) + Averager");
  // 999 and 2000001 are refused while 1000 and 2000000 are kept, so both bounds are inclusive.
  SetInterruptFrequency(bm, 999);
  SetInterruptFrequency(bm, 2000001);
  EXPECT_EQ(options.InterruptFrequency, 50000);
  SetInterruptFrequency(bm, 1000);
  EXPECT_EQ(options.InterruptFrequency, 1000);
  SetInterruptFrequency(bm, 2000000);
  EXPECT_EQ(options.InterruptFrequency, 2000000);
  // The render's frame rate is its own; the core's options record stays.
  EXPECT_EQ(Options.InterruptFrequency, kDefaultInterruptFrequency);
}

TEST(BufferMaker, MatchesTheTickByTickSynthesisAtEveryBufferLength) {
  const ModulePtr one = testmodule::Build();
  const ModulePtr two = testmodule::Build(12, 4, 5);
  const TSetup cases[] = {
      {ay::AY_Chip, 48000, 1}, {ay::YM_Chip, 22050, 2}, {ay::AY_Chip, 8000, 0}, {ay::YM_Chip, 96000, 5},
  };
  for (const TSetup& c : cases) {
    for (const std::vector<PModule>& modules :
         {std::vector<PModule>{one.get()}, std::vector<PModule>{one.get(), two.get()}}) {
      const std::vector<int16_t> expected = ReferenceRender(c, modules);
      // Each reference must be long and loud: more than 1000 values and a mean absolute value
      // above 500, so matching near-silence cannot pass.
      ASSERT_GT(expected.size(), 1000u);
      int64_t energy = 0;
      for (int16_t v : expected) energy += v < 0 ? -v : v;
      EXPECT_GT(energy, 1000 * static_cast<int64_t>(expected.size()) / 2);
      // Lengths from one sample to far more than a whole song must all reproduce the reference
      // exactly, so splitting the render across calls cannot change a single value.
      for (int32_t length : {1, 7, 1000, 8192, 1 << 20}) {
        EXPECT_EQ(BufferRender(c, modules, length), expected)
            << c.Rate << " Hz, " << modules.size() << " chips, buffer " << length;
      }
    }
  }
}

TEST(BufferMaker, AnEmptySongRendersNothing) {
  ModulePtr m = NewModule();  // no positions
  TBufferMaker bm;
  Prepare(bm, TSetup{}, {m.get()}, 100);
  std::vector<uint8_t> buffer(400);
  // The first fill finds the song already over and sets AllEnded without making a sample; a later
  // fill still makes none.
  FillBuffer(bm, buffer.data());
  EXPECT_EQ(bm.Resampler.SamplesMade, 0);
  EXPECT_TRUE(bm.AllEnded);
  FillBuffer(bm, buffer.data());
  EXPECT_EQ(bm.Resampler.SamplesMade, 0);
}

TEST(BufferMaker, OneSamplePerCallWithABufferOfOne) {
  const ModulePtr m = testmodule::Build(4, 2);
  TBufferMaker bm;
  Prepare(bm, TSetup{ay::AY_Chip, 48000, ay::kAllocABC}, {m.get()}, 1);
  uint8_t sample[4];
  int calls = 0;
  while (true) {
    FillBuffer(bm, sample);
    // The loop ends at the first fill after the end that makes nothing; every fill before it must
    // make exactly one sample.
    if (bm.AllEnded && bm.Resampler.SamplesMade == 0) break;
    ASSERT_EQ(bm.Resampler.SamplesMade, 1) << calls;
    ++calls;
  }
  // 4 rows at speed 2: 8 frames of about 960 samples.
  EXPECT_GT(calls, 7 * 959);
  EXPECT_LT(calls, 8 * 962);
}

TEST(BufferMaker, TwoPlayersRenderUntilBothHaveFinished) {
  const ModulePtr shortSong = testmodule::Build(4, 1);
  const ModulePtr longSong = testmodule::Build(8, 2, 3);
  // Sizes are halved to count stereo samples rather than values.
  const size_t one = BufferRender(TSetup{}, {shortSong.get()}, 8192).size() / 2;
  const size_t both = BufferRender(TSetup{}, {shortSong.get(), longSong.get()}, 8192).size() / 2;
  const size_t longer = BufferRender(TSetup{}, {longSong.get()}, 8192).size() / 2;
  EXPECT_LT(one, both);
  // The mix lasts exactly as long as the longer song alone.
  EXPECT_EQ(both, longer);
}

TEST(BufferMaker, AThirdPlayerIsRefused) {
  const ModulePtr m = testmodule::Build();
  TBufferMaker bm;
  // No Prepare is needed to add players; the third AddPlayer returns null and leaves two.
  EXPECT_NE(AddPlayer(bm, m.get()), nullptr);
  EXPECT_NE(AddPlayer(bm, m.get()), nullptr);
  EXPECT_EQ(AddPlayer(bm, m.get()), nullptr);
  EXPECT_EQ(bm.Players.size(), 2u);
}

TEST(BufferMaker, TwoRendersSideBySideEachGiveTheirOwnOutput) {
  // Different chips, rates, filters, allocations, songs and buffer lengths,
  // filled in turn in one process: each output is the one its render gives
  // alone.
  const ModulePtr one = testmodule::Build();
  const ModulePtr two = testmodule::Build(12, 4, 5);
  const TSetup first{ay::AY_Chip, 48000, ay::kAllocABC};
  const TSetup second{ay::YM_Chip, 22050, ay::kAllocACB};
  const std::vector<PModule> firstSongs = {one.get()};
  const std::vector<PModule> secondSongs = {two.get(), one.get()};
  TBufferMaker a, b;
  Prepare(a, first, firstSongs, 1000);
  // The buffer lengths also differ, 1000 and 777, so the fills of the two makers interleave
  // unevenly.
  Prepare(b, second, secondSongs, 777);
  EXPECT_EQ(a.Settings.Filter.FilterDescription, "FIR (49 pts)");
  EXPECT_EQ(b.Settings.Filter.FilterDescription, "FIR (57 pts) + Averager");
  std::vector<uint8_t> bufferA(4 * 1000), bufferB(4 * 777);
  std::vector<int16_t> outA, outB;
  // A maker that has ended is not filled again while the other still runs.
  while (!a.AllEnded || !b.AllEnded) {
    if (!a.AllEnded) {
      FillBuffer(a, bufferA.data());
      Collect(a, bufferA, outA);
    }
    if (!b.AllEnded) {
      FillBuffer(b, bufferB.data());
      Collect(b, bufferB, outB);
    }
  }
  EXPECT_EQ(outA, BufferRender(first, firstSongs, 8192));
  EXPECT_EQ(outB, BufferRender(second, secondSongs, 8192));
  // The second render is also checked against the tick-by-tick reference, with two chips at 22050
  // Hz.
  EXPECT_EQ(outB, ReferenceRender(second, secondSongs));
  EXPECT_NE(outA.size(), outB.size());
}
