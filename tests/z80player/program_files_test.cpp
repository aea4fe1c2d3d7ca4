// chipvoice and the files around it: an output that names an input is
// refused, a full disk leaves the old output as it was, an endless frame file
// is played as it is read (so only the failing output ends it) and an
// endless ".ay" file is refused at its size limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ay_pack.h"
#include "support/program_cases.h"

namespace {

const std::string kOld = "old contents";
const std::string kRefused = "is the input file";
const std::string kCannotWrite = "cannot write file";

// 100 frames of tone A.
std::string Frames() {
  std::string bytes(14 * 100, '\0');
  for (size_t i = 0; i < 100; ++i) {
    bytes[14 * i + 0] = 100;
    bytes[14 * i + 7] = 0x3E;
    bytes[14 * i + 8] = 15;
    bytes[14 * i + 13] = static_cast<char>(255);
  }
  return bytes;
}

std::string Song() {
  const std::vector<uint8_t> bytes = SpectrumFixtureSong();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(ProgramFiles, ChipvoiceRefusesAnOutputNamingAnInput) {
  const std::string frames = Frames();
  const std::string song = Song();
  const TProgramCase cases[] = {
      {"chipvoice", "frames AY 48000 1773400 f.regs ./f.regs", {{"f.regs", frames}}, {}, "", 217, kRefused,
       {{"f.regs", frames}}},
      {"chipvoice", "frames AY 48000 1773400 o.raw a.regs b.regs", {{"a.regs", frames}, {"b.regs", frames}},
       {{"o.raw", "b.regs"}}, "", 217, kRefused, {{"a.regs", frames}, {"b.regs", frames}, {"o.raw", frames}}},
      {"chipvoice", "ay AY 48000 x.ay 0 50 x.ay", {{"x.ay", song}}, {}, "", 217, kRefused, {{"x.ay", song}}},
      {"chipvoice", "ay YM 48000 x.ay 0 50 sub/x.ay", {{"x.ay", song}}, {{"sub", "."}}, "", 217, kRefused,
       {{"x.ay", song}, {"sub", kFolder}}},
  };
  for (const TProgramCase& c : cases) ExpectProgramCase(c);
}

TEST(ProgramFiles, ChipvoiceOnAFullDiskKeepsTheOldOutput) {
  const TFolderFiles frames = {{"f.regs", Frames()}, {"o.raw", kOld}};
  const TFolderFiles song = {{"x.ay", Song()}, {"o.raw", kOld}};
  const TProgramCase cases[] = {
      {"chipvoice", "frames AY 48000 1773400 o.raw f.regs", frames, {}, FileSizeLimit(65536), 217, kCannotWrite,
       frames},
      {"chipvoice", "ay AY 48000 x.ay 0 50 o.raw", song, {}, FileSizeLimit(65536), 217, kCannotWrite, song},
      {"chipvoice", "frames AY 48000 1773400 o.raw f.regs", frames, {}, "", 0, "",
       {{"f.regs", Frames()}, {"o.raw", "*"}}},
  };
  for (const TProgramCase& c : cases) ExpectProgramCase(c);
}

TEST(ProgramFiles, ChipvoiceEndlessInputs) {
  const TProgramCase cases[] = {
      {"chipvoice", "frames AY 48000 1773400 /dev/full /dev/zero", {}, {}, "", 217,
       "cannot write file: \"/dev/full\"", {}},
      {"chipvoice", "ay AY 48000 /dev/zero 0 50 o.raw", {}, {}, "", 217, "longer than 1048576 bytes", {}},
  };
  for (const TProgramCase& c : cases) ExpectProgramCase(c);
}
