// Fuzz target: any bytes rebased as an SQT image (as the file reader does),
// read as SQT, checked against the model's invariants and played.
#include "module_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzRebasedModuleType(SQTFile, data, size);
}
