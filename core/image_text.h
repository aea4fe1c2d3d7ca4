// Text fields of module images: fixed-width byte fields taken as they stand,
// and the trimming the formats apply to them (bytes of value 32 or less
// count as blanks: spaces, control bytes and the 0 bytes that pad a field).
#pragma once
#include <cstdint>
#include <string>

#include "core/image.h"

// The `width` bytes from `offset` (wrapping with the image), as they stand.
inline std::string ImageText(const TSpeccyModule& image, uint32_t offset, uint32_t width) {
  std::string text;
  text.reserve(width);
  for (uint32_t i = 0; i < width; ++i) text.push_back(static_cast<char>(image.Byte(offset + i)));
  return text;
}

inline bool IsTextBlank(char c) { return static_cast<uint8_t>(c) <= 32; }

// `text` without its trailing blanks.
inline std::string TrimTextRight(std::string text) {
  while (!text.empty() && IsTextBlank(text.back())) text.pop_back();
  return text;
}

// `text` without its leading and trailing blanks.
inline std::string TrimText(std::string text) {
  size_t first = 0;
  while (first < text.size() && IsTextBlank(text[first])) ++first;
  return TrimTextRight(text.substr(first));
}

// A fixed-width field with its trailing blanks removed: the title and
// author rule of most formats.
inline std::string TrimmedImageText(const TSpeccyModule& image, uint32_t offset, uint32_t width) {
  return TrimTextRight(ImageText(image, offset, width));
}
