// chipvoice's register-frame mode on the register frames that moddump writes
// for a PT3 module, beside chiprender on the same module at the same rate,
// chip and channel allocation (YM, 48,000 Hz, ABC).
//
// Where the two differ by design: chipvoice's level tables carry the
// preamplifier factor 127/255 x 2 and a divisor with room for the beeper
// (for the YM with pans 255/13, 170/170, 13/255 the divisor is 876 in both),
// its pans do not follow an allocation, and it writes every frame's
// registers through the masked register write (chiprender's player stores
// tone, noise and envelope periods as they are). Timing, the FIR filter and
// the resampling are the same, so every chipvoice sample is the chiprender
// sample times the factor, up to the rounding of the three levels, the
// filter and the interpolation.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ay_pack.h"
#include "support/testdata.h"

namespace {

constexpr const char* kModule = "robcode72_Hansolo_Davos.pt3";
constexpr size_t kFrames = 500;

int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A shell command line: each word quoted.
std::string Command(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += '\'';
    line += w;
    line += '\'';
  }
  line += " >/dev/null";
  return line;
}

std::string Bin(const char* name) {
  std::string path = AYT_BIN_DIR;
  path += '/';
  path += name;
  return path;
}

int16_t Sample(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}

}  // namespace

TEST(RenderCompare, ModdumpFramesGiveAudio) {
  const std::string module = TestDataPath("modules/pt3").append(kModule).string();
  AYT_NEED_TESTDATA(module);
  const std::string base = WriteTempFile("frames", {});
  ASSERT_EQ(RunCommand(Command({Bin("moddump"), module, base})), 0);
  const std::string regs = base + ".regs";
  const size_t frames = ReadWholeFile(regs).size() / 14;
  ASSERT_GT(frames, kFrames);
  const std::string voice = WriteTempFile("frames-voice.raw", {});
  ASSERT_EQ(RunCommand(Command({Bin("chipvoice"), "frames", "AY", "44100", "1773400", voice, regs})), 0);
  const auto a = ReadWholeFile(voice);
  // 4434 ticks a frame, a sample every 8192 / 44100 x 1773400 (16.16) ticks.
  const int64_t step = 329426;
  const int64_t ticks = static_cast<int64_t>(frames) * 4434;
  EXPECT_EQ(static_cast<int64_t>(a.size()), 4 * ((ticks - 1) * 65536 / step));
  int32_t peak = 0;
  for (size_t at = 0; at + 1 < a.size(); at += 2)
    peak = std::max(peak, std::abs(static_cast<int32_t>(Sample(a, at))));
  EXPECT_GT(peak, 1000);
}

TEST(RenderCompare, ModdumpFramesPlayAsChiprenderPlaysTheModule) {
  const std::string module = TestDataPath("modules/pt3").append(kModule).string();
  AYT_NEED_TESTDATA(module);
  const std::string base = WriteTempFile("compare", {});
  ASSERT_EQ(RunCommand(Command({Bin("moddump"), module, base})), 0);
  auto regs = ReadWholeFile(base + ".regs");
  ASSERT_GE(regs.size(), 14 * kFrames);
  regs.resize(14 * kFrames);
  const std::string cut = WriteTempFile("compare-cut.regs", regs);

  const std::string voice = WriteTempFile("compare-voice.raw", {});
  ASSERT_EQ(RunCommand(Command({Bin("chipvoice"), "frames", "YM", "48000", "1773400", voice, cut})), 0);
  const std::string render = WriteTempFile("compare-render.raw", {});
  const std::string seconds = std::to_string(kFrames / 50);
  ASSERT_EQ(RunCommand(Command({Bin("chiprender"), module, render, seconds, "YM", "48000", "1"})), 0);
  const auto a = ReadWholeFile(voice);
  const auto b = ReadWholeFile(render);
  ASSERT_EQ(b.size(), 4 * 960 * kFrames);
  ASSERT_GE(a.size(), b.size() - 4);  // the last sample of the frames is still pending
  const double factor = 127.0 / 255.0 * 2.0;
  int32_t peak = 0;
  for (size_t at = 0; at + 1 < std::min(a.size(), b.size()); at += 2) {
    const double expected = Sample(b, at) * factor;
    ASSERT_NEAR(Sample(a, at), expected, 6.0) << "byte " << at;
    peak = std::max(peak, std::abs(static_cast<int32_t>(Sample(a, at))));
  }
  EXPECT_GT(peak, 1000);
}
