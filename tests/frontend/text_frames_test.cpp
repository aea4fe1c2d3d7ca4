// Module -> text -> module plays the same register frames, over the test
// PT3 files and over generated modules.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "core/textreader.h"
#include "core/textwriter.h"
#include "frontend/load_module.h"
#include "support/random_module.h"
#include "devkit/register_frames.h"
#include "support/testdata.h"

namespace fs = std::filesystem;

namespace {

// The module written as text and read back (one block).
ModulePtr ThroughText(const TModule& m) {
  // Writes m as text and reads it back into a fresh module. ReadTextModule must return 0 and leave
  // the second-module pointer null, since the text holds one block.
  std::ostringstream out;
  WriteTextModule(out, m);
  std::istringstream in(out.str());
  ModulePtr back = NewModule();
  ModulePtr none;
  EXPECT_EQ(ReadTextModule(in, *back, none), 0);
  EXPECT_EQ(none, nullptr);
  return back;
}

void ExpectSameFrames(TModule& m) {
  ModulePtr back = ThroughText(m);
  // Both modules are played from their start and compared frame by frame, so the first frame that
  // differs is reported by its index.
  const auto expected = RecordRegisterFrames(m);
  const auto frames = RecordRegisterFrames(*back);
  ASSERT_EQ(frames.size(), expected.size());
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], expected[i]) << "frame " << i;
}

TEST(TextFrames, TestPT3Files) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  for (const fs::path& file : TestDataFiles("modules/pt3")) {
    SCOPED_TRACE(file.filename().string());
    TLoadedModules modules;
    ASSERT_EQ(LoadModuleFile(file.string(), modules), TLoadStatus::Loaded);
    ExpectSameFrames(*modules.M1);
    if (modules.M2) ExpectSameFrames(*modules.M2);
  }
}

TEST(TextFrames, GeneratedModules) {
  // Seeds 1 to 30 give the same modules on every run, so a failure names its seed and can be
  // replayed.
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    ModulePtr m = TRandomModule(seed, true).Make();
    ExpectSameFrames(*m);
  }
}

}  // namespace
