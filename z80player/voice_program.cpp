#include "z80player/voice_program.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "z80player/ay_file.h"
#include "z80player/ay_player.h"
#include "z80player/frame_files.h"
#include "z80player/voice_error.h"
#include "z80player/voice_setup.h"
#include "z80player/voice_synth.h"

namespace chipvoice {
namespace {

// Argument positions, counting the first argument as 1.
enum : size_t { kArgMode = 1, kArgChip = 2, kArgRate = 3 };
enum : size_t { kFramesClock = 4, kFramesOutput = 5, kFramesFirstFile = 6 };
enum : size_t { kAYFile = 4, kAYSong = 5, kAYFrames = 6, kAYOutput = 7 };

// A missing argument reads as empty text.
std::string Arg(const std::vector<std::string>& args, size_t position) {
  return position <= args.size() ? args[position - 1] : std::string();
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot open \"" + path + "\"");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail("cannot read \"" + path + "\"");
  return bytes;
}

// The raw PCM output; every write is checked, and so is the close.
class TOutput {
 public:
  explicit TOutput(const std::string& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) Fail("cannot create \"" + path + "\"");
  }
  TSampleSink Sink() {
    return [this](const uint8_t* bytes, size_t count) {
      out_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
      if (!out_) Fail("cannot write \"" + path_ + "\"");
    };
  }
  void Close() {
    out_.close();
    if (!out_) Fail("cannot write \"" + path_ + "\"");
  }

 private:
  std::string path_;
  std::ofstream out_;
};

int RunFrames(const std::vector<std::string>& args) {
  const int32_t clock = ParseInt32(Arg(args, kFramesClock), "clock");
  const int32_t rate = ParseInt32(Arg(args, kArgRate), "sample rate");
  CheckSettings(rate, clock);
  const size_t count = args.size() >= kFramesFirstFile ? args.size() - kFramesFirstFile + 1 : 0;
  if (count > kMaxFrameFiles) Fail("at most two register-frame files can be played");
  std::vector<std::vector<uint8_t>> files;
  for (size_t i = 0; i < count; ++i) files.push_back(ReadFile(Arg(args, kFramesFirstFile + i)));
  InitRenderer(Voice, Arg(args, kArgChip), rate, clock);
  TOutput output(Arg(args, kFramesOutput));
  RenderRegisterDumps(files, output.Sink());
  output.Close();
  return 0;
}

int RunAY(const std::vector<std::string>& args) {
  const int32_t rate = ParseInt32(Arg(args, kArgRate), "sample rate");
  // The song may switch the clock to the CPC's.
  CheckSettings(rate, kSpectrumClock);
  CheckSettings(rate, kCPCClock);
  const TAYImage image = TAYImage::FromFile(Arg(args, kAYFile));
  const int32_t songNumber = ParseInt32(Arg(args, kAYSong), "song");
  const int32_t requested = ParseInt32(Arg(args, kAYFrames), "frames");
  const TAYSong song = ReadAYSong(image, songNumber);
  InitRenderer(Voice, Arg(args, kArgChip), rate, kSpectrumClock);
  TOutput output(Arg(args, kAYOutput));
  auto cpu = std::make_unique<TZ80>();
  LoadAYSong(*cpu, image, song);
  PlayAYFrames(*cpu, SongFrames(song, requested), output.Sink());
  output.Close();
  return 0;
}

}  // namespace

int RunChipVoice(const std::vector<std::string>& args) {
  return Arg(args, kArgMode) == "frames" ? RunFrames(args) : RunAY(args);
}

}  // namespace chipvoice
