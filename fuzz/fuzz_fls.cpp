// Fuzz target: any bytes read as an FLS file. The image is rebased as the
// file reader does; one whose base is not found is imported as it stands,
// so that the importer meets any bytes too. The module is checked against
// the model's invariants and played for 2,000 frames.
#include "core/relocate.h"
#include "module_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = std::make_unique<TSpeccyModule>();
  const int32_t length = FillImage(*image, data, size);
  Available_Types type = FLSFile;
  RelocateModuleImage(*image, type, length);
  ModulePtr m = NewModule();
  ModulePtr unused;
  ConvertByType(FLSFile, TConvertInput(*image, length), *m, unused);
  CheckAndPlay(*m);
  return 0;
}
