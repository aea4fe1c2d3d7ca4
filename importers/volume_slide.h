// Volume slides that a format's own player runs tick by tick, simulated a
// row at a time so that the model gets the volume as an explicit cell
// value: every |period| ticks the volume moves one step, up for a positive
// period and down for a negative one, within 0..15. A slide down that
// reaches 0 writes 0 (which the model reads as "keep") and leaves the
// current volume at its last value above 0.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

constexpr int32_t kMaxSlideVolume = 15;

struct TVolumeSlide {
  int32_t Period = 0;    // ticks per step, signed; 0: no slide
  int32_t Counter = 0;   // ticks since the last step
};

// Starts a slide: the counter begins again.
inline void StartVolumeSlide(TVolumeSlide& slide, int32_t period) {
  slide.Period = period;
  slide.Counter = 0;
}

// Runs `ticks` ticks of the slide from the volume `base`. When the volume
// reached differs from `current`, it goes into `cellVolume` (and becomes
// the current volume unless a slide down reached 0).
inline void SlideVolumeOverRow(TVolumeSlide& slide, int32_t ticks, int32_t base, int32_t& current,
                               int8_t& cellVolume) {
  if (slide.Period == 0) return;
  const int32_t period = std::abs(slide.Period);
  const int32_t total = slide.Counter + ticks;
  const int32_t steps = total / period;
  slide.Counter = total % period;
  const int32_t volume = slide.Period > 0 ? std::min(base + steps, kMaxSlideVolume) : std::max(base - steps, 0);
  if (volume == current) return;
  cellVolume = static_cast<int8_t>(volume);
  if (volume != 0 || slide.Period > 0) current = volume;
}
