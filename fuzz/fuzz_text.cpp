// Fuzz target: any bytes read as a text module, whatever the reader made of
// them written out, and that text read again. The written text must read
// without error into the same number of modules and write back byte for
// byte: the writer's output is always readable and stable.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/textreader.h"
#include "core/textwriter.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

std::string WriteBoth(const TModule& m, const ModulePtr& m2) {
  std::ostringstream out;
  WriteTextModule(out, m);
  if (m2) WriteTextModule(out, *m2);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ModulePtr m = NewModule();
  ModulePtr m2;
  ReadTextModule(in, *m, m2);
  const std::string written = WriteBoth(*m, m2);

  std::istringstream again(written);
  ModulePtr r = NewModule();
  ModulePtr r2;
  Require(ReadTextModule(again, *r, r2) == kTextOk);
  Require((m2 != nullptr) == (r2 != nullptr));
  Require(WriteBoth(*r, r2) == written);
  return 0;
}
