// The frame every importer runs in. It starts by emptying the pattern,
// sample and ornament slots it will fill (nothing of NewModule's test
// pattern or settings), and it ends by passing the module through the
// normaliser whatever the file held, so that the player, the writers and
// the JSON dump get a module inside the model's ranges: loops below their
// lengths, positions naming patterns that exist.
#pragma once
#include "core/model.h"

// Pattern slots 0..84, sample slots 1..31 and ornament slots 0..15 emptied.
void ClearModuleSlots(TModule& module);

// Normalises the module and answers `converted` (the reader's answer).
bool FinishImport(TModule& module, bool converted);

// A position list entry: appends `pattern` unless the list is full or the
// pattern has no slot (kNoCombination); false when it was not appended, and
// the list then ends.
bool AppendPosition(TModule& module, int32_t pattern);
