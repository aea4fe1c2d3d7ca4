// ".ay" container reading for the tracker kinds "AMAD" and "ST11".
#include "core/aycontainer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/main.h"

namespace {

// Header fields.
constexpr size_t kHeaderSize = 20;
constexpr size_t kFileId = 0;
constexpr size_t kTypeId = 4;
constexpr size_t kAuthorOffset = 12;
constexpr size_t kSongsOffset = 18;
// Song table entry: distance to the name, then to the song's data.
constexpr size_t kSongEntrySize = 4;
constexpr size_t kSongNameOffset = 0;
constexpr size_t kSongDataOffset = 2;
// "AMAD" song data.
constexpr size_t kAmadFieldsSize = 6;
constexpr size_t kAmadLoadAddress = 0;
constexpr size_t kAmadContainerByte = 2;
constexpr size_t kAmadRowsPerStep = 3;
constexpr size_t kAmadSteps = 4;
constexpr uint64_t kAmadMusic = 14;
// "ST11" song data: the module follows 8 bytes in; a whole number of
// patterns follows its fixed header.
constexpr uint64_t kSt11Music = 8;
constexpr int64_t kSt11HeaderSize = 3009;
constexpr int64_t kSt11PatternSize = 576;
constexpr int64_t kSt11MinimumSize = kSt11HeaderSize + kSt11PatternSize;

constexpr size_t kTextLimit = 32;
constexpr size_t kTextChunk = 64;

// Big-endian word at `at` of a header or entry buffer.
uint16_t BigWordAt(const uint8_t* bytes, size_t at) {
  return SwapWord(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

// The file position a signed distance field points to, counted from the
// field's own position; nothing when it lies outside the file.
std::optional<uint64_t> Target(const TByteSource& file, int64_t fieldPosition, const uint8_t* bytes,
                               size_t at) {
  const int64_t target = fieldPosition + static_cast<int16_t>(BigWordAt(bytes, at));
  if (target < 0 || static_cast<uint64_t>(target) >= file.Size()) return std::nullopt;
  return static_cast<uint64_t>(target);
}

bool IsBlankOrControl(char c) { return static_cast<uint8_t>(c) <= ' '; }

// The text from `position` up to a 0 byte, trimmed of blanks and control
// characters at both ends and cut to 32 characters. A text that the file
// ends before its 0 byte throws.
std::string ReadText(TByteSource& file, uint64_t position) {
  std::string text;
  uint8_t chunk[kTextChunk];
  for (;;) {
    const size_t got = file.ReadAt(position, chunk, sizeof chunk);
    const uint8_t* end = std::find(chunk, chunk + got, 0);
    text.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(end - chunk));
    if (end != chunk + got) break;
    if (got < sizeof chunk) file.ReadExactAt(position + got, chunk, 1);  // throws: no 0 byte
    position += got;
  }
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlankOrControl);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankOrControl).base();
  if (first >= last) return {};
  return std::string(first, last).substr(0, kTextLimit);
}

Available_Types ReadAmad(TByteSource& file, uint64_t data, TSpeccyModule& image,
                         TModuleFileInfo& info) {
  uint8_t fields[kAmadFieldsSize];
  file.ReadExactAt(data, fields, sizeof fields);
  info.LoadAddress = BigWordAt(fields, kAmadLoadAddress);
  info.ContainerByte = fields[kAmadContainerByte];
  info.PlayLength = int32_t{BigWordAt(fields, kAmadSteps)} * fields[kAmadRowsPerStep];
  info.Size = static_cast<int32_t>(
      ReadIntoImage(file, data + kAmadMusic, image, info.LoadAddress, kImageSize - info.LoadAddress));
  return FXMFile;
}

Available_Types ReadSt11(TByteSource& file, uint64_t data, TSpeccyModule& image,
                         TModuleFileInfo& info) {
  const int64_t body = static_cast<int64_t>(file.Size()) - static_cast<int64_t>(data + kSt11Music);
  if (body < kSt11MinimumSize) return Unknown;
  const int64_t whole = (body - kSt11HeaderSize) / kSt11PatternSize * kSt11PatternSize + kSt11HeaderSize;
  if (whole > static_cast<int64_t>(kImageSize)) return Unknown;
  info.Size = static_cast<int32_t>(whole);
  file.ReadExactAt(data + kSt11Music, image.Bytes.data(), static_cast<size_t>(whole));
  return ST1File;
}

}  // namespace

Available_Types ReadAyContainer(TByteSource& file, TSpeccyModule& image, TModuleFileInfo& info) {
  uint8_t header[kHeaderSize];
  file.ReadExactAt(0, header, sizeof header);
  if (std::memcmp(header + kFileId, "ZXAY", 4) != 0) return Unknown;
  const bool amad = std::memcmp(header + kTypeId, "AMAD", 4) == 0;
  if (!amad && std::memcmp(header + kTypeId, "ST11", 4) != 0) return Unknown;

  const auto author = Target(file, kAuthorOffset, header, kAuthorOffset);
  if (!author) return Unknown;
  info.Author = ReadText(file, *author);

  const auto entry = Target(file, kSongsOffset, header, kSongsOffset);
  if (!entry) return Unknown;
  uint8_t song[kSongEntrySize];
  file.ReadExactAt(*entry, song, sizeof song);
  const auto name = Target(file, static_cast<int64_t>(*entry + kSongNameOffset), song, kSongNameOffset);
  if (!name) return Unknown;
  info.Title = ReadText(file, *name);
  const auto data = Target(file, static_cast<int64_t>(*entry + kSongDataOffset), song, kSongDataOffset);
  if (!data) return Unknown;

  return amad ? ReadAmad(file, *data, image, info) : ReadSt11(file, *data, image, info);
}
