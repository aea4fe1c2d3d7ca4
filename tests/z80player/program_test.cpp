// The chipvoice program end to end: command lines that succeed, and the
// rejected ones, which end with exit code 217 and a message on standard
// error before the output file is created.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ay_pack.h"
#include "chip/timing.h"
#include "voice_test_util.h"
#include "z80player/voice_setup.h"

namespace fs = std::filesystem;

namespace {

struct TResult {
  int Code = -1;
  std::string Err;
};

std::string Quote(const std::string& s) {
  std::string quoted(1, '\'');
  quoted += s;
  quoted += '\'';
  return quoted;
}

TResult RunChipVoiceProgram(const std::vector<std::string>& args) {
  const std::string err = WriteTempFile("stderr.txt", {});
  std::string cmd = Quote(std::string(AYT_BIN_DIR) + "/chipvoice");
  for (const std::string& a : args) {
    cmd += ' ';
    cmd += Quote(a);
  }
  cmd += " 2>";
  cmd += Quote(err);
  TResult r;
  const int status = std::system(cmd.c_str());
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto bytes = ReadWholeFile(err);
  r.Err.assign(bytes.begin(), bytes.end());
  return r;
}

std::string OutputPath(const std::string& name) {
  const std::string path = WriteTempFile(name, {});
  fs::remove(path);
  return path;
}

std::string RegsFile(const std::string& name, size_t records) {
  std::vector<uint8_t> bytes(14 * records, 0);
  for (size_t i = 0; i < records; ++i) {
    bytes[14 * i + 0] = 100;
    bytes[14 * i + 7] = 0x3E;
    bytes[14 * i + 8] = 15;
    bytes[14 * i + 13] = 255;
  }
  return WriteTempFile(name, bytes);
}

std::string SpectrumSong(const std::string& name) {
  return WriteTempFile(name, SpectrumFixtureSong());
}

}  // namespace

TEST(Program, FramesModeWritesTheFramesSamples) {
  const std::string out = OutputPath("frames.raw");
  TResult r = RunChipVoiceProgram({"frames", "AY", "48000", "1773400", out, RegsFile("a.regs", 10)});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(r.Err.empty());
  EXPECT_EQ(fs::file_size(out) % 4, 0u);
  EXPECT_GT(fs::file_size(out), 4u * 9500);
}

TEST(Program, FramesModeWithoutFilesWritesAnEmptyFile) {
  const std::string out = OutputPath("empty.raw");
  TResult r = RunChipVoiceProgram({"frames", "YM", "44100", "1773400", out});
  EXPECT_EQ(r.Code, 0) << r.Err;
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(fs::file_size(out), 0u);
}

TEST(Program, AYModeRendersTheSongLength) {
  const std::string out = OutputPath("song.raw");
  TResult r = RunChipVoiceProgram({"ay", "AY", "48000", SpectrumSong("s.ay"), "0", "0", out});
  EXPECT_EQ(r.Code, 0) << r.Err;
  // 25 frames of about 960 samples.
  EXPECT_GE(fs::file_size(out), 4u * 23990);
  EXPECT_LE(fs::file_size(out), 4u * 24010);
}

// The edges of what the synthesis serves render (under the sanitizers in
// the test build). A register frame makes the samples of its whole ticks
// (clock / 400, rounded); an ".ay" frame about rate / 50, within the
// rounding of the sample step. No frame is cut at the sample buffer.
TEST(Program, SettingsAtTheEdgesRender) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int64_t frames, rate, clock;  // clock 0: ".ay" mode
  };
  const std::string regs = RegsFile("edge.regs", 2);
  const std::string song = SpectrumSong("edge.ay");
  const std::string out = OutputPath("edge.raw");
  const Case cases[] = {
      {"lowest rate", {"frames", "YM", "1", "131064", out, RegsFile("long.regs", 3000)}, 3000, 1, 131064},
      {"lowest clock", {"frames", "YM", "8000", "201", out, regs}, 2, 8000, 201},
      {"lowest rate with a filter of one tap", {"frames", "AY", "1", "15576", out, regs}, 2, 1, 15576},
      {"highest rate", {"frames", "YM", "52428800", "1773400", out, regs}, 2, 52428800, 1773400},
      // A step of 1.4998 rounded to 1: a frame of 24 ticks is 1.5 buffers.
      {"highest rate, low clock", {"frames", "YM", "52428800", "9599", out, regs}, 2, 52428800, 9599},
      {"highest clock", {"frames", "YM", "52428800", "419430407", out, regs}, 2, 52428800, 419430407},
      {"highest clock with a filter", {"frames", "AY", "48000", "349999999", out, regs}, 2, 48000, 349999999},
      {".ay lowest rate", {"ay", "AY", "14", song, "0", "200", out}, 200, 14, 0},
      {".ay highest rate", {"ay", "YM", "52428800", song, "0", "2", out}, 2, 52428800, 0},
  };
  for (const Case& c : cases) {
    const TResult r = RunChipVoiceProgram(c.args);
    EXPECT_EQ(r.Code, 0) << c.what << ": " << r.Err;
    ASSERT_TRUE(fs::exists(out)) << c.what;
    const auto samples = static_cast<int64_t>(fs::file_size(out) / 4);
    EXPECT_EQ(fs::file_size(out) % 4, 0u) << c.what;
    const auto rate = static_cast<int32_t>(c.rate);
    if (c.clock != 0) {
      const auto clock = static_cast<int32_t>(c.clock);
      const int64_t ticks = c.frames * ay::TicksPerFrameFor(clock, chipvoice::kInterruptFrequency);
      EXPECT_EQ(samples, SamplesAfterTicks(ticks, ay::SampleStepFor(rate, clock))) << c.what;
    } else {
      const int64_t expected = c.frames * c.rate / 50;
      EXPECT_NEAR(static_cast<double>(samples), static_cast<double>(expected), 2 + static_cast<double>(expected) / 1000) << c.what;
    }
    fs::remove(out);
  }
}

TEST(Program, RejectedCommandLinesCreateNoOutput) {
  const std::string regs = RegsFile("r.regs", 3);
  const std::string song = SpectrumSong("r.ay");
  struct Case { const char* what; std::vector<std::string> args; };
  const std::string out = OutputPath("rejected.raw");
  const Case cases[] = {
      {"rate of 0", {"frames", "AY", "0", "1773400", out, regs}},
      {"rate above 52428800", {"frames", "AY", "52428801", "1773400", out, regs}},
      {"rate not a number", {"frames", "AY", "48k", "1773400", out, regs}},
      {"clock of 0", {"frames", "AY", "8000", "0", out, regs}},
      {"clock of no whole tick a frame", {"frames", "AY", "8000", "200", out, regs}},
      {"rate too low for the clock", {"frames", "AY", "1", "131065", out, regs}},
      {"filter of no taps", {"frames", "AY", "1", "16", out, regs}},
      {"clock too fast for a filter", {"frames", "AY", "52428800", "419430408", out, regs}},
      {"clock missing", {"frames", "AY", "48000"}},
      {"three frame files", {"frames", "AY", "48000", "1773400", out, regs, regs, regs}},
      {"frame file missing", {"frames", "AY", "48000", "1773400", out, "/nonexistent/x.regs"}},
      {".ay rate too low", {"ay", "AY", "13", song, "0", "0", out}},
      {".ay rate too high", {"ay", "AY", "52428801", song, "0", "0", out}},
      {".ay song outside the table", {"ay", "AY", "48000", song, "1", "0", out}},
      {".ay negative song", {"ay", "AY", "48000", song, "-1", "0", out}},
      {".ay frames not a number", {"ay", "AY", "48000", song, "0", "x", out}},
      {".ay file missing", {"ay", "AY", "48000", "/nonexistent/x.ay", "0", "0", out}},
      {"nothing at all", {}},
  };
  for (const Case& c : cases) {
    TResult r = RunChipVoiceProgram(c.args);
    EXPECT_EQ(r.Code, 217) << c.what;
    EXPECT_FALSE(r.Err.empty()) << c.what;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << c.what;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

TEST(Program, ContainerPointingOutsideItselfIsRejected) {
  TPackSong song;
  song.Stack = 0xC000;
  song.Init = 0x8000;
  song.Blocks = {{0x8000, {0xC9}}};
  auto bytes = PackAY({song});
  // The block's offset field is the file's last field before its one byte:
  // point it before the start of the file.
  const size_t field = bytes.size() - 1 - 2 - 2;  // offset, then the end marker
  const int32_t target = -5;
  const uint16_t distance = static_cast<uint16_t>(target - static_cast<int32_t>(field));
  bytes[field] = static_cast<uint8_t>(distance >> 8);
  bytes[field + 1] = static_cast<uint8_t>(distance);
  const std::string out = OutputPath("outside.raw");
  TResult r = RunChipVoiceProgram({"ay", "YM", "48000", WriteTempFile("outside.ay", bytes), "0", "1", out});
  EXPECT_EQ(r.Code, 217);
  EXPECT_FALSE(fs::exists(out));
}

// A block whose bytes would start among the zeros after the file has
// nothing to copy: the song plays as it does without that block.
TEST(Program, BlockStartingPastTheFilesEndIsSkipped) {
  TPackSong song = SpectrumFixtureSongEntry();
  const std::vector<uint8_t> plain = PackAY({song});
  const std::vector<uint8_t> extra = {0xAA, 0xBB};
  song.Blocks.push_back({0x9000, extra});
  std::vector<uint8_t> bytes = PackAY({song});
  // The second entry's offset field comes before the end marker and both
  // blocks' bytes: point it 4 bytes past the end of the file.
  const size_t field = bytes.size() - extra.size() - song.Blocks[0].Bytes.size() - 2 - 2;
  const auto distance = static_cast<uint16_t>(bytes.size() + 4 - field);
  bytes[field] = static_cast<uint8_t>(distance >> 8);
  bytes[field + 1] = static_cast<uint8_t>(distance);
  const std::string expected = OutputPath("plain.raw");
  const std::string out = OutputPath("skipped.raw");
  ASSERT_EQ(RunChipVoiceProgram({"ay", "YM", "48000", WriteTempFile("plain.ay", plain), "0", "0", expected}).Code, 0);
  const TResult r = RunChipVoiceProgram({"ay", "YM", "48000", WriteTempFile("skipped.ay", bytes), "0", "0", out});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_GT(fs::file_size(expected), 0u);
  EXPECT_TRUE(ReadWholeFile(out) == ReadWholeFile(expected));
}

TEST(Program, UnwritableOutputFails) {
  TResult r = RunChipVoiceProgram({"frames", "AY", "48000", "1773400", "/nonexistent/dir/out.raw", RegsFile("u.regs", 2)});
  EXPECT_EQ(r.Code, 217);
}
