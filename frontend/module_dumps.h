// The files moddump and modconvert's text mode write for a song: for each of
// its one or two modules the JSON dump (base + suffix + ".json") and the
// register-frame file (base + suffix + ".regs"), suffix "" for module 1 and
// "-2" for module 2. They are made in memory and written as one set.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"
#include "runtime/replace_file.h"

std::vector<TOutputBytes> ModuleDumps(TModule& m1, TModule* m2, const std::string& base);

// Every name those files may take, for a song of one or two modules.
std::vector<std::string> ModuleDumpNames(const std::string& base);

// Writes the dumps of the song read from `input` as one set (an output that
// names the input is refused before anything is written).
void WriteModuleDumps(TModule& m1, TModule* m2, const std::string& base, const std::string& input);
