// Headless main-window settings: the playback switches and the channel
// order of the editor's main window, fixed at their start-up values, and
// the byte-swap helper the ".ay" container reader uses for its big-endian
// words.
#pragma once
#include <array>
#include <cstdint>

// The channel shown in each of the three text columns.
using TChansArray = std::array<int32_t, 3>;
using PChansArray = TChansArray*;

struct TMainStub {
  bool StopAtModuleEnd = true;   // interactive module play ends at the song's end
  bool RepeatPattern = false;    // interactive pattern play does not start again
  TChansArray ChannelOrder{0, 1, 2};
};

// The one settings object, made at start-up.
extern TMainStub MainStub;

// W with its two bytes exchanged.
constexpr uint16_t SwapWord(uint16_t w) {
  return static_cast<uint16_t>((w >> 8) | ((w << 8) & 0xFF00));
}
