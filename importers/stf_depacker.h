// The packer of the STF editor files. Byte 0 of a packed image is the last
// byte of the unpacked data; the code stream from byte 1 holds operations
// selected by the low three bits of a control byte: copies from earlier
// output, literal runs, fills and the end code. The unpacked data is at most
// 21,497 bytes (the editor's image).
#pragma once
#include <cstdint>

#include "core/image.h"

constexpr int32_t kSTFUnpackedMax = 21497;

// Unpacks the first `length` bytes of `image` over the start of the image
// and sets `length` to the unpacked size. False, with the image and the
// length unchanged, when the stream is cut short, reads before the start of
// the output or past the packed data, or would make more than 21,497 bytes.
bool DepackSTF(TSpeccyModule& image, int32_t& length);
