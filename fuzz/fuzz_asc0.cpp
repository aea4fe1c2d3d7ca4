// Fuzz target: any bytes read as an ASC0 image, normalised, checked against
// the model's invariants, and played for 2,000 frames.
#include "module_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzModuleType(ASC0File, data, size);
}
