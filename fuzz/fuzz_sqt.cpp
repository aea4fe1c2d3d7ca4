// Fuzz target: any bytes rebased as an SQT image (as the file reader does),
// read as SQT, checked against the model's invariants and played.
#include "core/relocate.h"
#include "module_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = std::make_unique<TSpeccyModule>();
  const int32_t length = FillImage(*image, data, size);
  Available_Types type = SQTFile;
  RelocateModuleImage(*image, type, length);
  ModulePtr m = NewModule();
  ModulePtr second;
  ConvertByType(type, TConvertInput(*image, length), *m, second);
  CheckAndPlay(*m);
  return 0;
}
