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

struct TRender {
  std::vector<uint8_t> Bytes;
  double Cpu = 0;
};

TRender Render(const TLoadedModules& modules, int chips, int64_t total, ay::TChipTypes chip, int32_t rate,
               bool tickByTick) {
  TRender out;
  out.Bytes.reserve(static_cast<size_t>(total) * kBytesPerSample);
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
    out.Bytes.insert(out.Bytes.end(), buffer.begin(), buffer.begin() + n * kBytesPerSample);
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
  const double audio = static_cast<double>(events.Bytes.size() / kBytesPerSample) / rate;
  std::printf("%d chip(s) %s at %6d Hz: %8.1f s of audio per CPU s (reference, tick by tick: %7.1f); "
              "%5.2f times faster; %.1f s of audio; output %s\n",
              chips, argv[3], rate, audio / bestEvents, audio / bestReference, bestReference / bestEvents, audio,
              events.Bytes == reference.Bytes ? "identical" : "DIFFERS");
  return events.Bytes == reference.Bytes ? 0 : 2;
}
