// Creation and release of modules, patterns and samples.
#include "core/model.h"

#include <algorithm>

namespace {

constexpr int kTestPatternRows = 3;
constexpr int8_t kTestNote = 36;

// Each of the three rows plays note 36 on channel A with sample 1, envelope 15 (off) and volume
// 15; only row 2 selects ornament 1.
std::unique_ptr<TPattern> MakeTestPattern() {
  auto pattern = std::make_unique<TPattern>();
  pattern->Length = kTestPatternRows;
  for (int row = 0; row < kTestPatternRows; ++row) {
    TChannelLine& cell = pattern->Rows[row].Channel[0];
    cell.Note = kTestNote;
    cell.Sample = 1;
    cell.Envelope = 15;
    cell.Volume = 15;
    cell.Ornament = row == 2 ? 1 : 0;
  }
  return pattern;
}

}  // namespace

ModulePtr NewModule() {
  auto module = std::make_unique<TModule>();
  // Slot -1 is stored in PatternSlots[0].
  module->PatternSlot(kTestPattern) = MakeTestPattern();
  for (auto& channel : module->StartState.Channel) {
    channel[2] = 1;   // sample 1
    channel[4] = 15;  // volume 15
  }
  return module;
}

void FreeModule(ModulePtr& module) { module.reset(); }

std::unique_ptr<TPattern> NewPattern() { return std::make_unique<TPattern>(); }

void NewSample(int index, TModule& module) {
  auto& slot = module.SampleSlot(index);
  // An existing sample is kept as it is; SampleSlot uses at(), so an index outside 0..31 throws
  // std::out_of_range instead of making anything.
  if (!slot) slot = std::make_unique<TSample>();
}

void EnsurePattern(int index, TModule& module) {
  auto& slot = module.PatternSlot(index);
  // Same rule as NewSample: an existing pattern stays, and an index outside -1..84 throws
  // std::out_of_range.
  if (!slot) slot = NewPattern();
}

bool SetModuleNoteTable(uint32_t value, TModule& module) {
  // Only 0..3 are accepted, one per note table; a larger value leaves NoteTable unchanged.
  if (value >= 4) return false;
  module.NoteTable = static_cast<uint8_t>(value);
  return true;
}

// The length is clamped into 0..255 before the scan, so an ornament that was never normalised
// cannot read past Steps; a length of 0 or below answers false.
bool MovesNote(const TOrnament& ornament) {
  const auto steps = ornament.Steps.begin();
  return std::any_of(steps, steps + std::clamp<int32_t>(ornament.Length, 0, kOrnamentSteps),
                     [](int8_t step) { return step != 0; });
}
