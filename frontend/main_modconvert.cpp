// modconvert: converts a module file of any supported type into a PT3 file
// and a text module file, or (with "--text") a text module file into the
// JSON dump and the register-frame file of each module.
//   modconvert <module file> <output base>
//   modconvert --text <text module file> <output base>
// Prints one line: "OK <type 1> <type 2>" or "OK text" (exit 0), "UNKNOWN"
// (2), "NOCONVERT" (3), "TEXTERROR <code>" (4), "TOOBIG" or "TOOBIG2" (5).
// Both PT3 images are built before any file is written, and each output
// replaces its file whole, so a failure never leaves a half-written file
// or a damaged input. A missing argument reads as empty text; an empty
// output base is a file error (exit 217).
#include <cstdio>
#include <sstream>
#include <string>

#include "core/textreader.h"
#include "core/textwriter.h"
#include "frontend/json_dump.h"
#include "frontend/load_module.h"
#include "frontend/output_names.h"
#include "frontend/pt3_file.h"
#include "frontend/register_dump.h"
#include "runtime/replace_file.h"
#include "runtime/run_main.h"

namespace {

constexpr int kExitTextError = 4;

std::string Argument(int argc, char** argv, int i) { return i < argc ? argv[i] : ""; }

void DumpModule(TModule& module, const std::string& base, const std::string& suffix) {
  WriteModuleJson(module, OutputName(base, suffix + ".json"));
  WriteRegisterDump(module, OutputName(base, suffix + ".regs"));
}

int ConvertText(const std::string& textFile, const std::string& base) {
  ModulePtr m1 = NewModule();
  ModulePtr m2;
  const int32_t code = LoadTextModule(textFile, *m1, m2);
  if (code != kTextOk) {
    std::printf("TEXTERROR %d\n", code);
    return kExitTextError;
  }
  DumpModule(*m1, base, "");
  if (m2) DumpModule(*m2, base, "-2");
  std::printf("OK text\n");
  return 0;
}

int ConvertModule(const std::string& moduleFile, const std::string& base) {
  TLoadedModules modules;
  const TLoadStatus status = LoadModuleFile(moduleFile, modules);
  if (status != TLoadStatus::Loaded) return ReportLoadFailure(status);
  std::string pt3;
  switch (BuildPT3File(*modules.M1, modules.M2.get(), pt3)) {
    case TPT3FileStatus::TooBig: std::printf("TOOBIG\n"); return kExitTooBig;
    case TPT3FileStatus::TooBig2: std::printf("TOOBIG2\n"); return kExitTooBig;
    case TPT3FileStatus::Built: break;
  }
  std::ostringstream text;
  WriteTextModule(text, *modules.M1);
  if (modules.M2) WriteTextModule(text, *modules.M2);
  WriteFileReplacing(OutputName(base, ".pt3"), pt3);
  WriteFileReplacing(OutputName(base, ".ztm"), text.str());
  std::printf("OK %d %d\n", int{modules.Type1}, int{modules.Type2});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunMain([&] {
    if (Argument(argc, argv, 1) == "--text") return ConvertText(Argument(argc, argv, 2), Argument(argc, argv, 3));
    return ConvertModule(Argument(argc, argv, 1), Argument(argc, argv, 2));
  });
}
