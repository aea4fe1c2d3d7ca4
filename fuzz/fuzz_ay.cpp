// Fuzz target: arbitrary bytes as an ".ay" container; the song named by the
// header's first-song byte is loaded and, when the reader accepts it, played
// for 50 frames on the Z80 with the sound chip on the ports.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/run_error.h"
#include "z80player/ay_file.h"
#include "z80player/ay_player.h"
#include "z80player/ports.h"
#include "z80player/voice_setup.h"
#include "z80player/voice_synth.h"

namespace {
constexpr int32_t kFrames = 50;
constexpr int32_t kFirstSongField = 17;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace chipvoice;
  const TAYImage image = TAYImage::FromBytes(data, size);
  TAYSong song;
  try {
    song = ReadAYSong(image, size > kFirstSongField ? data[kFirstSongField] : 0);
  } catch (const TRunError&) {
    return 0;
  }
  // A rate above the tick rate: samples are averaged, no FIR runs, so the
  // time goes to the loader, the Z80 and the port handlers.
  TVoiceSynth voice;
  InitRenderer(voice, "AY", 250000, kSpectrumClock);
  TPortState ports;
  auto cpu = std::make_unique<TZ80>();
  LoadAYSong(*cpu, ports, voice, image, song);
  size_t total = 0;
  PlayAYFrames(*cpu, voice, kFrames, [&](const uint8_t*, size_t n) { total += n; });
  return 0;
}
