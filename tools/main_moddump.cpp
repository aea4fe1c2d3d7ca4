// moddump: reads a module file of any supported type and writes, for each
// of its one or two modules, the JSON dump and the register-frame file.
//   moddump <module file> <output base>
// Prints "OK <type 1> <type 2>" (exit 0), or "UNKNOWN" (2) / "NOCONVERT" (3)
// before any file is written; on standard error instead when an output is
// the standard output. A missing argument reads as empty text. The
// outputs replace their files whole and as one set; one that names the
// module file is refused (exit 217).
#include <cstdio>
#include <string>

#include "frontend/load_module.h"
#include "frontend/module_dumps.h"
#include "runtime/report_stream.h"
#include "runtime/run_main.h"

namespace {

std::string Argument(int argc, char** argv, int i) { return i < argc ? argv[i] : ""; }

}  // namespace

int main(int argc, char** argv) {
  return RunMain([&] {
    const std::string input = Argument(argc, argv, 1);
    const std::string base = Argument(argc, argv, 2);
    std::FILE* const report = ReportStream(ModuleDumpNames(base));
    TLoadedModules modules;
    const TLoadStatus status = LoadModuleFile(input, modules);
    if (status != TLoadStatus::Loaded) return ReportLoadFailure(status, report);
    WriteModuleDumps(*modules.M1, modules.M2.get(), base, input);
    std::fprintf(report, "OK %d %d\n", int{modules.Type1}, int{modules.Type2});
    return 0;
  });
}
