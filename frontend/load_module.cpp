// Module loading front end.
#include "frontend/load_module.h"

#include <cstdio>
#include <memory>

#include "core/bytesource.h"
#include "core/filereader.h"
#include "core/image.h"
#include "core/relocate.h"
#include "frontend/convert.h"

namespace {

// Module 2 of a two-module file lies right behind the bytes of module 1.
// A short read or a failed relocation leaves the song with one chip.
bool LoadSecondModule(const std::string& fileName, const TModuleFileInfo& info,
                      TSpeccyModule& image, TLoadedModules& out) {
  // The image is zeroed so that no byte of module 1 is left behind the bytes of module 2.
  image.Bytes.fill(0);
  const auto size2 = static_cast<size_t>(info.Size2);
  {
    TFileSource file(fileName);
    // Module 2's bytes are read from file offset info.Size into the image from offset 0. The
    // braces close the file before relocation starts.
    if (ReadIntoImage(file, static_cast<uint64_t>(info.Size), image, 0, size2) != size2) return true;
  }
  RelocateModuleImage(image, out.Type2, info.Size2);
  // If the type is Unknown after relocation, the song keeps one chip and the load still counts as
  // a success.
  if (out.Type2 == Unknown) return true;
  out.M2 = NewModule();
  ModulePtr unused;
  // Any second module that this reader makes is discarded.
  return ConvertByType(out.Type2, TConvertInput(image, info.Size2), *out.M2, unused);
}

}  // namespace

TLoadStatus LoadModuleFile(const std::string& fileName, TLoadedModules& out) {
  // Both modules are reset on every call, so a failed load never leaves module 2 from an earlier
  // file.
  out.M1 = NewModule();
  out.M2.reset();
  auto image = std::make_unique<TSpeccyModule>();
  TModuleFileInfo info;
  out.Type1 = ReadModuleFile(*image, fileName, info);
  out.Type2 = info.Type2;
  if (out.Type1 == Unknown) return TLoadStatus::Unknown;
  if (!ConvertByType(out.Type1, TConvertInput(*image, info), *out.M1, out.M2)) return TLoadStatus::NoConvert;
  // Module 2 is read from the file only when the first reader made none, the footer names a known
  // type and its size is not zero.
  if (!out.M2 && out.Type2 != Unknown && info.Size2 != 0) {
    if (!LoadSecondModule(fileName, info, *image, out)) return TLoadStatus::NoConvert;
  }
  return TLoadStatus::Loaded;
}

int ReportLoadFailure(TLoadStatus status, std::FILE* report) {
  const bool unknown = status == TLoadStatus::Unknown;
  std::fprintf(report, "%s\n", unknown ? "UNKNOWN" : "NOCONVERT");
  // Unknown maps to exit code 2 and every other status to 3; this is only called for failures,
  // never for Loaded.
  return unknown ? kExitUnknown : kExitNoConvert;
}
