// The chipvoice command line:
//   chipvoice frames <chip> <rate> <clock> <output> <file1> [<file2>]
//   chipvoice <word> <chip> <rate> <file.ay> <song> <frames> <output>
// The chip is the AY when its text is exactly "AY", else the YM. Every
// argument, input file and setting is checked before the output file is
// created, an output that names an input file is refused, and the output
// replaces its file whole only once it is complete (register-frame files
// are read as they play); a failure is a TRunError (exit 217 through RunMain). The state
// of a run (the sound side, the ports, the processor) is its own.
#pragma once
#include <string>
#include <vector>

namespace chipvoice {

// args[0] is the first argument after the program name. Returns the exit
// code (0) or throws.
int RunChipVoice(const std::vector<std::string>& args);

}  // namespace chipvoice
