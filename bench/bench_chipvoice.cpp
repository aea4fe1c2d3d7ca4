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
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/synthesis_compare.h"
#include "devkit/reference_synthesis.h"
#include "z80player/ay_file.h"
#include "z80player/ay_player.h"
#include "z80player/frame_files.h"
#include "z80player/ports.h"
#include "z80player/voice_setup.h"

namespace {

using namespace chipvoice;

using TRenderFn = std::function<void(TVoiceSynth&, const TSampleSink&)>;

void Render(const std::string& chip, int32_t rate, bool tickByTick, const TRenderFn& run, TRender& out) {
  const TSampleSink sink = [&out](const uint8_t* bytes, size_t count) { out.Keep(bytes, count); };
  out.Start();
  TVoiceSynth voice;
  ay::TReferenceSynthesis reference{&voice.Filter};
  if (tickByTick) voice.Form = ay::ReferenceForm(reference);
  InitRenderer(voice, chip, rate, kSpectrumClock);
  run(voice, sink);
  out.Stop();
}

int Compare(const char* label, const std::string& chip, int32_t rate, int runs, const TRenderFn& run) {
  return CompareSynthesisForms(std::string(label) + " " + chip, rate, runs,
                               [&](bool tickByTick, TRender& out) { Render(chip, rate, tickByTick, run, out); });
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
