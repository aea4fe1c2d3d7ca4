// Loading any module file into one or two modules: the file reader tells
// the type and fills the image, the dispatch converts module 1, and a
// second module that a two-module footer names is read from the file again
// and converted into module 2 (unless the first reader already made one).
#pragma once
#include <cstdio>
#include <string>

#include "core/model.h"
#include "core/moduletypes.h"

struct TLoadedModules {
  ModulePtr M1;
  ModulePtr M2;                  // null for one chip
  Available_Types Type1 = Unknown;
  Available_Types Type2 = Unknown;
};

enum class TLoadStatus {
  Loaded,
  Unknown,     // "UNKNOWN", exit code 2: the file's type was not recognised
  NoConvert,   // "NOCONVERT", exit code 3: no reader for the type, or it gave up
};

constexpr int kExitUnknown = 2;
constexpr int kExitNoConvert = 3;

// Fills `out`; a file that cannot be opened or read throws TRunError.
TLoadStatus LoadModuleFile(const std::string& fileName, TLoadedModules& out);

// Prints the failure's line on `report` and answers its exit code.
int ReportLoadFailure(TLoadStatus status, std::FILE* report);
