#include "frontend/module_dumps.h"

#include <sstream>

#include "frontend/json_dump.h"
#include "frontend/output_names.h"
#include "frontend/register_dump.h"

namespace {

void AddModuleDumps(TModule& module, const std::string& base, const std::string& suffix,
                    std::vector<TOutputBytes>& outputs) {
  std::string json;
  for (const std::string& line : ModuleJsonLines(module)) (json += line) += '\n';
  outputs.push_back({OutputName(base, suffix + ".json"), std::move(json)});
  std::ostringstream frames;
  WriteRegisterFrames(module, frames);
  outputs.push_back({OutputName(base, suffix + ".regs"), frames.str()});
}

}  // namespace

std::vector<TOutputBytes> ModuleDumps(TModule& m1, TModule* m2, const std::string& base) {
  std::vector<TOutputBytes> outputs;
  AddModuleDumps(m1, base, "", outputs);
  if (m2 != nullptr) AddModuleDumps(*m2, base, "-2", outputs);
  return outputs;
}

void WriteModuleDumps(TModule& m1, TModule* m2, const std::string& base, const std::string& input) {
  WriteFilesReplacing(ModuleDumps(m1, m2, base), {input});
}
