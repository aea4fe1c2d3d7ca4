/*
 * Runs the chiprender command through Chiprender(args) on PT3 images written from test modules
 * into temporary files, and checks its exit code, its one line of standard output and the raw file
 * it writes. The arguments are the module path, the output path and a number of seconds, then
 * optionally the chip, the sample rate, a further number and a buffer length. Refused settings
 * give code 1 and the usage text, an unrecognised module gives code 2 and UNKNOWN, and a render
 * gives 0 with an OK line naming samples, chips and filter. Numbers that do not convert, an output
 * naming the module itself and an unwritable output throw TRunError. The output holds 4 bytes per
 * stereo sample.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/pt3_writer.h"
#include "examples/demo_song.h"
#include "render/chiprender.h"
#include "runtime/run_error.h"
#include "support/temp_file.h"
#include "test_module.h"

namespace {

// SavePT3 fills the image and reports the length written; only that many bytes are returned.
std::vector<uint8_t> PT3Bytes(const TModule& m) {
  TSpeccyModule image;
  int32_t size = 0;
  EXPECT_TRUE(SavePT3(image, m, size));
  return {image.Bytes.begin(), image.Bytes.begin() + size};
}

// Two PT3 images and the two-module footer.
std::vector<uint8_t> TwoModuleFile(const TModule& a, const TModule& b) {
  // Both images back to back, then for each the id "PT3!" and its length as a little-endian 16-bit
  // word, then "02TS".
  std::vector<uint8_t> first = PT3Bytes(a), second = PT3Bytes(b), out = first;
  out.insert(out.end(), second.begin(), second.end());
  const auto id = [&out](const char* s) { out.insert(out.end(), s, s + 4); };
  const auto word = [&out](size_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  id("PT3!");
  word(first.size());
  id("PT3!");
  word(second.size());
  id("02TS");
  return out;
}

// A file that cannot be opened yields an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TRun {
  int Code;
  std::string Out;
};

// Standard output is captured around the call and returned with the exit code; a throwing call
// would leave the capture open, so the tests that expect a throw capture and release it
// themselves.
TRun Render(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  const int code = Chiprender(args);
  return {code, testing::internal::GetCapturedStdout()};
}

const std::string kUsage = std::string(kChiprenderUsage) + "\n";

}  // namespace

TEST(Chiprender, TooFewArgumentsPrintTheUsage) {
  const TRun r = Render({"a.pt3", "out.raw"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out, kUsage);
}

TEST(Chiprender, RefusedSettingsCreateNoFile) {
  const ModulePtr m = testmodule::Build();
  TTempFile song("song.pt3", PT3Bytes(*m));
  const std::string out = song.Folder() + "/out.raw";
  // Rates 7999 and 300000, the further number 7 or -1, and the seconds -1, nan, inf and -inf are
  // each refused before any output file is made.
  const std::vector<std::vector<std::string>> cases = {
      {"1", "AY", "7999"}, {"1", "AY", "300000"}, {"1", "AY", "48000", "7"},
      {"1", "AY", "48000", "-1"}, {"-1"}, {"nan"}, {"inf"}, {"-inf"},
  };
  for (const auto& tail : cases) {
    std::vector<std::string> args = {song.Path(), out};
    args.insert(args.end(), tail.begin(), tail.end());
    const TRun r = Render(args);
    EXPECT_EQ(r.Code, 1) << tail[0];
    EXPECT_EQ(r.Out, kUsage) << tail[0];
    EXPECT_FALSE(std::filesystem::exists(out)) << tail[0];
  }
}

TEST(Chiprender, NumbersThatDoNotConvertThrow) {
  const ModulePtr m = testmodule::Build();
  TTempFile song("song.pt3", PT3Bytes(*m));
  const std::string out = song.Folder() + "/out.raw";
  // Texts that are not numbers of the kind read at that place (1s, an empty string, 48k, x, and
  // 1.5 as the buffer) throw instead of printing the usage.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {song.Path(), out, "1s"}, {song.Path(), out, ""}, {song.Path(), out, "1", "AY", "48k"},
           {song.Path(), out, "1", "AY", "48000", "x"}, {song.Path(), out, "1", "AY", "48000", "1", "1.5"}}) {
    testing::internal::CaptureStdout();
    EXPECT_THROW(Chiprender(args), TRunError) << args[2];
    // The captured text is taken only to close the capture.
    testing::internal::GetCapturedStdout();
  }
}

TEST(Chiprender, OneSecondOfALongerSong) {
  const ModulePtr m = testmodule::Build(64, 3);  // 192 frames: 3.84 s
  TTempFile song("song.pt3", PT3Bytes(*m));
  const std::string out = song.Folder() + "/out.raw";
  // One second at 48000 Hz makes 48000 stereo samples of 4 bytes: 192000 bytes.
  const TRun r = Render({song.Path(), out, "1"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out, "OK 48000 samples, 1 chip(s), FIR (49 pts)\n");
  EXPECT_EQ(std::filesystem::file_size(out), 192000u);
  // Half a second at 22050 Hz gives 11025 samples, 44100 bytes, replacing the earlier file at the
  // same path.
  const TRun low = Render({song.Path(), out, "0.5", "AY", "22050", "2"});
  EXPECT_EQ(low.Out, "OK 11025 samples, 1 chip(s), FIR (57 pts) + Averager\n");
  EXPECT_EQ(std::filesystem::file_size(out), 44100u);
}

TEST(Chiprender, AShortSongWritesWhatItPlayed) {
  const ModulePtr m = testmodule::Build(4, 2);  // 8 frames
  TTempFile song("song.pt3", PT3Bytes(*m));
  const std::string out = song.Folder() + "/out.raw";
  const TRun r = Render({song.Path(), out, "60"});
  EXPECT_EQ(r.Code, 0);
  // The count is read after "OK "; the song ends long before 60 seconds, so the file holds only
  // what was played.
  const int64_t samples = std::stoll(r.Out.substr(3));
  // The first frame gives 959 samples, the others 960 or 961.
  EXPECT_GE(samples, 959 + 7 * 960);
  EXPECT_LE(samples, 959 + 7 * 961);
  EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(out)), 4 * samples);
}

TEST(Chiprender, ZeroSecondsWritesNothing) {
  const ModulePtr m = testmodule::Build();
  TTempFile song("song.pt3", PT3Bytes(*m));
  const std::string out = song.Folder() + "/out.raw";
  // A zero-second request still creates the output, empty.
  const TRun r = Render({song.Path(), out, "0"});
  EXPECT_EQ(r.Out, "OK 0 samples, 1 chip(s), FIR (49 pts)\n");
  EXPECT_EQ(std::filesystem::file_size(out), 0u);
}

TEST(Chiprender, OutputDoesNotDependOnTheBufferArgument) {
  const ModulePtr m = testmodule::Build(16, 3);
  TTempFile song("song.pt3", PT3Bytes(*m));
  for (const char* rate : {"48000", "22050"}) {
    std::vector<std::vector<uint8_t>> files;
    // Buffer 0 and -5 are accepted and, like every other length, must give the same bytes.
    for (const char* buffer : {"1", "1000", "8192", "0", "-5"}) {
      const std::string out = song.Folder() + "/out" + buffer + ".raw";
      const TRun r = Render({song.Path(), out, "1.5", "AY", rate, "1", buffer});
      EXPECT_EQ(r.Code, 0);
      files.push_back(ReadAll(out));
    }
    ASSERT_FALSE(files[0].empty());
    for (size_t i = 1; i < files.size(); ++i) EXPECT_EQ(files[i], files[0]) << rate << " case " << i;
  }
}

TEST(Chiprender, TwoChipFile) {
  const ModulePtr a = testmodule::Build(16, 3);
  const ModulePtr b = testmodule::Build(16, 3, 7);
  TTempFile two("two.pt3", TwoModuleFile(*a, *b));
  TTempFile one("one.pt3", PT3Bytes(*a));
  const std::string outTwo = two.Folder() + "/two.raw", outOne = one.Folder() + "/one.raw";
  // A two-module file renders on two chips; with no rate given, half a second is 24000 samples.
  const TRun r = Render({two.Path(), outTwo, "0.5", "AY"});
  EXPECT_EQ(r.Out, "OK 24000 samples, 2 chip(s), FIR (49 pts)\n");
  Render({one.Path(), outOne, "0.5", "AY"});
  // The second module must change the output compared with the first module alone.
  EXPECT_NE(ReadAll(outTwo), ReadAll(outOne));
}

TEST(Chiprender, ChipArgumentInAnyCase) {
  const ModulePtr m = testmodule::Build();
  TTempFile song("song.pt3", PT3Bytes(*m));
  const auto renderAs = [&song](const char* chip) {
    const std::string out = song.Folder() + "/" + chip + ".raw";
    Render({song.Path(), out, "0.3", chip});
    return ReadAll(out);
  };
  const std::vector<uint8_t> ay = renderAs("AY");
  // The chip name matches in any letter case, and AYM renders as YM.
  EXPECT_EQ(renderAs("ay"), ay);
  EXPECT_EQ(renderAs("aY"), ay);
  const std::vector<uint8_t> ym = renderAs("YM");
  EXPECT_NE(ym, ay);
  EXPECT_EQ(renderAs("AYM"), ym);
}

TEST(Chiprender, RefusesToWriteOverTheModule) {
  const ModulePtr m = testmodule::Build();
  const std::vector<uint8_t> bytes = PT3Bytes(*m);
  TTempFile song("song.pt3", bytes);
  testing::internal::CaptureStdout();
  // Writing over the module throws, prints nothing and leaves its bytes unchanged.
  EXPECT_THROW(Chiprender({song.Path(), song.Path(), "1"}), TRunError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ReadAll(song.Path()), bytes);
  // The same file through another name.
  const std::string other = song.Folder() + "/./song.pt3";
  testing::internal::CaptureStdout();
  EXPECT_THROW(Chiprender({song.Path(), other, "1"}), TRunError);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadAll(song.Path()), bytes);
}

TEST(Chiprender, UnknownModuleType) {
  // The text is no known module, so the run gives code 2 and creates no output.
  TTempFile song("song.xyz", std::string_view("not a module at all"));
  const std::string out = song.Folder() + "/out.raw";
  const TRun r = Render({song.Path(), out, "1"});
  EXPECT_EQ(r.Code, 2);
  EXPECT_EQ(r.Out, "UNKNOWN\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(Chiprender, UnwritableOutputThrows) {
  const ModulePtr m = testmodule::Build();
  TTempFile song("song.pt3", PT3Bytes(*m));
  testing::internal::CaptureStdout();
  // An output inside a missing folder throws.
  EXPECT_THROW(Chiprender({song.Path(), song.Folder() + "/missing/out.raw", "1"}), TRunError);
  testing::internal::GetCapturedStdout();
}

TEST(DemoTune, ShippedFileMatchesItsBuilder) {
  const std::vector<uint8_t> shipped = ReadAll(std::string(AYT_SOURCE_DIR) + "/examples/demo.pt3");
  const ModulePtr song = BuildDemoSong();
  // The shipped demo must equal, byte for byte, what SavePT3 makes of BuildDemoSong.
  EXPECT_EQ(shipped, PT3Bytes(*song));
}

TEST(DemoTune, RendersAboutFifteenSecondsOfSound) {
  TTempFile out("demo.raw");
  const TRun r = Render({std::string(AYT_SOURCE_DIR) + "/examples/demo.pt3", out.Path(), "30", "AY", "48000", "1"});
  ASSERT_EQ(r.Code, 0);
  // 4 patterns of 64 rows at 3 frames a row: 768 frames of 4434 ticks at
  // 302,660 / 65,536 ticks per sample (15.36 s).
  const int64_t samples = std::stoll(r.Out.substr(3));
  // 768 * 4434 * 65536 / 302660 is about 737364 samples, and the count must land within 2 of it.
  EXPECT_NEAR(static_cast<double>(samples), 768 * 4434 * 65536.0 / 302660, 2.0);
  const std::vector<uint8_t> pcm = ReadAll(out.Path());
  int64_t loud = 0;
  // Each pair of bytes is one little-endian 16-bit value; a value counts as loud beyond ±1000.
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const auto v = static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8));
    if (v > 1000 || v < -1000) ++loud;
  }
  EXPECT_GT(loud, static_cast<int64_t>(pcm.size() / 2 / 4));  // a quarter of the values at least
}
