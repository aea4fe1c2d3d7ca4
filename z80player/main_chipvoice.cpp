// chipvoice: renders register-frame files or ".ay" Z80 music to raw PCM
// (signed 16-bit little-endian stereo). Prints nothing; a failure is one
// line on standard error and exit code 217.
#include <string>
#include <vector>

#include "runtime/run_main.h"
#include "z80player/voice_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunMain([&args] { return chipvoice::RunChipVoice(args); });
}
