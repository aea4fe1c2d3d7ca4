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
#include "support/text_writer_fits.h"

namespace {

// `m` ends with the text writer's fits applied.
void ExpectTextKeepsSound(TModule& m, const std::string& what) {
  SCOPED_TRACE(what);
  int32_t changed = 0;
  ModulePtr text = ThroughText(m, &changed);
  const int32_t fitted = ApplyTextWriterFits(m);
  EXPECT_EQ(SoundDifference(RecordRegisterFrames(m), RecordRegisterFrames(*text)), "")
      << "text plays unlike the module with the writer's fits";
  if (fitted > 0) {
    EXPECT_GT(changed, 0) << "text changed the sound without counting it";
  }
}

// Answers how many values the PT3 writer changed. `m` ends with the PT3
// writer's rules applied.
int32_t ExpectPT3KeepsSound(TModule& m, const std::string& what) {
  SCOPED_TRACE(what);
  int32_t changed = 0;
  ModulePtr pt3 = ThroughPT3(m, &changed);
  const TWriterRules rules = ApplyWriterRules(m);
  EXPECT_EQ(SoundDifference(RecordRegisterFrames(m), RecordRegisterFrames(*pt3)), "")
      << "PT3 plays unlike the module under the writer's rules";
  if (rules.Audible()) {
    EXPECT_GT(changed, 0) << "PT3 changed the sound without counting it";
  }
  return changed;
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
  ModulePtr m = NewModule();
  EnsurePattern(0, *m);
  NewSample(1, *m);
  TSampleTick& tick = m->Sample(1)->Ticks[0];
  tick.Volume = 15;
  tick.EnvelopeOn = true;
  tick.NoiseOn = c.noise;
  tick.NoiseEnvelopeShift = c.shift;
  tick.NoiseEnvelopeAccumulate = true;
  TPattern& p = *m->Pattern(0);
  p.Length = c.rows;
  p.Rows[0].Envelope = 0x100;
  p.Rows[0].Channel[0] = {36, 1, 0, 0, 8, {kCmdSlideDown, c.delay, 3}};
  m->Positions.Length = 1;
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
