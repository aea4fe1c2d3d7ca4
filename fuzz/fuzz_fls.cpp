// Fuzz target: any bytes read as an FLS file. The image is rebased as the
// file reader does; one whose base is not found is imported as it stands,
// so that the importer meets any bytes too. The module is checked against
// the model's invariants and played for 2,000 frames.
#include "module_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzRebasedModuleType(FLSFile, data, size);
}
