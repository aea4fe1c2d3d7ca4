// What every importer's module must do, on real files and on fixtures:
// it plays (not every frame is silent), and both writers keep it: read ->
// PT3 -> read and read -> text -> read give the same register frames as the
// module read first (for PT3, with the writer's documented rules applied to
// the original: see pt3_writer_rules.h). Real files are also loaded the way
// the programs load them and run through moddump.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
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
#include "devkit/pt3_writer_rules.h"
#include "devkit/register_frames.h"
#include "support/run_program.h"
#include "support/temp_file.h"
#include "support/testdata.h"

constexpr int kRegAmplitudeA = 8;

// True when some frame gives a channel a level above 0.
inline bool AnyFrameSounds(const std::vector<TRegisterFrame>& frames) {
  for (const TRegisterFrame& f : frames) {
    for (int r = kRegAmplitudeA; r < kRegAmplitudeA + 3; ++r) {
      if ((f[static_cast<size_t>(r)] & 0x1F) != 0) return true;
    }
  }
  return false;
}

// The module read back from what a writer made of `m`; `changed` (when
// given) := how many values the writer counted as changed.
inline ModulePtr ThroughPT3(const TModule& m, int32_t* changed = nullptr) {
  auto image = std::make_unique<TSpeccyModule>();
  int32_t size = 0;
  int32_t fitted = 0;
  EXPECT_TRUE(SavePT3(*image, m, size, fitted));
  if (changed != nullptr) *changed = fitted;
  ModulePtr back = NewModule();
  ModulePtr second;
  EXPECT_TRUE(LoadPT3(*image, size, *back, second));
  EXPECT_EQ(second, nullptr);
  return back;
}

inline ModulePtr ThroughText(const TModule& m, int32_t* changed = nullptr) {
  std::ostringstream out;
  const int32_t fitted = WriteTextModule(out, m);
  if (changed != nullptr) *changed = fitted;
  std::istringstream in(out.str());
  ModulePtr back = NewModule();
  ModulePtr second;
  EXPECT_EQ(ReadTextModule(in, *back, second), 0);
  EXPECT_EQ(second, nullptr);
  return back;
}

// The module plays, and plays alike after each writer. `m` ends with the
// PT3 writer's rules applied.
inline void ExpectPlaysAndRoundTrips(TModule& m, const std::string& what) {
  SCOPED_TRACE(what);
  const std::vector<TRegisterFrame> frames = RecordRegisterFrames(m);
  EXPECT_TRUE(AnyFrameSounds(frames)) << "every frame is silent";
  {
    ModulePtr text = ThroughText(m);
    EXPECT_TRUE(RecordRegisterFrames(*text) == frames) << "text round trip changed the frames";
  }
  ModulePtr pt3 = ThroughPT3(m);
  ApplyWriterRules(m);
  EXPECT_TRUE(RecordRegisterFrames(*pt3) == RecordRegisterFrames(m)) << "PT3 round trip changed the frames";
}

// A real file of the given type: loads as the programs load it, plays and
// round-trips, and moddump answers "OK <type> 0".
inline void ExpectRealFileImports(const std::filesystem::path& file, Available_Types type) {
  const std::string name = file.filename().string();
  SCOPED_TRACE(name);
  TLoadedModules loaded;
  ASSERT_EQ(LoadModuleFile(file.string(), loaded), TLoadStatus::Loaded);
  EXPECT_EQ(loaded.Type1, type);
  EXPECT_EQ(loaded.M2, nullptr);
  ExpectPlaysAndRoundTrips(*loaded.M1, name);
  TTempFile out("out");
  std::string args = Quoted(file.string());
  (args += ' ') += Quoted(out.Path());
  const TRun run = RunProgram("moddump", out.Folder(), args);
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "OK " + std::to_string(static_cast<int>(type)) + " 0\n");
}

// Every file of a test-data folder (e.g. "modules/pt2"); skips the calling
// test when the folder is absent.
#define AYT_EXPECT_REAL_FILES_IMPORT(folder, type)                      \
  do {                                                                  \
    AYT_NEED_TESTDATA(TestDataPath(folder));                            \
    const auto ayt_files_ = TestDataFiles(folder);                      \
    EXPECT_FALSE(ayt_files_.empty()) << (folder);                       \
    for (const auto& ayt_file_ : ayt_files_) ExpectRealFileImports(ayt_file_, (type)); \
  } while (0)
