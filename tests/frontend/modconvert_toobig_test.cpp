// modconvert on modules whose PT3 image outgrows 65,536 bytes: the line
// "TOOBIG" (module 1) or "TOOBIG2" (module 2 of a two-module file), exit
// code 5, and, as the outputs are written as one set, no output made and
// old ones left as they were.
#include <gtest/gtest.h>

#include <string>

#include "frontend/load_module.h"
#include "frontend/pt3_file.h"
#include "support/program_cases.h"
#include "support/pt3_image_builder.h"

namespace {

constexpr int kHugePatterns = kMaxPattern + 1;
constexpr int kRowBytes = 5;                        // envelope, its period, volume, note
constexpr int kStreamRows = 64 + kHugePatterns - 1;  // pattern k plays rows k.. of the streams

// A row of channel `channel`: envelope shape and period, volume and note,
// all changing from row to row.
Bytes BusyRow(int row, int channel) {
  const int mix = row * 7 + channel * 5;
  return {static_cast<uint8_t>(pt3::kCodeEnvelope + mix % 14), static_cast<uint8_t>(row % 7),
          static_cast<uint8_t>(mix), static_cast<uint8_t>(pt3::kCodeVolume + 1 + mix % 15),
          static_cast<uint8_t>(pt3::kCodeNote + mix % 96)};
}

// A small PT3 file whose module is huge: three busy channel streams, and 85
// patterns that each start one row further into them (a PT3 file may point
// anywhere), so that every pattern is distinct and each is written out in
// full.
Bytes HugeModuleFile() {
  TPT3Builder b;
  uint16_t stream[3];
  for (int c = 0; c < 3; ++c) {
    Bytes bytes;
    for (int row = 0; row < kStreamRows; ++row) {
      const Bytes cell = BusyRow(row, c);
      bytes.insert(bytes.end(), cell.begin(), cell.end());
    }
    bytes.push_back(0x00);  // ends channel A's patterns
    stream[c] = b.Put(bytes);
  }
  Bytes positions;
  for (int p = 0; p < kHugePatterns; ++p) {
    for (int c = 0; c < 3; ++c) {
      b.Image.SetWord(TPT3Builder::kTableAt + 6u * static_cast<uint32_t>(p) + 2u * static_cast<uint32_t>(c),
                      static_cast<uint16_t>(stream[c] + kRowBytes * p));
    }
    positions.push_back(static_cast<uint8_t>(p));
  }
  b.SetPositions(positions);
  return b.FileBytes();
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// The fixture really outgrows the image: the file loads, and its module's
// PT3 image does not fit.
TEST(ModconvertTooBig, TheFixtureLoadsIntoAModuleTooBigForPT3) {
  TTempFile file("huge.pt3", Text(HugeModuleFile()));
  TLoadedModules modules;
  ASSERT_EQ(LoadModuleFile(file.Path(), modules), TLoadStatus::Loaded);
  std::string bytes;
  int32_t changed = 0;
  EXPECT_EQ(BuildPT3File(*modules.M1, nullptr, bytes, changed), TPT3FileStatus::TooBig);
  EXPECT_LT(HugeModuleFile().size(), 8192u);
}

TEST(ModconvertTooBig, PrintsTheLineExitsFiveAndWritesNothing) {
  const Bytes huge = HugeModuleFile();
  const Bytes small = SmallPT3(12);
  struct Case {
    const char* what;
    Bytes file;
    std::string line;
  };
  const Case cases[] = {
      {"module 1", huge, "TOOBIG\n"},
      {"module 1 of two", TwoModuleFile(huge, small, static_cast<uint16_t>(small.size())), "TOOBIG\n"},
      {"module 2 of two", TwoModuleFile(small, huge, static_cast<uint16_t>(huge.size())), "TOOBIG2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool oldOutputs : {false, true}) {
      TTempFile work("x");
      const std::string dir = work.Folder();
      TFolderFiles before = {{"song.pt3", Text(c.file)}};
      if (oldOutputs) {
        before["out.pt3"] = "old pt3";
        before["out.ztm"] = "old text";
      }
      for (const auto& [name, bytes] : before) TTempFile::WriteAt(dir + "/" + name, bytes);
      const TRun r = RunProgram("modconvert", dir, "song.pt3 out");
      EXPECT_EQ(r.Out, c.line);
      EXPECT_EQ(r.Err, "");
      EXPECT_EQ(r.Code, 5);
      EXPECT_EQ(ReadFolder(dir), before);
    }
  }
}
