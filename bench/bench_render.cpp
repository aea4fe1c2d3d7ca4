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
#include <ctime>
#include <string>
#include <vector>

#include "frontend/load_module.h"
#include "render/buffer_maker.h"
#include "render/sound_settings.h"

namespace {

constexpr int32_t kBufferSamples = 8192;
constexpr int32_t kBytesPerSample = 4;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The output is folded into a hash rather than kept, so that storing it
// costs the two forms next to nothing.
struct TRender {
  uint64_t Hash = 14695981039346656037u;
  int64_t Samples = 0;
  double Cpu = 0;
};

void Fold(TRender& out, const uint8_t* bytes, int64_t samples) {
  for (int64_t i = 0; i < samples; ++i) {
    uint32_t word = 0;
    for (int b = 0; b < kBytesPerSample; ++b) word |= static_cast<uint32_t>(bytes[kBytesPerSample * i + b]) << (8 * b);
    out.Hash = (out.Hash ^ word) * 1099511628211u;
  }
  out.Samples += samples;
}

TRender Render(const TLoadedModules& modules, int chips, int64_t total, ay::TChipTypes chip, int32_t rate,
               bool tickByTick) {
  TRender out;
  std::vector<uint8_t> buffer(static_cast<size_t>(kBufferSamples) * kBytesPerSample);
  const double start = CpuSeconds();
  TBufferMaker bm;
  InitRenderSettings(bm, chip, rate, ay::kAllocABC);
  bm.TickByTick = tickByTick;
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
    Fold(out, buffer.data(), n);
    written += n;
  } while (!bm.AllEnded && written < total);
  out.Cpu = CpuSeconds() - start;
  return out;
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
  TRender events, reference;
  double bestEvents = 1e30, bestReference = 1e30;
  for (int i = 0; i < runs; ++i) {
    events = Render(modules, chips, total, chip, rate, false);
    reference = Render(modules, chips, total, chip, rate, true);
    bestEvents = std::min(bestEvents, events.Cpu);
    bestReference = std::min(bestReference, reference.Cpu);
  }
  const double audio = static_cast<double>(events.Samples) / rate;
  const bool same = events.Samples == reference.Samples && events.Hash == reference.Hash;
  std::printf("%d chip(s) %s at %6d Hz: %8.1f s of audio per CPU s (reference, tick by tick: %7.1f); "
              "%5.2f times faster; %.1f s of audio; output %s\n",
              chips, argv[3], rate, audio / bestEvents, audio / bestReference, bestReference / bestEvents, audio,
              same ? "identical" : "DIFFERS");
  return same ? 0 : 2;
}
