// Arithmetic in the declared widths of the tracker: values that the player
// and the readers keep as signed 8-bit or 16-bit wrap around like the
// registers they model. (Conversion to a narrower signed type is modular.)
#pragma once
#include <cstdint>

constexpr int8_t WrapS8(int32_t value) { return static_cast<int8_t>(static_cast<uint8_t>(value)); }
constexpr int16_t WrapS16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }
constexpr uint8_t WrapU8(int32_t value) { return static_cast<uint8_t>(value); }
constexpr uint16_t WrapU16(int32_t value) { return static_cast<uint16_t>(value); }
