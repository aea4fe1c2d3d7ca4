/*
 * Builds the JSON dump and the register-frame text of module 1 and, if present, module 2 in
 * memory, under the base name with "" or "-2" before ".json" and ".regs". WriteModuleDumps then
 * writes them all with a single WriteFilesReplacing call, passing the input file name along with
 * the outputs. ModuleDumpNames gives the report stream the full set of four names whether or not
 * module 2 exists.
 */
#include "frontend/module_dumps.h"

#include <sstream>

#include "frontend/json_dump.h"
#include "frontend/output_names.h"
#include "frontend/register_dump.h"

namespace {

// Index 0 is for module 1 and index 1 for module 2; ModuleDumpNames walks both.
constexpr const char* kModuleSuffixes[] = {"", "-2"};  // module 1, module 2
constexpr const char* kJsonSuffix = ".json";
constexpr const char* kRegsSuffix = ".regs";

void AddModuleDumps(TModule& module, const std::string& base, const std::string& suffix,
                    std::vector<TOutputBytes>& outputs) {
  std::string json;
  // Each dump line gets its line feed here.
  for (const std::string& line : ModuleJsonLines(module)) (json += line) += '\n';
  outputs.push_back({OutputName(base, suffix + kJsonSuffix), std::move(json)});
  std::ostringstream frames;
  WriteRegisterFrames(module, frames);
  outputs.push_back({OutputName(base, suffix + kRegsSuffix), frames.str()});
}

}  // namespace

std::vector<TOutputBytes> ModuleDumps(TModule& m1, TModule* m2, const std::string& base) {
  std::vector<TOutputBytes> outputs;
  AddModuleDumps(m1, base, kModuleSuffixes[0], outputs);
  if (m2 != nullptr) AddModuleDumps(*m2, base, kModuleSuffixes[1], outputs);
  return outputs;
}

// Always returns four names, module 1's two first, whether or not there is a second module.
std::vector<std::string> ModuleDumpNames(const std::string& base) {
  std::vector<std::string> names;
  for (const char* module : kModuleSuffixes) {
    names.push_back(base + module + kJsonSuffix);
    names.push_back(base + module + kRegsSuffix);
  }
  return names;
}

void WriteModuleDumps(TModule& m1, TModule* m2, const std::string& base, const std::string& input) {
  WriteFilesReplacing(ModuleDumps(m1, m2, base), {input});
}
