// chipvoice: renders register-frame files or ".ay" Z80 music to raw PCM
// (signed 16-bit little-endian stereo). Prints nothing; a failure is one
// line on standard error and exit code 217.
#include <string>
#include <vector>

#include "z80player/voice_error.h"
#include "z80player/voice_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return chipvoice::RunGuarded("chipvoice", [&] { return chipvoice::RunChipVoice(args); });
}
