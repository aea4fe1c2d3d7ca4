// Small modules made in code for the tests and the benchmarks: a position
// list, patterns with the cells a caller sets, samples and ornaments.
// Everything not set keeps the defaults of NewModule and NewPattern.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/model.h"

// A cell with a note (or kReleaseNote / kNoNote), sample and volume.
inline TChannelLine NoteCell(int8_t note, uint8_t sample = 0, int8_t volume = 0) {
  TChannelLine cell;
  cell.Note = note;
  cell.Sample = sample;
  cell.Volume = volume;
  return cell;
}

inline TAdditionalCommand Command(uint8_t number, uint8_t delay, uint8_t parameter) {
  return TAdditionalCommand{number, delay, parameter};
}

// A sample tick with tone on, noise off, at `volume`, shifting the tone.
inline TSampleTick ToneTick(uint8_t volume, int16_t toneShift = 0) {
  TSampleTick tick;
  tick.Volume = volume;
  tick.ToneOn = true;
  tick.ToneShift = toneShift;
  return tick;
}

class TModuleBuilder {
 public:
  TModuleBuilder() : module_(NewModule()) {}

  TModule& Module() { return *module_; }
  ModulePtr Take() { return std::move(module_); }

  // Positions naming `patterns`, continuing at `loop`; each named pattern
  // slot is made (64 empty rows) when absent.
  TModuleBuilder& Positions(std::initializer_list<int32_t> patterns, int32_t loop = 0) {
    TPosition& list = module_->Positions;
    list.Length = 0;
    for (int32_t number : patterns) {
      list.Value[list.Length++] = number;
      if (number >= 0 && number <= kMaxPattern) EnsurePattern(number, *module_);
    }
    list.Loop = loop;
    return *this;
  }

  // Pattern `index` (made when absent) with `length` rows in use.
  TPattern& Pattern(int index, int32_t length = kDefaultPatternRows) {
    EnsurePattern(index, *module_);
    TPattern& pattern = *module_->Pattern(index);
    pattern.Length = length;
    return pattern;
  }

  TChannelLine& Cell(int pattern, int row, int channel) {
    EnsurePattern(pattern, *module_);
    return module_->Pattern(pattern)->Rows[row].Channel[channel];
  }

  TPatternRow& Row(int pattern, int row) {
    EnsurePattern(pattern, *module_);
    return module_->Pattern(pattern)->Rows[row];
  }

  TSample& Sample(int index, const std::vector<TSampleTick>& ticks, uint8_t loop = 0) {
    auto& slot = module_->SampleSlot(index);
    slot = std::make_unique<TSample>();
    slot->Length = static_cast<uint8_t>(ticks.size());
    slot->Loop = loop;
    for (size_t i = 0; i < ticks.size(); ++i) slot->Ticks[i] = ticks[i];
    return *slot;
  }

  TOrnament& Ornament(int index, const std::vector<int8_t>& steps, int32_t loop = 0) {
    auto& slot = module_->OrnamentSlot(index);
    slot = std::make_unique<TOrnament>();
    slot->Length = static_cast<int32_t>(steps.size());
    slot->Loop = loop;
    for (size_t i = 0; i < steps.size(); ++i) slot->Steps[i] = steps[i];
    return *slot;
  }

 private:
  ModulePtr module_;
};
