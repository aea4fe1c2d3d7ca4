// Every real module converts to PT3 and to text and plays as before, or the
// writer that could not hold it says how many values it changed: the frames
// of the original module are compared with those of the module read back,
// with no allowance beyond the silent mixer bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/moduletypes.h"
#include "support/frame_compare.h"
#include "support/import_checks.h"

namespace {

// A difference is accepted only when the writer counted a changed value.
void ExpectKeptOrReported(const std::vector<TRegisterFrame>& original, TModule& back, int32_t changed,
                          const std::string& form) {
  if (changed > 0) return;
  EXPECT_EQ(SoundDifference(original, RecordRegisterFrames(back)), "") << form << " changed the sound silently";
}

// Answers how many values the PT3 writer changed.
int32_t ExpectConversionsKeepSound(TModule& m, const std::string& what) {
  SCOPED_TRACE(what);
  const std::vector<TRegisterFrame> original = RecordRegisterFrames(m);
  int32_t textChanged = 0;
  int32_t pt3Changed = 0;
  ModulePtr text = ThroughText(m, &textChanged);
  ExpectKeptOrReported(original, *text, textChanged, "text");
  ModulePtr pt3 = ThroughPT3(m, &pt3Changed);
  ExpectKeptOrReported(original, *pt3, pt3Changed, "PT3");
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
