// Amplitude curves of the two chip kinds: the AY-3-8910 has 16 amplitude
// steps, the YM2149 32 envelope levels. Values are the output voltage of one
// channel scaled to 0..65535; the level tables are built from them.
#pragma once
#include <array>
#include <cstdint>

namespace ay {

enum TChipTypes : int32_t { No_Chip = 0, AY_Chip = 1, YM_Chip = 2 };

inline constexpr std::array<uint16_t, 16> AYVolumeTable = {
    0, 836, 1212, 1773, 2619, 3875, 5397, 8823,
    10392, 16706, 23339, 29292, 36969, 46421, 55195, 65535};

inline constexpr std::array<uint16_t, 32> YMVolumeTable = {
    0, 0, 248, 450, 670, 826, 1010, 1239,
    1552, 1919, 2314, 2626, 3131, 3778, 4407, 5031,
    5968, 7161, 8415, 9622, 11421, 13689, 15957, 18280,
    21759, 26148, 30523, 34879, 41434, 49404, 57492, 65535};

}  // namespace ay
