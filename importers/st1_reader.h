// ST1 modules: the uncompiled editor image (15 samples, a 256-entry
// position table, 16 ornaments, patterns of up to 64 rows of 3-byte cells
// stored densely behind a 3009-byte header), also found inside ".ay"
// containers. ConvertST1ToSTC rewrites the image into STC form (identical
// channel streams stored once) and LoadSTC reads that; the title and author
// are the ones the file reader found (".ay" containers), otherwise empty.
#pragma once
#include <cstdint>
#include <string>

#include "core/image.h"
#include "core/model.h"

// Rewrites the ST1 image of `length` bytes into an STC image over its start.
// False, with the image unchanged, for a file that does not hold an ST1
// module: a length that is not 3009 + 576n (n 1..64), rows per pattern
// outside 1..64, a position naming pattern 0 or one above 65, more patterns
// named than stored, a sharp B or E, or an STC image past 65,536 bytes.
bool ConvertST1ToSTC(TSpeccyModule& image, int32_t length);

// Converts and loads; false (the module untouched) when the conversion
// fails, otherwise LoadSTC's answer.
bool LoadST1(TSpeccyModule& image, int32_t length, const std::string& title, const std::string& author,
             TModule& module);
