// What the two synthesis benchmarks share: CPU time, the output kept in
// memory while the render is timed and folded into a hash after it (so
// that keeping it costs either form next to nothing), and the comparison of
// the event form with the tick-by-tick reference, best of several runs
// each, printed as one line.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One render's output and time. The output buffer keeps its memory from
// render to render, so that only the first run of each form pays for it.
struct TRender {
  std::vector<uint8_t> Out;
  uint64_t Hash = 0;   // FNV-1a over the output, once the render has ended
  uint64_t Bytes = 0;
  double Cpu = 0;
  double Begun = 0;

  void Start() {
    Out.clear();
    Begun = CpuSeconds();
  }
  void Keep(const uint8_t* bytes, size_t count) { Out.insert(Out.end(), bytes, bytes + count); }
  // Ends the render: its time, then the hash.
  void Stop() {
    Cpu = CpuSeconds() - Begun;
    Hash = 14695981039346656037u;
    for (const uint8_t b : Out) Hash = (Hash ^ b) * 1099511628211u;
    Bytes = Out.size();
  }
};

constexpr uint64_t kStereo16Bytes = 4;   // bytes per sample of the output

// `render(tickByTick, out)` makes one render between out.Start() and
// out.Stop(). Prints the line and answers 0, or 2 when the two forms'
// outputs differ.
template <typename TRenderForm>
int CompareSynthesisForms(const std::string& label, int32_t rate, int runs, TRenderForm&& render) {
  TRender events, reference;
  double bestEvents = 1e30, bestReference = 1e30;
  for (int i = 0; i < runs; ++i) {
    render(false, events);
    render(true, reference);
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
