// moddump: reads a module file of any supported type and writes, for each
// of its one or two modules, the JSON dump and the register-frame file.
//   moddump <module file> <output base>
// Prints "OK <type 1> <type 2>" (exit 0), or "UNKNOWN" (2) / "NOCONVERT" (3)
// before any file is written. A missing argument reads as empty text.
#include <cstdio>
#include <string>

#include "frontend/json_dump.h"
#include "frontend/load_module.h"
#include "frontend/output_names.h"
#include "frontend/register_dump.h"
#include "runtime/run_main.h"

namespace {

std::string Argument(int argc, char** argv, int i) { return i < argc ? argv[i] : ""; }

void DumpModule(TModule& module, const std::string& base, const std::string& suffix) {
  WriteModuleJson(module, OutputName(base, suffix + ".json"));
  WriteRegisterDump(module, OutputName(base, suffix + ".regs"));
}

}  // namespace

int main(int argc, char** argv) {
  return RunMain([&] {
    const std::string base = Argument(argc, argv, 2);
    TLoadedModules modules;
    const TLoadStatus status = LoadModuleFile(Argument(argc, argv, 1), modules);
    if (status != TLoadStatus::Loaded) return ReportLoadFailure(status);
    DumpModule(*modules.M1, base, "");
    if (modules.M2) DumpModule(*modules.M2, base, "-2");
    std::printf("OK %d %d\n", int{modules.Type1}, int{modules.Type2});
    return 0;
  });
}
