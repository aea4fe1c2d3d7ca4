// modconvert: converts a module file of any supported type into a PT3 file
// and a text module file, or (with "--text") a text module file into the
// JSON dump and the register-frame file of each module.
//   modconvert <module file> <output base>
//   modconvert --text <text module file> <output base>
// Prints one line: "OK <type 1> <type 2>" or "OK text" (exit 0), "UNKNOWN"
// (2), "NOCONVERT" (3), "TEXTERROR <code>" (4), "TOOBIG" or "TOOBIG2" (5),
// on standard error instead when an output is the standard output.
// Every output is built in memory first and the outputs replace their files
// whole and as one set, so a failure leaves the old files as they were. An
// output that names the input file is refused (exit 217) before anything is
// written. A missing argument reads as empty text; an empty input name or
// output base is a file error (exit 217). Values the PT3 format or the text
// module format cannot hold are written as the nearest they hold, with one
// warning line on standard error for each form that changed some.
#include <cstdio>
#include <sstream>
#include <string>

#include "core/textreader.h"
#include "core/textwriter.h"
#include "frontend/load_module.h"
#include "frontend/module_dumps.h"
#include "frontend/output_names.h"
#include "frontend/pt3_file.h"
#include "runtime/replace_file.h"
#include "runtime/report_stream.h"
#include "runtime/run_main.h"

namespace {

constexpr int kExitTextError = 4;
constexpr const char* kPT3Suffix = ".pt3";
constexpr const char* kTextSuffix = ".ztm";

std::string Argument(int argc, char** argv, int i) { return i < argc ? argv[i] : ""; }

int ConvertText(const std::string& textFile, const std::string& base) {
  std::FILE* const report = ReportStream(ModuleDumpNames(base));
  ModulePtr m1 = NewModule();
  ModulePtr m2;
  const int32_t code = LoadTextModule(textFile, *m1, m2);
  if (code != kTextOk) {
    std::fprintf(report, "TEXTERROR %d\n", code);
    return kExitTextError;
  }
  WriteModuleDumps(*m1, m2.get(), base, textFile);
  std::fprintf(report, "OK text\n");
  return 0;
}

int ConvertModule(const std::string& moduleFile, const std::string& base) {
  std::FILE* const report = ReportStream({base + kPT3Suffix, base + kTextSuffix});
  TLoadedModules modules;
  const TLoadStatus status = LoadModuleFile(moduleFile, modules);
  if (status != TLoadStatus::Loaded) return ReportLoadFailure(status, report);
  std::string pt3;
  int32_t fittedPT3 = 0;
  switch (BuildPT3File(*modules.M1, modules.M2.get(), pt3, fittedPT3)) {
    case TPT3FileStatus::TooBig: std::fprintf(report, "TOOBIG\n"); return kExitTooBig;
    case TPT3FileStatus::TooBig2: std::fprintf(report, "TOOBIG2\n"); return kExitTooBig;
    case TPT3FileStatus::Built: break;
  }
  std::ostringstream text;
  int32_t changed = WriteTextModule(text, *modules.M1);
  if (modules.M2) changed += WriteTextModule(text, *modules.M2);
  WriteFilesReplacing({{OutputName(base, kPT3Suffix), std::move(pt3)}, {OutputName(base, kTextSuffix), text.str()}},
                      {moduleFile});
  if (fittedPT3 > 0) {
    std::fprintf(stderr,
                 "modconvert: %d value(s) changed to fit the PT3 format (envelope shift of a sample tick -16..15, "
                 "title and author at most 32 bytes, position count at most 255, ornament 0 a single step 0)\n",
                 fittedPT3);
  }
  if (changed > 0) {
    std::fprintf(stderr,
                 "modconvert: %d value(s) changed to fit the text module format "
                 "(command delay at most 15, noise/envelope shift -16..15, at least 1 pattern row, sample tick "
                 "and ornament step, title and author of at most 32 bytes, none below 32, no ornament 0)\n",
                 changed);
  }
  std::fprintf(report, "OK %d %d\n", int{modules.Type1}, int{modules.Type2});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunMain([&] {
    if (Argument(argc, argv, 1) == "--text") return ConvertText(Argument(argc, argv, 2), Argument(argc, argv, 3));
    return ConvertModule(Argument(argc, argv, 1), Argument(argc, argv, 2));
  });
}
