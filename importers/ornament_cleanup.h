// The last step of the formats that number ornaments in order of first use
// up to 16 while the model holds 15 (ornaments 1..15): the first ornament,
// in the file's own numbering, that unrolls to a single step of offset 0
// plays as no ornament at all, so it is dropped, the numbers above it close
// the gap, and the cells that named it show ornament 0. When there is no
// such ornament and a 16th number was given, number 16 is dropped instead
// (its cells show 0). Cells are those of every pattern already built.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/model.h"
#include "importers/first_use.h"

// One step, of offset 0.
bool IsEmptyOrnament(const TOrnament& ornament);

// In every pattern of the module, cells with ornament `number` get 0 and
// cells with a higher ornament move down by one.
void DropOrnamentInCells(TModule& module, int32_t number);

// `isEmpty(code)` tells whether the file's ornament `code` unrolls to an
// empty ornament; it is asked only for codes that have a number.
template <int kFileNumbers, typename TIsEmpty>
void CleanUpOrnamentNumbers(TFirstUseNumbers<kFileNumbers>& numbers, TIsEmpty&& isEmpty, TModule& module) {
  for (int32_t code = 0; code < kFileNumbers; ++code) {
    const uint8_t dropped = numbers.Given(code);
    if (dropped == 0 || !isEmpty(code)) continue;
    numbers.Forget(code);
    for (int32_t other = 0; other < kFileNumbers; ++other) {
      const uint8_t number = numbers.Given(other);
      if (number > dropped) numbers.Renumber(other, static_cast<uint8_t>(number - 1));
    }
    DropOrnamentInCells(module, dropped);
    return;
  }
  // No empty ornament: a number past the model's last ornament is dropped.
  for (int32_t code = 0; code < kFileNumbers; ++code) {
    const uint8_t number = numbers.Given(code);
    if (number < kOrnamentSlots) continue;
    numbers.Forget(code);
    DropOrnamentInCells(module, number);
  }
}

// The whole last step: `unroll(code)` gives the file's ornament `code`
// unrolled (asked once for each code with a number); the numbering is
// cleaned up as above, and each ornament that keeps a number goes into
// that slot of the module.
template <int kFileNumbers, typename TUnroll>
void StoreUnrolledOrnaments(TFirstUseNumbers<kFileNumbers>& numbers, TUnroll&& unroll, TModule& module) {
  std::array<TOrnament, kFileNumbers> unrolled{};
  for (int32_t code = 0; code < kFileNumbers; ++code) {
    if (numbers.Given(code) != 0) unrolled[static_cast<size_t>(code)] = unroll(code);
  }
  CleanUpOrnamentNumbers(
      numbers, [&](int32_t code) { return IsEmptyOrnament(unrolled[static_cast<size_t>(code)]); }, module);
  for (int32_t code = 0; code < kFileNumbers; ++code) {
    const uint8_t number = numbers.Given(code);
    if (number != 0) module.OrnamentSlot(number) = std::make_unique<TOrnament>(unrolled[static_cast<size_t>(code)]);
  }
}
