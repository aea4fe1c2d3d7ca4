// The frame every importer runs in. It starts by emptying the pattern,
// sample and ornament slots it will fill (nothing of NewModule's test
// pattern or settings), and it ends by passing the module through the
// normaliser whatever the file held, so that the player, the writers and
// the JSON dump get a module inside the model's ranges: loops below their
// lengths, positions naming patterns that exist.
#pragma once
#include <cstdint>
#include <string>

#include "core/model.h"

// Pattern slots 0..84, sample slots 1..31 and ornament slots 0..15 emptied.
void ClearModuleSlots(TModule& module);

// The header that most formats fill alike: the title, no author, note table
// 1, the file's delay, and an empty position list with the file's loop
// position (taken as it stands: FinishImport brings it below the count).
void SetImportHeader(TModule& module, std::string title, uint8_t delay, int32_t loop);

// Normalises the module and answers `converted` (the reader's answer).
bool FinishImport(TModule& module, bool converted);

// A position list entry: appends `pattern` unless the list is full or the
// pattern has no slot (kNoCombination); false when it was not appended, and
// the list then ends.
bool AppendPosition(TModule& module, int32_t pattern);
