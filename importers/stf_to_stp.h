// The STF editor image rewritten as a compiled STP image, which the STP
// reader then reads: the patterns are spread into their slots and encoded
// into channel streams, the used ornaments and samples are checked and
// packed, and the header, position list and tables are written.
#pragma once
#include <cstdint>

#include "core/image.h"

// Converts the unpacked STF data in the first `length` bytes of `image`
// into an STP image over the start of `image` and sets `length` to its
// size. False, with the image and length unchanged, for data the editor
// cannot have written (a short image, a position naming no pattern 1..31,
// rows outside 1..64, a note that does not exist, an ornament or sample
// outside its ranges) and for an STP image that would outgrow 65,536 bytes.
// A table of 256 positions keeps the first 255 (the STP count is a byte).
bool ConvertSTFToSTP(TSpeccyModule& image, int32_t& length);
