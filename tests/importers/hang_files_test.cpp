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

// Volume codes and one note at 0x8000: every row after the first reads a
// whole lap of the image, in each channel of patterns 0..11 (positions
// 0..11: noise codes, whose operands the next position bytes are).
TBytes LappingPT2() {
  TBytes file(kImageSize, 0x10);
  for (uint8_t p = 0; p < 12; ++p) file[131u + p] = p;
  file[0x8000] = 0x80;
  return file;
}

std::vector<THangFile> HangFiles() {
  return {
      {"volumes.pt2", TBytes(kImageSize, 0x10)},   // volume codes: channel A never ends its row
      {"laps.pt2", LappingPT2()},
      {"samples.pt1", WholeImage(PT1EndlessRowImage())},
      {"ignored.gtr", WholeImage(GTREndlessCellImage())},
  };
}

struct TProgramCall {
  const char* program;
  const char* output;     // the output argument, after the module
  const char* trailing;   // what follows it
};

const TProgramCall kPrograms[] = {{"moddump", "out", ""}, {"modconvert", "out", ""}, {"chiprender", "out.raw", " 5"}};

TEST(HangFiles, EveryProgramAnswersNoConvertAndWritesNothing) {
  for (const THangFile& file : HangFiles()) {
    for (const TProgramCall& call : kPrograms) {
      SCOPED_TRACE(std::string(file.name) + " " + call.program);
      const TTempFile module(file.name, file.bytes);
      const std::string out = module.Folder() + "/" + call.output;
      const TRun run =
          RunProgram(call.program, module.Folder(), Quoted(module.Path()) + " " + Quoted(out) + call.trailing);
      EXPECT_EQ(run.Out, "NOCONVERT\n");
      EXPECT_EQ(run.Code, 3);
      size_t files = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(module.Folder())) ++files;
      EXPECT_EQ(files, 1u) << "only the module file";
    }
  }
}

}  // namespace
