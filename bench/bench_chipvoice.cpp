// chipvoice's synthesis speed: renders in memory, as chipvoice does, an
// ".ay" song on the Z80 or register-frame files, once from event to event
// and once tick by tick (the reference), and prints seconds of audio per CPU
// second of each, their ratio and whether the bytes are the same. Each
// figure is the best of several runs.
//   bench_chipvoice ay <file.ay> <song> <frames> <AY|YM> <rate> [runs]
//   bench_chipvoice frames <AY|YM> <rate> <file.regs> [file2.regs] [runs]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "z80player/ay_file.h"
#include "z80player/ay_player.h"
#include "z80player/frame_files.h"
#include "z80player/ports.h"
#include "z80player/voice_setup.h"

namespace {

using namespace chipvoice;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The output folded into a hash, so that keeping it costs next to nothing.
struct TRender {
  uint64_t Hash = 14695981039346656037u;
  uint64_t Bytes = 0;
  double Cpu = 0;
};

using TRenderFn = std::function<void(TVoiceSynth&, const TSampleSink&)>;

TRender Render(const std::string& chip, int32_t rate, bool tickByTick, const TRenderFn& run) {
  TRender out;
  const TSampleSink sink = [&out](const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) out.Hash = (out.Hash ^ bytes[i]) * 1099511628211u;
    out.Bytes += count;
  };
  const double start = CpuSeconds();
  TVoiceSynth voice;
  InitRenderer(voice, chip, rate, kSpectrumClock);
  voice.TickByTick = tickByTick;
  run(voice, sink);
  out.Cpu = CpuSeconds() - start;
  return out;
}

int Compare(const char* label, const std::string& chip, int32_t rate, int runs, const TRenderFn& run) {
  TRender events, reference;
  double bestEvents = 1e30, bestReference = 1e30;
  for (int i = 0; i < runs; ++i) {
    events = Render(chip, rate, false, run);
    reference = Render(chip, rate, true, run);
    bestEvents = std::min(bestEvents, events.Cpu);
    bestReference = std::min(bestReference, reference.Cpu);
  }
  const bool same = events.Bytes == reference.Bytes && events.Hash == reference.Hash;
  const double audio = static_cast<double>(events.Bytes / kBytesPerSample) / rate;
  std::printf("%-26s %s at %6d Hz: %8.1f s of audio per CPU s (reference, tick by tick: %7.1f); "
              "%5.2f times faster; %.1f s of audio; output %s\n",
              label, chip.c_str(), rate, audio / bestEvents, audio / bestReference, bestReference / bestEvents,
              audio, same ? "identical" : "DIFFERS");
  return same ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 6 && args[0] == "ay") {
    const TAYImage image = TAYImage::FromFile(args[1]);
    const TAYSong song = ReadAYSong(image, std::atoi(args[2].c_str()));
    const int32_t frames = std::atoi(args[3].c_str());
    const int runs = args.size() > 6 ? std::max(1, std::atoi(args[6].c_str())) : 5;
    return Compare(".ay mode", args[4], std::atoi(args[5].c_str()), runs,
                   [&](TVoiceSynth& voice, const TSampleSink& sink) {
                     TPortState ports;
                     auto cpu = std::make_unique<TZ80>();
                     LoadAYSong(*cpu, ports, voice, image, song);
                     PlayAYFrames(*cpu, voice, frames, sink);
                   });
  }
  if (args.size() >= 4 && args[0] == "frames") {
    std::vector<std::string> files;
    size_t at = 3;
    for (; at < args.size() && at < 5 && args[at].find(".regs") != std::string::npos; ++at) {
      std::ifstream in(args[at], std::ios::binary);
      files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const int runs = at < args.size() ? std::max(1, std::atoi(args[at].c_str())) : 5;
    const char* label = files.size() == 2 ? "frame mode, two chips" : "frame mode";
    return Compare(label, args[1], std::atoi(args[2].c_str()), runs,
                   [&](TVoiceSynth& voice, const TSampleSink& sink) {
                     std::vector<std::istringstream> streams(files.begin(), files.end());
                     std::vector<std::istream*> inputs;
                     for (auto& stream : streams) inputs.push_back(&stream);
                     RenderRegisterDumps(voice, inputs, sink);
                   });
  }
  std::fprintf(stderr,
               "usage: bench_chipvoice ay <file.ay> <song> <frames> <AY|YM> <rate> [runs]\n"
               "       bench_chipvoice frames <AY|YM> <rate> <file.regs> [file2.regs] [runs]\n");
  return 1;
}
