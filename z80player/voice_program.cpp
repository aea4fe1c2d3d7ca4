/*
 * Drives a chipvoice run from its argument list. The first argument selects register-frame mode or
 * ".ay" mode. Each mode parses and checks its settings, opens and checks its inputs, and refuses
 * an output that names an input, all before the output file is made. It then initialises a fresh
 * voice and streams the rendered samples into the output, finishing that file only after rendering
 * returns.
 */
#include "z80player/voice_program.h"

#include <memory>

#include "runtime/files.h"
#include "runtime/numbers.h"
#include "runtime/replace_file.h"
#include "z80player/ay_file.h"
#include "z80player/ay_player.h"
#include "z80player/frame_files.h"
#include "z80player/ports.h"
#include "z80player/voice_setup.h"
#include "z80player/voice_synth.h"

namespace chipvoice {
namespace {

// Argument positions, counting the first argument as 1.
enum : size_t { kArgMode = 1, kArgChip = 2, kArgRate = 3 };
// In frames mode, every argument from position 6 on is an input file.
enum : size_t { kFramesClock = 4, kFramesOutput = 5, kFramesFirstFile = 6 };
enum : size_t { kAYFile = 4, kAYSong = 5, kAYFrames = 6, kAYOutput = 7 };

// A missing argument reads as empty text.
std::string Arg(const std::vector<std::string>& args, size_t position) {
  return position <= args.size() ? args[position - 1] : std::string();
}

TSampleSink SinkTo(TOutputFile& output) {
  return [&output](const uint8_t* bytes, size_t count) { output.Write(bytes, count); };
}

int RunFrames(const std::vector<std::string>& args) {
  const int32_t clock = ParseInteger(Arg(args, kFramesClock));
  const int32_t rate = ParseInteger(Arg(args, kArgRate));
  CheckSettings(rate, clock);
  // For example, 7 arguments give 7 - 6 + 1 = 2 files.
  const size_t count = args.size() >= kFramesFirstFile ? args.size() - kFramesFirstFile + 1 : 0;
  // Thrown before any input is opened.
  if (count > kMaxFrameFiles) throw TRunError("at most two register-frame files can be played");
  std::vector<std::string> names;
  std::vector<std::ifstream> files;
  std::vector<std::istream*> inputs;
  for (size_t i = 0; i < count; ++i) {
    names.push_back(Arg(args, kFramesFirstFile + i));
    files.push_back(OpenForReading(names.back()));
  }
  // The pointers are taken only after every stream is pushed, since a push_back that reallocates
  // moves the streams and would leave earlier pointers dangling.
  for (std::ifstream& file : files) inputs.push_back(&file);
  RefuseOutputNamingInput(Arg(args, kFramesOutput), names);
  TVoiceSynth voice;
  InitRenderer(voice, Arg(args, kArgChip), rate, clock);
  TOutputFile output(Arg(args, kFramesOutput));
  RenderRegisterDumps(voice, inputs, SinkTo(output));
  output.Finish();
  return 0;
}

int RunAY(const std::vector<std::string>& args) {
  const int32_t rate = ParseInteger(Arg(args, kArgRate));
  // The song may switch the clock to the CPC's.
  CheckSettings(rate, kSpectrumClock);
  CheckSettings(rate, kCPCClock);
  // The file is read before the song number is parsed, so an unreadable file is reported first.
  const TAYImage image = TAYImage::FromFile(Arg(args, kAYFile));
  const int32_t songNumber = ParseInteger(Arg(args, kAYSong));
  const int32_t requested = ParseInteger(Arg(args, kAYFrames));
  const TAYSong song = ReadAYSong(image, songNumber);
  RefuseOutputNamingInput(Arg(args, kAYOutput), {Arg(args, kAYFile)});
  TVoiceSynth voice;
  // The run starts at the Spectrum clock. The CPC clock comes only through the ports' clock
  // switch.
  InitRenderer(voice, Arg(args, kArgChip), rate, kSpectrumClock);
  TOutputFile output(Arg(args, kAYOutput));
  TPortState ports;
  auto cpu = std::make_unique<TZ80>();
  LoadAYSong(*cpu, ports, voice, image, song);
  PlayAYFrames(*cpu, voice, SongFrames(song, requested), SinkTo(output));
  output.Finish();
  return 0;
}

}  // namespace

int RunChipVoice(const std::vector<std::string>& args) {
  // Any first argument other than exactly "frames", including an empty one, selects ".ay" mode.
  return Arg(args, kArgMode) == "frames" ? RunFrames(args) : RunAY(args);
}

}  // namespace chipvoice
