// Dispatch table of the module readers, indexed by module type.
#include "frontend/convert.h"

#include <array>

#include "core/pt3_reader.h"
#include "importers/ftc_reader.h"
#include "importers/psm_reader.h"
#include "importers/stf_reader.h"
#include "importers/stp_reader.h"

namespace {

bool ConvertPT3(const TConvertInput& in, TModule& module, ModulePtr& second) {
  return LoadPT3(in.Image, in.Length, module, second);
}

bool ConvertFTC(const TConvertInput& in, TModule& module, ModulePtr&) { return LoadFTC(in.Image, module); }

bool ConvertPSM(const TConvertInput& in, TModule& module, ModulePtr&) { return LoadPSM(in.Image, module); }

bool ConvertSTF(const TConvertInput& in, TModule& module, ModulePtr&) {
  return LoadSTF(in.Image, in.Length, module);
}

bool ConvertSTP(const TConvertInput& in, TModule& module, ModulePtr&) { return LoadSTP(in.Image, module); }

// One entry per type 0..17; null: no reader for that type.
constexpr std::array<TModuleConverter, kLastModuleType + 1> kConverters = [] {
  std::array<TModuleConverter, kLastModuleType + 1> table{};
  table[PT3File] = ConvertPT3;
  table[FTCFile] = ConvertFTC;
  table[PSMFile] = ConvertPSM;
  table[STFFile] = ConvertSTF;
  table[STPFile] = ConvertSTP;
  return table;
}();

}  // namespace

TModuleConverter ConverterFor(Available_Types type) {
  return type <= kLastModuleType ? kConverters[type] : nullptr;
}

bool ConvertByType(Available_Types type, const TConvertInput& input, TModule& module,
                   ModulePtr& second) {
  const TModuleConverter convert = ConverterFor(type);
  return convert != nullptr && convert(input, module, second);
}
