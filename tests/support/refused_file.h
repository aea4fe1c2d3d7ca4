// A crafted module file that a reader refuses: the front end answers
// "NOCONVERT" and moddump prints it with exit code 3.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/load_module.h"
#include "support/run_program.h"
#include "support/temp_file.h"

inline void ExpectNoConvert(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  SCOPED_TRACE(fileName);
  TTempFile file(fileName, bytes);
  TLoadedModules loaded;
  EXPECT_EQ(LoadModuleFile(file.Path(), loaded), TLoadStatus::NoConvert);
  std::string args = Quoted(file.Path());
  (args += ' ') += Quoted(file.Folder() + "/out");
  const TRun run = RunProgram("moddump", file.Folder(), args);
  EXPECT_EQ(run.Out, "NOCONVERT\n");
  EXPECT_EQ(run.Code, kExitNoConvert);
}
