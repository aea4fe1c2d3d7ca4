// Output file names.
#include "frontend/output_names.h"

#include "runtime/run_error.h"

std::string OutputName(const std::string& base, const std::string& suffix) {
  // An empty base throws; for the suffix ".json" the message reads: no output name given for the
  // ".json" file.
  if (base.empty()) {
    std::string message = "no output name given for the \"";
    (message += suffix) += "\" file";
    throw TRunError(message);
  }
  return base + suffix;
}
