// ASC samples (3-byte ticks with loop and end flags) and ornaments (2-byte
// steps whose changes add up), read through their tables; every offset in
// the tables is relative to its table.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

TSample ReadASCSample(const TSpeccyModule& image, int32_t number);
// Ornament `number` unrolled into plain offsets.
TOrnament ReadASCOrnament(const TSpeccyModule& image, int32_t number);
