// Dispatch table of the module readers, indexed by module type.
#include "frontend/convert.h"

#include <array>

#include "core/pt3_reader.h"
#include "importers/ftc_reader.h"
#include "importers/psm_reader.h"
#include "importers/fls_reader.h"
#include "importers/st1_reader.h"
#include "importers/st3_reader.h"
#include "importers/stc_reader.h"

namespace {

bool ConvertPT3(const TConvertInput& in, TModule& module, ModulePtr& second) {
  return LoadPT3(in.Image, in.Length, module, second);
}

bool ConvertFTC(const TConvertInput& in, TModule& module, ModulePtr&) { return LoadFTC(in.Image, module); }

bool ConvertPSM(const TConvertInput& in, TModule& module, ModulePtr&) { return LoadPSM(in.Image, module); }

bool ConvertST1(const TConvertInput& in, TModule& module, ModulePtr&) {
  return LoadST1(in.Image, in.Length, in.Title, in.Author, module);
}

bool ConvertSTC(const TConvertInput& in, TModule& module, ModulePtr&) {
  return LoadSTC(in.Image, in.Length, module);
}

bool ConvertST3(const TConvertInput& in, TModule& module, ModulePtr&) {
  return LoadST3(in.Image, in.Length, module);
}

bool ConvertFLS(const TConvertInput& in, TModule& module, ModulePtr&) { return LoadFLS(in.Image, module); }

// One entry per type 0..17; null: no reader for that type.
constexpr std::array<TModuleConverter, kLastModuleType + 1> kConverters = [] {
  std::array<TModuleConverter, kLastModuleType + 1> table{};
  table[ST1File] = ConvertST1;
  table[STCFile] = ConvertSTC;
  table[ST3File] = ConvertST3;
  table[FLSFile] = ConvertFLS;
  table[PT3File] = ConvertPT3;
  table[FTCFile] = ConvertFTC;
  table[PSMFile] = ConvertPSM;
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
