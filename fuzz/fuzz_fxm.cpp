// Fuzz target: any bytes as an FXM song, plain or in an ".ay" container. The
// first byte picks the form: even, the rest is an ".fxm" file; odd, the next
// five bytes give the "AMAD" song data fields (load address high byte first,
// container byte, rows per step, steps below 256) and the rest is the music,
// which is packed into a container. Play lengths thus stay below 65,536
// ticks: longer ones only repeat the statistics pass up to its code budget,
// at a cost that would slow the search. The file is read as the programs
// read it, converted through the front end's table, checked and played.
#include <memory>
#include <string>
#include <vector>

#include "core/filereader.h"
#include "module_checks.h"
#include "runtime/run_error.h"
#include "devkit/fxm_image.h"

namespace {

constexpr size_t kFieldBytes = 5;

std::vector<uint8_t> AmadFile(const uint8_t* data, size_t size) {
  if (size < kFieldBytes) return {};
  const auto load = static_cast<uint16_t>((data[0] << 8) | data[1]);
  const std::vector<uint8_t> music(data + kFieldBytes, data + size);
  return fxmcontainer::Amad(music, load, data[2], data[3], data[4], "fuzz", "song");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool container = (data[0] & 1) != 0;
  TMemorySource file(container ? AmadFile(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size));
  auto image = std::make_unique<TSpeccyModule>();
  TModuleFileInfo info;
  Available_Types type = Unknown;
  try {
    type = ReadModuleSource(*image, file, container ? "f.ay" : "f.fxm", info);
  } catch (const TRunError&) {
    return 0;   // a short file: reported, not a fault
  }
  if (type == Unknown) return 0;
  Require(type == FXMFile);
  ModulePtr m = NewModule();
  ModulePtr m2;
  ConvertByType(type, TConvertInput(*image, info), *m, m2);
  Require(m2 == nullptr);
  CheckAndPlay(*m);
  return 0;
}
