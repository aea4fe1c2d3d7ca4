// chipvoice's two forms of synthesis side by side: an ".ay" song on the Z80
// (register writes and the beeper mid-frame, the CPC clock switch) and
// register-frame files (one and two chips), rendered from event to event
// and tick by tick into memory; the bytes must be the same.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/model.h"
#include "devkit/reference_synthesis.h"
#include "devkit/register_frames.h"
#include "frontend/load_module.h"
#include "runtime/run_error.h"
#include "support/testdata.h"
#include "voice_test_util.h"
#include "z80player/ay_file.h"
#include "z80player/ay_player.h"
#include "z80player/frame_files.h"
#include "z80player/ports.h"
#include "z80player/voice_setup.h"

inline std::vector<uint8_t> RenderAYSong(const chipvoice::TAYImage& image, const chipvoice::TAYSong& song,
                                         const std::string& chip, int32_t frames, bool tickByTick) {
  using namespace chipvoice;
  TVoiceSynth voice;
  ay::TReferenceSynthesis reference{&voice.Filter};
  if (tickByTick) voice.Form = ay::ReferenceForm(reference);
  InitRenderer(voice, chip, 48000, kSpectrumClock);
  TPortState ports;
  auto cpu = std::make_unique<TZ80>();
  LoadAYSong(*cpu, ports, voice, image, song);
  TCapture out;
  PlayAYFrames(*cpu, voice, frames, out.Sink());
  return out.Bytes;
}

// Every song of every ".ay" test file that holds Z80 music (a file the
// reader refuses is passed over); answers the number of songs compared.
inline int ExpectSameAYRenders(int32_t frames, int mostSongsPerFile) {
  int songs = 0;
  for (const auto& file : TestDataFiles("ay")) {
    const chipvoice::TAYImage image = chipvoice::TAYImage::FromFile(file.string());
    const int32_t count = image.ReadByte(chipvoice::kAYSongCountField) + 1;
    for (int32_t s = 0; s < count && s < mostSongsPerFile; ++s) {
      chipvoice::TAYSong song;
      try {
        song = chipvoice::ReadAYSong(image, s);
      } catch (const TRunError&) {
        break;
      }
      const std::string chip = s % 2 ? "YM" : "AY";
      const std::vector<uint8_t> events = RenderAYSong(image, song, chip, frames, false);
      const std::vector<uint8_t> ticks = RenderAYSong(image, song, chip, frames, true);
      EXPECT_EQ(events.size(), ticks.size()) << file.filename() << " song " << s;
      EXPECT_TRUE(events == ticks) << file.filename() << " song " << s;
      if (testing::Test::HasFailure()) return songs;
      ++songs;
    }
  }
  return songs;
}

// A module's register frames as a register-frame file.
inline std::vector<uint8_t> FrameFile(TModule& module, int maxFrames) {
  std::vector<uint8_t> bytes;
  for (const TRegisterFrame& f : RecordRegisterFrames(module, maxFrames)) bytes.insert(bytes.end(), f.begin(), f.end());
  return bytes;
}

inline std::vector<uint8_t> RenderFrameFiles(const std::vector<std::vector<uint8_t>>& files, const std::string& chip,
                                             int32_t rate, bool tickByTick) {
  using namespace chipvoice;
  TVoiceSynth voice;
  ay::TReferenceSynthesis reference{&voice.Filter};
  if (tickByTick) voice.Form = ay::ReferenceForm(reference);
  InitRenderer(voice, chip, rate, kSpectrumClock);
  std::vector<std::istringstream> streams;
  for (const auto& f : files) streams.emplace_back(std::string(f.begin(), f.end()));
  std::vector<std::istream*> inputs;
  for (auto& stream : streams) inputs.push_back(&stream);
  TCapture out;
  RenderRegisterDumps(voice, inputs, out.Sink());
  return out.Bytes;
}

// The register frames of the PT3 test files, one file and two, at each rate.
inline void ExpectSameFrameRenders(int maxFrames, size_t mostFiles) {
  std::vector<std::filesystem::path> files = TestDataFiles("modules/pt3");
  if (files.size() > mostFiles) files.resize(mostFiles);
  std::vector<std::vector<uint8_t>> frames;
  for (const auto& f : files) {
    TLoadedModules loaded;
    ASSERT_EQ(LoadModuleFile(f.string(), loaded), TLoadStatus::Loaded) << f;
    frames.push_back(FrameFile(*loaded.M1, maxFrames));
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    for (int32_t rate : {48000, 44100, 22050, 8000}) {
      const std::string chip = rate == 44100 ? "YM" : "AY";
      std::vector<std::vector<uint8_t>> played = {frames[i]};
      if (rate != 48000) played.push_back(frames[(i + 1) % frames.size()]);
      const std::vector<uint8_t> events = RenderFrameFiles(played, chip, rate, false);
      const std::vector<uint8_t> ticks = RenderFrameFiles(played, chip, rate, true);
      ASSERT_FALSE(ticks.empty());
      ASSERT_TRUE(events == ticks) << files[i].filename() << " at " << rate << " Hz, " << played.size()
                                   << " file(s)";
    }
  }
}
