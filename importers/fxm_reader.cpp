// FXM reader: the four stages in order, and the import dialog between the
// statistics and the instruments. The dialog never confirms, so the values
// computed here are the ones used.
#include "importers/fxm_reader.h"

#include <string>

#include "core/fxmimport.h"
#include "importers/fxm_instruments.h"
#include "importers/fxm_patterns.h"
#include "importers/fxm_statistics.h"
#include "importers/fxm_trace.h"
#include "importers/import_module.h"

namespace {

constexpr uint8_t kFXMNoteTable = 1;

// Copies the build parameters into the dialog's edits. When no length was found, the play length
// and loop edits are cleared rather than showing the fallback length.
void ShowParameters(const fxm::TBuildParameters& p, bool lengthFound) {
  TFXMParams& params = FXMParams;
  if (lengthFound) {
    params.PlayLengthEdit.Text = std::to_string(p.PlayLength);
    params.LoopEdit.Text = std::to_string(p.LoopTick);
  } else {
    ClearStubEdit(params.PlayLengthEdit);
    ClearStubEdit(params.LoopEdit);
  }
  params.DelayEdit.Text = std::to_string(p.Delay);
  params.PatternLengthEdit.Text = std::to_string(p.PatternLength);
  params.NoteShiftEdit.Text = std::to_string(p.NoteShift);
  params.ContainerByteEdit.Text = std::to_string(p.ContainerByte);
  ShowFXMParams(params);
}

}  // namespace

bool LoadFXM(const TSpeccyModule& image, uint16_t loadAddress, int32_t playLength, uint8_t containerByte,
             const std::string& title, const std::string& author, TModule& module) {
  ClearModuleSlots(module);
  fxm::TBuildParameters params;
  params.ContainerByte = containerByte;
  params.PlayLength = playLength;
  bool lengthFound = true;
  // A play length of 0 asks for a trace. A negative traced length means no pass end was found:
  // -15000 becomes 15000, lengthFound turns false, and the length is still used.
  if (playLength == 0) {
    const fxm::TSongLength traced = fxm::TraceFXMChannel(image, loadAddress);
    params.PlayLength = traced.PlayLength;
    params.LoopTick = traced.LoopTick;
    if (params.PlayLength < 0) {
      params.PlayLength = -params.PlayLength;
      lengthFound = false;
    }
  }
  // Statistics run play-length notes per channel. Since each note lasts at least one tick, this
  // covers every note the pattern build over play-length ticks can meet.
  fxm::TSongStatistics stats = fxm::CollectFXMStatistics(image, loadAddress, params.PlayLength);
  params.Delay = stats.Delay;
  params.NoteShift = stats.NoteShift;
  ShowParameters(params, lengthFound);

  // The instrument stage gives the combinations their sample and ornament numbers, which
  // BuildFXMPatterns writes into cells, so it must come first.
  fxm::MakeFXMInstruments(image, stats.Combinations, module);
  module.InitialDelay = static_cast<uint8_t>(params.Delay);
  module.NoteTable = kFXMNoteTable;
  module.Title = title;
  module.Author = author;
  fxm::BuildFXMPatterns(image, loadAddress, stats.Combinations, params, module);
  // Success needs at least one position; FinishImport runs either way.
  return FinishImport(module, module.Positions.Length > 0);
}
