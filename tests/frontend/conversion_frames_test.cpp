// Every real module converts to PT3 and to text and plays as before, or the
// writer that could not hold it says how many values it changed: the frames
// of the original module are compared with those of the module read back,
// with no allowance beyond the silent mixer bits.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/moduletypes.h"
#include "core/pt3_reader.h"
#include "core/pt3_writer.h"
#include "core/textreader.h"
#include "core/textwriter.h"
#include "frontend/load_module.h"
#include "support/frame_compare.h"
#include "support/testdata.h"

namespace {

struct TConverted {
  ModulePtr Module;
  int32_t Changed = 0;
};

TConverted ThroughPT3(const TModule& m) {
  auto image = std::make_unique<TSpeccyModule>();
  TConverted out;
  int32_t size = 0;
  EXPECT_TRUE(SavePT3(*image, m, size, out.Changed));
  out.Module = NewModule();
  ModulePtr second;
  LoadPT3(*image, size, *out.Module, second);
  return out;
}

TConverted ThroughText(const TModule& m) {
  std::ostringstream text;
  TConverted out;
  out.Changed = WriteTextModule(text, m);
  std::istringstream in(text.str());
  out.Module = NewModule();
  ModulePtr second;
  EXPECT_EQ(ReadTextModule(in, *out.Module, second), 0);
  return out;
}

// A difference is accepted only when the writer counted a changed value.
// Answers the count.
int32_t ExpectKeptOrReported(const std::vector<TRegisterFrame>& original, const TConverted& converted,
                             const std::string& form) {
  const std::string difference = SoundDifference(original, RecordRegisterFrames(*converted.Module));
  if (converted.Changed == 0) {
    EXPECT_EQ(difference, "") << form << " changed the sound silently";
  }
  return converted.Changed;
}

// Answers how many values the PT3 writer changed.
int32_t ExpectConversionsKeepSound(TModule& m, const std::string& what) {
  SCOPED_TRACE(what);
  const std::vector<TRegisterFrame> original = RecordRegisterFrames(m);
  ExpectKeptOrReported(original, ThroughText(m), "text");
  return ExpectKeptOrReported(original, ThroughPT3(m), "PT3");
}

class RealConversions : public testing::TestWithParam<const char*> {};

TEST_P(RealConversions, KeepTheSoundOrReportAChange) {
  const std::string folder = std::string("modules/") + GetParam();
  AYT_NEED_TESTDATA(TestDataPath(folder));
  for (const auto& file : TestDataFiles(folder)) {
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

INSTANTIATE_TEST_SUITE_P(Folders, RealConversions,
                         testing::Values("asc", "asc0", "fls", "ftc", "fxm", "gtr", "psc", "psm", "pt1",
                                         "pt2", "pt3", "sqt", "st1", "st3", "stc", "stf", "stp"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
