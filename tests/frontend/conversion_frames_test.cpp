// Every real module converts to PT3 and to text and plays as before. For
// PT3 "as before" means as the module with the writer's rules applied
// (pt3_writer_rules.h), and a rule that changes the sound must be counted;
// the text writer's changes are accepted only when it counted one. Frames
// are compared with no allowance beyond the silent mixer bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/moduletypes.h"
#include "support/frame_compare.h"
#include "support/import_checks.h"

namespace {

// Answers how many values the PT3 writer changed. `m` ends with the PT3
// writer's rules applied.
int32_t ExpectConversionsKeepSound(TModule& m, const std::string& what) {
  SCOPED_TRACE(what);
  const std::vector<TRegisterFrame> original = RecordRegisterFrames(m);
  int32_t textChanged = 0;
  int32_t pt3Changed = 0;
  ModulePtr text = ThroughText(m, &textChanged);
  if (textChanged == 0) {
    EXPECT_EQ(SoundDifference(original, RecordRegisterFrames(*text)), "") << "text changed the sound silently";
  }
  ModulePtr pt3 = ThroughPT3(m, &pt3Changed);
  const TWriterRules rules = ApplyWriterRules(m);
  EXPECT_EQ(SoundDifference(RecordRegisterFrames(m), RecordRegisterFrames(*pt3)), "")
      << "PT3 plays unlike the module under the writer's rules";
  if (rules.Audible()) {
    EXPECT_GT(pt3Changed, 0) << "PT3 changed the sound without counting it";
  }
  return pt3Changed;
}

// Every file of every folder of the shared modules, whatever its format.
TEST(RealConversions, KeepTheSoundOrReportAChange) {
  AYT_NEED_TESTDATA(TestDataPath("modules"));
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(TestDataPath("modules"))) {
    if (entry.is_directory()) folders.push_back(entry.path().filename());
  }
  EXPECT_FALSE(folders.empty());
  for (const auto& folder : folders) {
    for (const auto& file : TestDataFiles("modules/" + folder.string())) {
      TLoadedModules loaded;
      ASSERT_EQ(LoadModuleFile(file.string(), loaded), TLoadStatus::Loaded) << file;
      int32_t changed = ExpectConversionsKeepSound(*loaded.M1, file.filename().string());
      if (loaded.M2) changed += ExpectConversionsKeepSound(*loaded.M2, file.filename().string() + " (chip 2)");
      // A module read from a PT3 file holds nothing that the PT3 image cannot.
      if (loaded.Type1 == PT3File) {
        EXPECT_EQ(changed, 0) << file;
      }
    }
  }
}

}  // namespace
