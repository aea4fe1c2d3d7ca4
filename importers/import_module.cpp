/*
 * The steps shared by every importer: the slots are emptied first, the header and position list
 * are filled next, and the module is normalised at the end, whatever the reader answered.
 */
#include "importers/import_module.h"

#include <utility>

#include "core/normalise.h"

void ClearModuleSlots(TModule& module) {
  for (int i = 0; i <= kMaxPattern; ++i) module.PatternSlot(i).reset();
  for (int i = 1; i <= kSampleSlots; ++i) module.SampleSlot(i).reset();
  for (int i = 0; i < kOrnamentSlots; ++i) module.OrnamentSlot(i).reset();
}

void SetImportHeader(TModule& module, std::string title, uint8_t delay, int32_t loop) {
  constexpr uint8_t kImportNoteTable = 1;
  module.Title = std::move(title);
  module.Author.clear();
  module.NoteTable = kImportNoteTable;
  module.InitialDelay = delay;
  module.Positions = TPosition{};
  module.Positions.Loop = loop;
}

bool FinishImport(TModule& module, bool converted) {
  NormaliseModule(module);
  return converted;
}

bool AppendPosition(TModule& module, int32_t pattern) {
  TPosition& positions = module.Positions;
  // Length is tested before the write, so the index stays below kMaxPositions. A negative or
  // too-high pattern number is refused without touching the list.
  if (pattern < 0 || pattern > kMaxPattern || positions.Length >= kMaxPositions) return false;
  positions.Value[static_cast<size_t>(positions.Length++)] = pattern;
  return true;
}
