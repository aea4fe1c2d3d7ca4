// Output file names.
#include "frontend/output_names.h"

#include "core/runtime_error.h"

std::string OutputName(const std::string& base, const std::string& suffix) {
  if (base.empty()) throw TRunError("no output name given for \"" + suffix + "\" file");
  return base + suffix;
}
