// The resampler's tick source for one or two chips stepped from event to
// event (chip_events.h): it answers each value with the number of ticks it
// lasts, up to the next audible event of any chip. The registers must not
// change while a source runs; Finish hands the generators back to the chips
// in the state ChipTick would have left them in.
//
// Each chip's output may carry a constant added to both sides (the beeper
// of chipvoice, which is part of every chip's contribution); the mono value
// carries it once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "chip/ay_chip.h"
#include "chip/chip_events.h"
#include "chip/levels.h"

namespace ay {

constexpr size_t kMaxEventChips = 2;

struct TEventSource {
  TChipEvents Events[kMaxEventChips];
  size_t Count = 0;
  int32_t Offset = 0;   // added to each chip's output
  uint64_t Done = 0;    // ticks answered so far
  int32_t Left = 0, Right = 0;

  TEventSource(TSoundChip* const* chips, size_t count, const TLevels& levels, int32_t offset = 0)
      : Count(count < kMaxEventChips ? count : kMaxEventChips), Offset(offset) {
    for (size_t i = 0; i < Count; ++i) StartChipEvents(Events[i], *chips[i], levels);
    Sum();
  }

  // The value of the next tick and how many ticks it lasts.
  uint64_t PeekStereo(int32_t& left, int32_t& right) {
    const uint64_t lasts = Lasts();
    left = Left;
    right = Right;
    return lasts;
  }
  uint64_t PeekMono(int32_t& sum) {
    const uint64_t lasts = Lasts();
    sum = Left - (Count > 1 ? Offset : 0);
    return lasts;
  }
  void Take(uint32_t ticks) { Done += ticks; }

  // The same as a tick source.
  uint32_t TickStereo(int32_t& left, int32_t& right, uint32_t most) {
    int32_t l = 0, r = 0;
    const uint32_t ticks = TakeAtMost(PeekStereo(l, r), most);
    left += l;
    right += r;
    return ticks;
  }
  uint32_t TickMono(int32_t& sum, uint32_t most) {
    int32_t s = 0;
    const uint32_t ticks = TakeAtMost(PeekMono(s), most);
    sum += s;
    return ticks;
  }

  void Finish() {
    for (size_t i = 0; i < Count; ++i) FinishChipEvents(Events[i], Done);
    Done = 0;
  }

 private:
  void Sum() {
    Left = Right = 0;
    for (size_t i = 0; i < Count; ++i) {
      Left += Events[i].Left + Offset;
      Right += Events[i].Right + Offset;
    }
  }

  // Steps the events of the next tick (once) and answers how many ticks,
  // from it on, the output stays.
  uint64_t Lasts() {
    const uint64_t tick = Done + 1;
    uint64_t next = kNoEvent;
    bool moved = false;
    for (size_t i = 0; i < Count; ++i) {
      TChipEvents& e = Events[i];
      if (e.NextEvent == tick) {
        ApplyChipEvents(e, tick);
        moved = true;
      }
      next = e.NextEvent < next ? e.NextEvent : next;
    }
    if (moved) Sum();
    return next - tick;
  }

  uint32_t TakeAtMost(uint64_t lasts, uint32_t most) {
    const uint32_t ticks = lasts < most ? static_cast<uint32_t>(lasts) : most;
    Take(ticks);
    return ticks;
  }
};

}  // namespace ay
