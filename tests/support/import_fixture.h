// Running an importer on an image built in a test, and reading back what it
// made.
#pragma once
#include <cstddef>

#include "core/image.h"
#include "core/model.h"

struct TImported {
  ModulePtr Module;
  bool Converted = false;
};

// `load(image, module)` on a fresh module.
template <typename TLoad>
TImported Import(TLoad load, const TSpeccyModule& image) {
  TImported imported{NewModule()};
  imported.Converted = load(image, *imported.Module);
  return imported;
}

// The cell of `channel` in `row` of pattern `pattern` (which must exist).
inline const TChannelLine& CellAt(const TModule& m, int pattern, int row, int channel) {
  return m.Pattern(pattern)->Rows[static_cast<size_t>(row)].Channel[static_cast<size_t>(channel)];
}
