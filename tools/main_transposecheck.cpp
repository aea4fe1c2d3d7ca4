// transposecheck <input file> <output file>: transposes the row of each
// test line and writes the results, then the envelope-period-to-note table.
// Prints nothing; a missing file or a malformed line ends it with 217.
#include <string>

#include "runtime/run_main.h"
#include "tools/transposecheck.h"

int main(int argc, char** argv) {
  return RunMain([&] {
    RunTransposeCheckFiles(argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "");
    return 0;
  });
}
