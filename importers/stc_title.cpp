// STC titles: the identifier field, the size field's two bytes and the
// compilation blocks of two compilers.
#include "importers/stc_title.h"

#include <array>
#include <string_view>

#include "core/image_text.h"
#include "importers/stc_format.h"

namespace {

using namespace stc;

// The identifiers of the compilers and editors: not a title.
constexpr std::array<std::string_view, 7> kIdentifiers = {
    "SONG BY ST COMPILE", "SONG BY MB COMPILE", "SONG BY ST-COMPILE", "SOUND TRACKER v1.1",
    "S.T.FULL EDITION  ", "S.T.FULL EDITION \x7F", "SOUND TRACKER v1.3",
};

// The compilation block: 55 bytes ending just before the pattern table.
constexpr uint32_t kBlockSize = 55;
constexpr uint32_t kLowestBlockTable = 82;
constexpr std::string_view kStcCompilation = "SOUND TRACKER COMPILATION OF ";
constexpr uint32_t kStcBlockName = 29;
constexpr uint32_t kStcBlockNameSize = 10;
constexpr uint32_t kStcBlockAuthor = 43;
constexpr uint32_t kStcBlockAuthorSize = 12;
constexpr std::string_view kKsaCompilation = "KSA SOFTWARE COMPILATION OF ";
constexpr uint32_t kKsaBlockName = 28;
constexpr uint32_t kKsaBlockNameSize = 27;
// A title and a name shorter than this together become "name (title)".
constexpr size_t kJoinedTitleLimit = 30;

bool IsPrintable(uint8_t c) { return c >= 0x20 && c <= 0x7F; }

std::string TitleField(const TSpeccyModule& image, int32_t length) {
  std::string title = ImageText(image, kIdentifier, kIdentifierSize);
  for (std::string_view id : kIdentifiers) {
    if (title == id) return {};
  }
  if (image.Word(kSizeField) != static_cast<uint32_t>(length)) {
    for (uint32_t at = kSizeField; at < kSizeField + 2 && IsPrintable(image.Byte(at)); ++at) {
      title.push_back(static_cast<char>(image.Byte(at)));
    }
  }
  return TrimTextRight(title);
}

// The compilation block's name, and its author (STC compiler only).
std::string BlockName(const TSpeccyModule& image, std::string& author) {
  const uint32_t table = image.Word(kPatternTable);
  if (table < kLowestBlockTable) return {};
  const uint32_t block = table - kBlockSize;
  const std::string text = ImageText(image, block, kBlockSize);
  if (text.starts_with(kStcCompilation)) {
    author = text.substr(kStcBlockAuthor, kStcBlockAuthorSize);
    return TrimText(text.substr(kStcBlockName, kStcBlockNameSize));
  }
  if (text.starts_with(kKsaCompilation)) return TrimText(text.substr(kKsaBlockName, kKsaBlockNameSize));
  return {};
}

}  // namespace

TStcTitle ReadStcTitle(const TSpeccyModule& image, int32_t length) {
  TStcTitle out;
  out.Title = TitleField(image, length);
  const std::string name = BlockName(image, out.Author);
  if (name.empty()) return out;
  const std::string title = TrimText(out.Title);
  if (title.empty() || title == name) {
    out.Title = name;
  } else if (title.size() + name.size() < kJoinedTitleLimit) {
    out.Title = name + " (" + title + ")";
  } else {
    const std::string author = TrimText(out.Author);
    out.Author = author.empty() ? title : author + " (" + title + ")";
    out.Title = name;
  }
  return out;
}
