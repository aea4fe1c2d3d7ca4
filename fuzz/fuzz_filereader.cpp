// Fuzzes the module file reader on in-memory files: the first byte picks
// the extension (module file, ".fxm", ".ay", or the two relocated formats),
// the rest is the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/filereader.h"
#include "runtime/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"f.pt3", "f.fxm", "f.ay", "f.fls", "f.sqt", "f.stc"};
  const std::string name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
  TMemorySource file(std::vector<uint8_t>(data + 1, data + size));
  auto image = std::make_unique<TSpeccyModule>();
  TModuleFileInfo info;
  try {
    const Available_Types type = ReadModuleSource(*image, file, name, info);
    if (type > kLastModuleType) __builtin_trap();
  } catch (const TRunError&) {
    // A short read of a fixed-size part: reported, not a fault.
  }
  return 0;
}
