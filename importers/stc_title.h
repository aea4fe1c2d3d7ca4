// The title and author of an STC module: an 18-byte title field (empty
// when it holds one of the compilers' identifiers), perhaps continued by
// the two bytes of the size field, and the name (and author) of a 55-byte
// compilation block that some compilers put just before the pattern table.
#pragma once
#include <cstdint>
#include <string>

#include "core/image.h"

struct TStcTitle {
  std::string Title;
  std::string Author;
};

// `length` is the number of bytes the image holds: a size field that
// differs from it is taken as two more title characters.
TStcTitle ReadStcTitle(const TSpeccyModule& image, int32_t length);
