// Crafted files whose channel streams never end a row: each program that
// loads modules refuses them with "NOCONVERT" (exit code 3) and writes
// nothing, instead of reading the stream forever.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/gtr_image.h"
#include "support/pt1_image.h"
#include "support/run_program.h"
#include "support/temp_file.h"

namespace {

TBytes WholeImage(const TSpeccyModule& image) { return TBytes(image.Bytes.begin(), image.Bytes.end()); }

struct THangFile {
  const char* name;
  TBytes bytes;
};

std::vector<THangFile> HangFiles() {
  return {
      {"volumes.pt2", TBytes(kImageSize, 0x10)},   // volume codes: channel A never ends its row
      {"samples.pt1", WholeImage(PT1EndlessRowImage())},
      {"ignored.gtr", WholeImage(GTREndlessCellImage())},
  };
}

struct TProgramCall {
  const char* program;
  const char* trailing;   // arguments after the module and the output
};

const TProgramCall kPrograms[] = {{"moddump", ""}, {"modconvert", ""}, {"chiprender", " 5"}};

TEST(HangFiles, EveryProgramAnswersNoConvertAndWritesNothing) {
  for (const THangFile& file : HangFiles()) {
    for (const TProgramCall& call : kPrograms) {
      SCOPED_TRACE(std::string(file.name) + " " + call.program);
      const TTempFile module(file.name, file.bytes);
      const std::string out = module.Folder() + "/out";
      const TRun run = RunProgram(call.program, module.Folder(),
                                  Quoted(module.Path()) + " " + Quoted(out + (call.trailing[0] ? ".raw" : "")) + call.trailing);
      EXPECT_EQ(run.Out, "NOCONVERT\n");
      EXPECT_EQ(run.Code, 3);
      size_t files = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(module.Folder())) ++files;
      EXPECT_EQ(files, 1u) << "only the module file";
    }
  }
}

}  // namespace
