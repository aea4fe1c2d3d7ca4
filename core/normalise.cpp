// Clamps a freshly read module into the model's ranges. Each rule below names
// the invariant it keeps; none of them changes a value that is already in
// range, so a well-formed file reads exactly as it is stored.
#include "core/normalise.h"

#include <algorithm>

#include "core/notetables.h"

namespace {

constexpr uint8_t kFallbackNoteTable = 1;
constexpr int32_t kMaxFeaturesLevel = 2;
constexpr uint8_t kNoiseMask = 0x1F;       // the player masks noise to 5 bits
constexpr int8_t kMaxVolume = 15;
constexpr uint8_t kEnvelopeOff = 15;
constexpr uint8_t kLastCommand = kCmdSpeed;

// A loop must lie below its length so that wrapping lands on a stored entry.
int32_t LoopBelow(int32_t loop, int32_t length) { return std::clamp(loop, 0, length - 1); }

void NormaliseSample(TSample& sample) {
  // Ticks holds 64 entries: a sample plays 1..64 of them.
  sample.Length = std::clamp<uint8_t>(sample.Length, 1, kSampleTicks);
  sample.Loop = static_cast<uint8_t>(LoopBelow(sample.Loop, sample.Length));
  for (TSampleTick& tick : sample.Ticks) {
    // Sample volumes are 4-bit levels.
    tick.Volume = std::min<uint8_t>(tick.Volume, kMaxVolume);
  }
}

void NormaliseOrnament(TOrnament& ornament) {
  // Steps holds 255 entries: an ornament has 1..255 of them.
  ornament.Length = std::clamp(ornament.Length, 1, kOrnamentSteps);
  ornament.Loop = LoopBelow(ornament.Loop, ornament.Length);
}

void NormaliseCell(TChannelLine& cell) {
  // Notes are 0..95, -1 (none) or -2 (release); anything below reads as none.
  if (cell.Note < kReleaseNote) cell.Note = kNoNote;
  if (cell.Note >= kNoteCount) cell.Note = kNoteCount - 1;
  // Samples 0 (keep) and 1..31, ornaments 0..15, volumes 0 (keep) and 1..15.
  cell.Sample = std::min<uint8_t>(cell.Sample, kSampleSlots);
  cell.Ornament = std::min<uint8_t>(cell.Ornament, kOrnamentSlots - 1);
  cell.Volume = std::clamp<int8_t>(cell.Volume, 0, kMaxVolume);
  // Envelope 0 (keep), 1..14 (shape) or 15 (off).
  cell.Envelope = std::min(cell.Envelope, kEnvelopeOff);
  // Numbers above the last command mean no effect, like 0.
  if (cell.Command.Number > kLastCommand) cell.Command = TAdditionalCommand{};
}

void NormalisePattern(TPattern& pattern) {
  // Rows holds 256 entries.
  pattern.Length = std::clamp(pattern.Length, 0, kMaxPatternRows);
  for (TPatternRow& row : pattern.Rows) {
    row.Noise &= kNoiseMask;
    for (TChannelLine& cell : row.Channel) NormaliseCell(cell);
  }
}

void NormalisePositions(TModule& module) {
  TPosition& positions = module.Positions;
  positions.Length = std::clamp(positions.Length, 0, kMaxPositions);
  // Positions name pattern slots 0..84: the list ends at the first that does not.
  for (int32_t i = 0; i < positions.Length; ++i) {
    if (positions.Value[i] < 0 || positions.Value[i] > kMaxPattern) {
      positions.Length = i;
      break;
    }
  }
  // The loop lies below the position count; 0 when there are no positions.
  positions.Loop = positions.Length == 0 ? 0 : LoopBelow(positions.Loop, positions.Length);
  // Every named pattern exists: an empty 64-row pattern where none was made.
  for (int32_t i = 0; i < positions.Length; ++i) EnsurePattern(positions.Value[i], module);
}

}  // namespace

void NormaliseModule(TModule& module) {
  // The player indexes four note tables and knows three features levels.
  if (module.NoteTable >= kNoteTableCount) module.NoteTable = kFallbackNoteTable;
  module.FeaturesLevel = std::clamp(module.FeaturesLevel, 0, kMaxFeaturesLevel);
  NormalisePositions(module);
  for (int i = 1; i <= kSampleSlots; ++i) {
    if (PSample sample = module.Sample(i)) NormaliseSample(*sample);
  }
  for (int i = 0; i < kOrnamentSlots; ++i) {
    if (POrnament ornament = module.Ornament(i)) NormaliseOrnament(*ornament);
  }
  for (int i = kTestPattern; i <= kMaxPattern; ++i) {
    if (PPattern pattern = module.Pattern(i)) NormalisePattern(*pattern);
  }
}
