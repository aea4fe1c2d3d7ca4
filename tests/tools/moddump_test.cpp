// moddump run as a program on real and crafted files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/json_check.h"
#include "support/pt3_image_builder.h"
#include "support/run_program.h"
#include "support/temp_file.h"
#include "support/testdata.h"

namespace fs = std::filesystem;

namespace {

// Runs moddump with the module and the output base name, both quoted, using the base's folder as
// the working directory. The tests then look for the base name plus ".json" and ".regs", and for a
// second part plus "-2.json" and "-2.regs".
TRun Moddump(const std::string& module, const std::string& base) {
  std::string args = Quoted(module);
  (args += ' ') += Quoted(base);
  return RunProgram("moddump", fs::path(base).parent_path().string(), args);
}

// The project's own JSON checker; PythonParsesJson gives a second opinion on the same files.
bool ValidJson(const std::string& path) { return TJsonCheck::Valid(ReadAll(path)); }

// A second opinion from Python's own parser, one run for many files.
bool PythonParsesJson(const std::vector<std::string>& paths) {
  // Every path becomes one argument to the script, and json.load raises on the first file it
  // cannot parse. A raise makes Python exit non-zero, so std::system returns 0 only when all of
  // the files parse.
  std::string cmd = "python3 -c 'import json,sys; [json.load(open(p)) for p in sys.argv[1:]]'";
  for (const std::string& p : paths) (cmd += ' ') += Quoted(p);
  return std::system(cmd.c_str()) == 0;
}

// Files in `dir` other than the captured error output.
std::vector<std::string> Written(const std::string& dir) {
  std::vector<std::string> names;
  // The test input is written as "in.pt3" and is left out, so an empty result means the program
  // wrote nothing. An input under any other name, such as "song.xyz", is still counted.
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "stderr.txt" && name != "in.pt3") names.push_back(name);
  }
  return names;
}

}  // namespace

// Each test module must exit 0 and print "OK 13 0" or "OK 13 13", where a second 13 means a "-2"
// dump was also written. Each .regs file must be a whole number of 14-byte records, and the main
// one must be non-empty and at most 630000 bytes (45000 records).
TEST(Moddump, EveryTestPT3File) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  // Every temporary output stays in this vector until the test ends, so all the collected JSON
  // files are still there for the single Python run at the end.
  std::vector<std::unique_ptr<TTempFile>> outputs;
  std::vector<std::string> jsons;
  for (const fs::path& file : TestDataFiles("modules/pt3")) {
    const std::string name = file.filename().string();
    // emplace_back returns a reference to the new unique_ptr, and dereferencing it gives the file
    // just made.
    const TTempFile& out = *outputs.emplace_back(std::make_unique<TTempFile>("out"));
    jsons.push_back(out.Path() + ".json");
    const TRun r = Moddump(file.string(), out.Path());
    EXPECT_EQ(r.Code, 0) << name;
    EXPECT_TRUE(r.Out == "OK 13 0\n" || r.Out == "OK 13 13\n") << name << ": " << r.Out;
    EXPECT_TRUE(ValidJson(out.Path() + ".json")) << name;
    const auto regs = fs::file_size(out.Path() + ".regs");
    EXPECT_GT(regs, 0u) << name;
    EXPECT_EQ(regs % 14, 0u) << name;
    EXPECT_LE(regs, 630000u) << name;
    if (r.Out == "OK 13 13\n") {
      EXPECT_TRUE(ValidJson(out.Path() + "-2.json")) << name;
      jsons.push_back(out.Path() + "-2.json");
      EXPECT_EQ(fs::file_size(out.Path() + "-2.regs") % 14, 0u) << name;
    } else {
      EXPECT_FALSE(fs::exists(out.Path() + "-2.json")) << name;
    }
  }
  // The test data folder is expected to hold exactly 24 modules.
  EXPECT_EQ(outputs.size(), 24u);
  EXPECT_TRUE(PythonParsesJson(jsons));
}

// A two-chip module still reports "OK 13 0", yet it gets all four files. The second chip's dump
// goes under "-2" and has the same three records as the first.
TEST(Moddump, TwoChipPT3GivesFourFilesAndTypeTwoZero) {
  TTempFile in("in.pt3", TwoChipPT3());
  const std::string base = in.Folder() + "/song";
  const TRun r = Moddump(in.Path(), base);
  EXPECT_EQ(r.Out, "OK 13 0\n");
  EXPECT_EQ(r.Code, 0);
  for (const char* suffix : {".json", ".regs", "-2.json", "-2.regs"}) {
    EXPECT_TRUE(fs::exists(base + suffix)) << suffix;
  }
  EXPECT_TRUE(ValidJson(base + "-2.json"));
  EXPECT_EQ(fs::file_size(base + ".regs"), 3u * 14);   // one row at delay 3
  EXPECT_EQ(fs::file_size(base + "-2.regs"), 3u * 14);
}

// The footer names the second module's size, and moddump reports both modules with "OK 13 13". The
// second JSON must contain the note 9 that SmallPT3(9) put in that module.
TEST(Moddump, TwoModuleFooterGivesBothTypes) {
  const Bytes second = SmallPT3(9);
  TTempFile in("in.pt3", TwoModuleFile(SmallPT3(7), second, static_cast<uint16_t>(second.size())));
  const std::string base = in.Folder() + "/song";
  const TRun r = Moddump(in.Path(), base);
  EXPECT_EQ(r.Out, "OK 13 13\n");
  EXPECT_EQ(r.Code, 0);
  for (const char* json : {".json", "-2.json"}) EXPECT_TRUE(ValidJson(base + json)) << json;
  EXPECT_NE(ReadAll(base + "-2.json").find("[0,0,9,"), std::string::npos);   // module 2's note
  EXPECT_EQ(fs::file_size(base + "-2.regs"), 3u * 14);
}

// 200 bytes that match no known format: "UNKNOWN", exit 2, and the folder holds only the input.
TEST(Moddump, UnknownTypeWritesNothing) {
  TTempFile in("song.xyz", Bytes(200, 0x50));
  const TRun r = Moddump(in.Path(), in.Folder() + "/out");
  EXPECT_EQ(r.Out, "UNKNOWN\n");
  EXPECT_EQ(r.Code, 2);
  EXPECT_TRUE(Written(in.Folder()).size() == 1);   // the input alone
}

// A module built with no positions still converts, but it gives an empty .regs file and an empty
// "positions" array on its own line.
TEST(Moddump, ModuleWithoutPositions) {
  TPT3Builder b;
  TTempFile in("in.pt3", b.FileBytes());
  const std::string base = in.Folder() + "/out";
  const TRun r = Moddump(in.Path(), base);
  EXPECT_EQ(r.Out, "OK 13 0\n");
  EXPECT_EQ(fs::file_size(base + ".regs"), 0u);
  const std::string json = ReadAll(base + ".json");
  EXPECT_NE(json.find("\n\"positions\":[],\n"), std::string::npos);
  EXPECT_TRUE(ValidJson(base + ".json"));
}

// With the output name left out, moddump exits 217, prints nothing on standard output, puts a
// message on standard error and writes no file.
TEST(Moddump, MissingOutputNameIsAFileError) {
  TTempFile in("in.pt3", TPT3Builder().FileBytes());
  const TRun r = RunProgram("moddump", in.Folder(), Quoted(in.Path()));
  EXPECT_EQ(r.Code, 217);
  EXPECT_EQ(r.Out, "");
  EXPECT_FALSE(r.Err.empty());
  EXPECT_TRUE(Written(in.Folder()).empty());
}

// One crafted input, with the output line and exit code it must give. The test's name comes from
// the name field.
struct BadInput {
  const char* name;
  Bytes bytes;
  std::string out;
  int code;
};

namespace {

// Two positions, with the sample and ornament table entries set near the top of the 16-bit range
// and pattern 1's three channel offsets set to 0xFF00. The dump must still succeed.
Bytes OffsetsPastTheEnd() {
  TPT3Builder b;
  b.SetPositions({0, 1});
  b.Image.SetWord(pt3::kSampleTable + 2, 0xFFF0);
  b.Image.SetWord(pt3::kOrnamentTable + 2, 0xFFFF);
  b.SetPattern(0, {0xD1, 0x50, 0x00});
  b.Image.SetWord(TPT3Builder::kTableAt + 6, 0xFF00);   // pattern 1: streams in the zeros
  b.Image.SetWord(TPT3Builder::kTableAt + 8, 0xFF00);
  b.Image.SetWord(TPT3Builder::kTableAt + 10, 0xFF00);
  return b.FileBytes();
}

// Uses the two-chip marker 200 with a single position 2, so the second chip's pattern number falls
// past 84. The dump must still succeed.
Bytes SecondChipPatternPast84() {
  TPT3Builder b('7');
  b.Image.SetByte(pt3::kTwoChipMarker, 200);
  b.SetPositions({2});   // 200 - 2 - 1 = 197
  return b.FileBytes();
}

// The loop position is 200 although only two positions exist, and sample 1 loops past its end. The
// dump must still give "OK 13 0".
Bytes LoopPastTheEnd() {
  TPT3Builder b;
  b.Image.SetByte(pt3::kLoopPosition, 200);
  b.SetPositions({0, 0});
  b.SetPattern(0, {0x50, 0x00});
  b.SetSample(1, {9, 2, 0, 15, 0, 0, 0, 15, 0, 0});   // sample loop past its end
  return b.FileBytes();
}

}  // namespace

class ModdumpBadInput : public ::testing::TestWithParam<BadInput> {};

// A case that succeeds must leave valid JSON and a .regs file of whole 14-byte records. A case
// that fails must leave nothing besides the input.
TEST_P(ModdumpBadInput, DefinedOutcome) {
  TTempFile in(std::string("in.pt3"), GetParam().bytes);
  const std::string base = in.Folder() + "/out";
  const TRun r = Moddump(in.Path(), base);
  EXPECT_EQ(r.Out, GetParam().out);
  EXPECT_EQ(r.Code, GetParam().code);
  if (GetParam().code == 0) {
    EXPECT_TRUE(ValidJson(base + ".json"));
    EXPECT_EQ(fs::file_size(base + ".regs") % 14, 0u);
  } else {
    EXPECT_TRUE(Written(in.Folder()).empty());
  }
}

// Empty and 16-byte inputs give "UNKNOWN" with exit 2, and 105 bytes of 0x01 give "NOCONVERT" with
// exit 3. The three built modules must convert.
INSTANTIATE_TEST_SUITE_P(
    Crafted, ModdumpBadInput,
    ::testing::Values(BadInput{"TooShort", Bytes(16, 0x50), "UNKNOWN\n", 2},
                      BadInput{"Empty", Bytes{}, "UNKNOWN\n", 2},
                      BadInput{"AllOnes", Bytes(105, 0x01), "NOCONVERT\n", 3},
                      BadInput{"OffsetsPastTheEnd", OffsetsPastTheEnd(), "OK 13 0\n", 0},
                      BadInput{"PatternPast84", SecondChipPatternPast84(), "OK 13 0\n", 0},
                      BadInput{"LoopPastTheEnd", LoopPastTheEnd(), "OK 13 0\n", 0}),
    [](const auto& test) { return std::string(test.param.name); });
