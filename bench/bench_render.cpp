// chiprender's synthesis speed: renders a module file (one or two chips) in
// memory, as chiprender does, once from event to event and once tick by
// tick (the reference), and prints seconds of audio per CPU second of each,
// their ratio and whether the bytes are the same. Each figure is the best of
// several runs.
//   bench_render <module> <seconds> <AY|YM> <rate> [runs]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/synthesis_compare.h"
#include "devkit/reference_synthesis.h"
#include "frontend/load_module.h"
#include "render/buffer_maker.h"
#include "render/sound_settings.h"

namespace {

constexpr int32_t kBufferSamples = 8192;

void Render(const TLoadedModules& modules, int chips, int64_t total, ay::TChipTypes chip, int32_t rate,
            bool tickByTick, TRender& out) {
  std::vector<uint8_t> buffer(static_cast<size_t>(kBufferSamples) * kStereo16Bytes);
  out.Start();
  TBufferMaker bm;
  ay::TReferenceSynthesis reference{&bm.Settings.Filter};
  if (tickByTick) bm.Form = ay::ReferenceForm(reference);
  InitRenderSettings(bm, chip, rate, ay::kAllocABC);
  SelectSynthesizer(bm);
  CalculateLevelTables(bm);
  AddPlayer(bm, modules.M1.get());
  if (chips == 2) AddPlayer(bm, modules.M2.get());
  ResetBufferMaker(bm);
  bm.Resampler.BufferLength = kBufferSamples;
  int64_t written = 0;
  do {
    FillBuffer(bm, buffer.data());
    const int64_t n = std::min<int64_t>(bm.Resampler.SamplesMade, total - written);
    out.Keep(buffer.data(), static_cast<size_t>(n) * kStereo16Bytes);
    written += n;
  } while (!bm.AllEnded && written < total);
  out.Stop();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bench_render <module> <seconds> <AY|YM> <rate> [runs]\n");
    return 1;
  }
  TLoadedModules modules;
  if (LoadModuleFile(argv[1], modules) != TLoadStatus::Loaded) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  const int chips = modules.M2 && modules.M2->Positions.Length != 0 ? 2 : 1;
  const int32_t rate = std::atoi(argv[4]);
  const int64_t total = static_cast<int64_t>(std::atof(argv[2]) * rate);
  const ay::TChipTypes chip = std::string(argv[3]) == "AY" ? ay::AY_Chip : ay::YM_Chip;
  const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
  const std::string label = std::to_string(chips) + " chip(s) " + argv[3];
  return CompareSynthesisForms(label, rate, runs, [&](bool tickByTick, TRender& out) {
    Render(modules, chips, total, chip, rate, tickByTick, out);
  });
}
