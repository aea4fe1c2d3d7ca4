/*
 * Detects an ornament that plays as none, and renumbers cell ornaments after one number is
 * dropped.
 */
#include "importers/ornament_cleanup.h"

bool IsEmptyOrnament(const TOrnament& ornament) { return ornament.Length == 1 && ornament.Steps[0] == 0; }

void DropOrnamentInCells(TModule& module, int32_t number) {
  for (int p = 0; p <= kMaxPattern; ++p) {
    const PPattern pattern = module.Pattern(p);
    if (pattern == nullptr) continue;
    for (TPatternRow& row : pattern->Rows) {
      for (TChannelLine& cell : row.Channel) {
        // When 3 is dropped, cells naming 3 show 0, 5 becomes 4, and 2 stays.
        if (cell.Ornament == number) {
          cell.Ornament = 0;
        } else if (cell.Ornament > number) {
          --cell.Ornament;
        }
      }
    }
  }
}
