// What the two synthesis benchmarks share: CPU time, an output folded into a
// hash (the time spent hashing is left out of the figures, so that keeping
// the output costs neither form anything), and the comparison of the event
// form with the tick-by-tick reference, best of several runs each, printed
// as one line.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct TRender {
  uint64_t Hash = 14695981039346656037u;   // FNV-1a over the output bytes
  uint64_t Bytes = 0;
  double Cpu = 0;
  double Folding = 0;   // CPU time spent in Fold

  void Fold(const uint8_t* bytes, size_t count) {
    const double start = CpuSeconds();
    for (size_t i = 0; i < count; ++i) Hash = (Hash ^ bytes[i]) * 1099511628211u;
    Bytes += count;
    Folding += CpuSeconds() - start;
  }
  // The CPU time since `start`, less the time spent hashing.
  void Stop(double start) { Cpu = CpuSeconds() - start - Folding; }
};

constexpr uint64_t kStereo16Bytes = 4;   // bytes per sample of the output

// `render(tickByTick)` answers one timed render. Prints the line and
// answers 0, or 2 when the two forms' outputs differ.
template <typename TRenderForm>
int CompareSynthesisForms(const std::string& label, int32_t rate, int runs, TRenderForm&& render) {
  TRender events, reference;
  double bestEvents = 1e30, bestReference = 1e30;
  for (int i = 0; i < runs; ++i) {
    events = render(false);
    reference = render(true);
    bestEvents = std::min(bestEvents, events.Cpu);
    bestReference = std::min(bestReference, reference.Cpu);
  }
  const bool same = events.Bytes == reference.Bytes && events.Hash == reference.Hash;
  const double audio = static_cast<double>(events.Bytes / kStereo16Bytes) / rate;
  std::printf("%-26s at %6d Hz: %8.1f s of audio per CPU s (reference, tick by tick: %7.1f); "
              "%5.2f times faster; %.1f s of audio; output %s\n",
              label.c_str(), rate, audio / bestEvents, audio / bestReference, bestReference / bestEvents, audio,
              same ? "identical" : "DIFFERS");
  return same ? 0 : 2;
}
