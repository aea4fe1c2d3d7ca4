// Every real module converts to PT3 and to text and plays as before: as the
// module with that writer's fits applied (devkit/pt3_writer_rules.h,
// support/text_writer_fits.h), and a fit that changes the sound must be
// counted by the writer. Frames are compared with no allowance beyond the
// silent mixer bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/moduletypes.h"
#include "support/frame_compare.h"
#include "support/import_checks.h"
#include "support/shifting_module.h"
#include "support/text_writer_fits.h"

namespace {

// `m` read back from what one writer made of it plays as `m` with that
// writer's fits applied (`fit` answers whether they changed the sound), and
// a change of sound is counted. Answers the writer's count; `m` ends with
// the fits applied.
template <typename Writer, typename Fits>
int32_t ExpectKeepsSoundUnderFits(TModule& m, const std::string& what, Writer write, Fits fit) {
  SCOPED_TRACE(what);
  int32_t changed = 0;
  ModulePtr back = write(m, &changed);
  const bool audible = fit(m);
  EXPECT_EQ(SoundDifference(RecordRegisterFrames(m), RecordRegisterFrames(*back)), "")
      << "plays unlike the module with the writer's fits";
  if (audible) {
    EXPECT_GT(changed, 0) << "changed the sound without counting it";
  }
  return changed;
}

void ExpectTextKeepsSound(TModule& m, const std::string& what) {
  ExpectKeepsSoundUnderFits(
      m, what + " (text)", [](const TModule& x, int32_t* changed) { return ThroughText(x, changed); },
      [](TModule& x) { return ApplyTextWriterFits(x) > 0; });
}

int32_t ExpectPT3KeepsSound(TModule& m, const std::string& what) {
  return ExpectKeepsSoundUnderFits(
      m, what + " (PT3)", [](const TModule& x, int32_t* changed) { return ThroughPT3(x, changed); },
      [](TModule& x) { return ApplyWriterRules(x).Audible(); });
}

// A value of one kind the text form cannot hold, in a module whose channel A
// plays a note with an accumulating shift and a tone slide.
struct TextFitCase {
  const char* name;
  int8_t shift;
  bool noise;
  uint8_t delay;
  int32_t rows;
};

ModulePtr TextFitModule(const TextFitCase& c) {
  ModulePtr m = ShiftingModule(c.shift, c.noise, c.rows);
  m->Pattern(0)->Rows[0].Channel[0].Command = {kCmdSlideDown, c.delay, 3};
  return m;
}

// Each fit changes the sound: the text plays as the module with the fits
// applied, and the writer counts the change.
TEST(TextFits, ModelledAndCounted) {
  for (const TextFitCase& c : {TextFitCase{"envelope shift", 40, false, 1, 8},
                               TextFitCase{"noise shift", -100, true, 1, 8},
                               TextFitCase{"slide delay", 0, false, 20, 64},
                               TextFitCase{"pattern of no rows", 0, false, 1, 0}}) {
    ModulePtr m = TextFitModule(c);
    const std::vector<TRegisterFrame> before = RecordRegisterFrames(*m);
    EXPECT_NE(SoundDifference(before, RecordRegisterFrames(*ThroughText(*m))), "") << c.name;
    ExpectTextKeepsSound(*m, c.name);
  }
}

// The text form has no ornament 0: one that moves the note is lost, and
// counted; one that never moves it is lost without a sound.
TEST(TextFits, OrnamentZeroThatMovesTheNoteIsCounted) {
  struct Case {
    std::vector<int8_t> steps;
    bool moves;
  };
  for (const Case& c : {Case{{0, 12, -12}, true}, Case{{0, 0, 0}, false}}) {
    ModulePtr m = OrnamentZeroModule(c.steps);
    int32_t changed = -1;
    const std::vector<TRegisterFrame> before = RecordRegisterFrames(*m);
    const std::vector<TRegisterFrame> after = RecordRegisterFrames(*ThroughText(*m, &changed));
    EXPECT_EQ(changed, c.moves ? 1 : 0);
    EXPECT_EQ(SoundDifference(before, after) != "", c.moves);
    ExpectTextKeepsSound(*m, "ornament 0");
  }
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
      // Each writer's fits are applied to a copy of its own.
      TLoadedModules loaded;
      TLoadedModules forText;
      ASSERT_EQ(LoadModuleFile(file.string(), loaded), TLoadStatus::Loaded) << file;
      ASSERT_EQ(LoadModuleFile(file.string(), forText), TLoadStatus::Loaded) << file;
      const std::string name = file.filename().string();
      ExpectTextKeepsSound(*forText.M1, name);
      int32_t changed = ExpectPT3KeepsSound(*loaded.M1, name);
      if (loaded.M2) {
        ExpectTextKeepsSound(*forText.M2, name + " (chip 2)");
        changed += ExpectPT3KeepsSound(*loaded.M2, name + " (chip 2)");
      }
      // A module read from a PT3 file holds nothing that the PT3 image cannot.
      if (loaded.Type1 == PT3File) {
        EXPECT_EQ(changed, 0) << file;
      }
    }
  }
}

}  // namespace
