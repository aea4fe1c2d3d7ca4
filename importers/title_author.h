// A module name block shared between title and author, as the formats
// without separate fields store it: the name, already trimmed, fills the
// title up to its 32 characters and whatever follows is the author (at most
// 32 characters, as it stands, not trimmed again).
#pragma once
#include <string>

constexpr size_t kTitleAuthorWidth = 32;

struct TTitleAuthor {
  std::string Title;
  std::string Author;
};

inline TTitleAuthor SplitTitleAuthor(const std::string& name) {
  if (name.size() <= kTitleAuthorWidth) return {name, {}};
  return {name.substr(0, kTitleAuthorWidth), name.substr(kTitleAuthorWidth, kTitleAuthorWidth)};
}
