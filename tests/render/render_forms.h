// The renderer's two forms of synthesis side by side on real modules: a
// buffer maker set up as chiprender sets it up (one or two players, the
// chip, rate and allocation, then the output format) renders from event to
// event and tick by tick, and the bytes must be the same.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/model.h"
#include "devkit/reference_synthesis.h"
#include "frontend/load_module.h"
#include "render/buffer_maker.h"
#include "render/sound_settings.h"
#include "support/testdata.h"

struct TRenderSetup {
  ay::TChipTypes Chip = ay::YM_Chip;
  int32_t Rate = 48000;
  int32_t Allocation = ay::kAllocABC;
  int32_t Channels = 2;
  int32_t Bits = 16;
  int32_t BufferLength = 8192;
};

inline std::string Describe(const TRenderSetup& s, size_t chips) {
  return std::string(s.Chip == ay::AY_Chip ? "AY" : "YM") + " " + std::to_string(s.Rate) + " Hz, allocation " +
         std::to_string(s.Allocation) + ", " + std::to_string(s.Channels) + " channel(s), " +
         std::to_string(s.Bits) + " bits, " + std::to_string(chips) + " chip(s)";
}

// The bytes of up to `seconds` of the modules played together, or fewer
// when every song ends first.
inline std::vector<uint8_t> RenderModules(const std::vector<PModule>& modules, const TRenderSetup& s,
                                          double seconds, bool tickByTick) {
  TBufferMaker bm;
  ay::TReferenceSynthesis reference{&bm.Settings.Filter};
  if (tickByTick) bm.Form = ay::ReferenceForm(reference);
  InitRenderSettings(bm, s.Chip, s.Rate, s.Allocation);
  SetChannelCount(bm, s.Channels);
  SetBitRate(bm, s.Bits);
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
  for (PModule m : modules) AddPlayer(bm, m);
  ResetBufferMaker(bm);
  bm.Resampler.BufferLength = s.BufferLength;
  const size_t bytesPerSample = static_cast<size_t>(s.Channels == 2 ? 2 : 1) * (s.Bits == 8 ? 1 : 2);
  const auto total = static_cast<size_t>(seconds * s.Rate) * bytesPerSample;
  std::vector<uint8_t> buffer(static_cast<size_t>(s.BufferLength) * bytesPerSample), out;
  while (out.size() < total && !bm.AllEnded) {
    FillBuffer(bm, buffer.data());
    out.insert(out.end(), buffer.begin(), buffer.begin() + bm.Resampler.SamplesMade * bytesPerSample);
  }
  if (out.size() > total) out.resize(total);
  return out;
}

inline void ExpectSameRender(const std::vector<PModule>& modules, const TRenderSetup& s, double seconds,
                             const std::string& what) {
  const std::vector<uint8_t> events = RenderModules(modules, s, seconds, false);
  const std::vector<uint8_t> ticks = RenderModules(modules, s, seconds, true);
  ASSERT_FALSE(ticks.empty()) << what;
  ASSERT_EQ(events.size(), ticks.size()) << what << ", " << Describe(s, modules.size());
  ASSERT_TRUE(events == ticks) << what << ", " << Describe(s, modules.size());
}

// The first module of a file (and the second, when it holds two).
inline TLoadedModules LoadForRender(const std::filesystem::path& file) {
  TLoadedModules loaded;
  EXPECT_EQ(LoadModuleFile(file.string(), loaded), TLoadStatus::Loaded) << file;
  return loaded;
}

// Every test PT3 file and the demo, each rendered at one rate with both
// chip kinds, one chip and two (the file's own second module, or the next
// file's first), the allocation turning through 0..6 from render to render.
inline void ExpectSameRendersAt(int32_t rate, double seconds, size_t mostFiles) {
  std::vector<std::filesystem::path> files = TestDataFiles("modules/pt3");
  if (files.size() > mostFiles) files.resize(mostFiles);
  files.push_back(std::filesystem::path(AYT_SOURCE_DIR) / "examples/demo.pt3");
  std::vector<TLoadedModules> loaded;
  for (const auto& f : files) loaded.push_back(LoadForRender(f));
  int32_t allocation = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const TLoadedModules& m = loaded[i];
    if (!m.M1) continue;
    PModule second = m.M2 ? m.M2.get() : loaded[(i + 1) % loaded.size()].M1.get();
    for (ay::TChipTypes chip : {ay::AY_Chip, ay::YM_Chip}) {
      for (size_t chips = 1; chips <= 2; ++chips) {
        TRenderSetup s;
        s.Chip = chip;
        s.Rate = rate;
        s.Allocation = allocation++ % (ay::kAllocCBA + 1);
        std::vector<PModule> modules = {m.M1.get()};
        if (chips == 2 && second) modules.push_back(second);
        ExpectSameRender(modules, s, seconds, files[i].filename().string());
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}
