// Load-address search and rebasing of FLS and SQT images.
//
// Tests and offsets use full signed integers; only the rebasing subtracts in
// 16 bits, wrapping. Reads go through the image's wrapping accessors, and no
// rebasing walk writes a word that would run past the image's last byte.
#include "core/relocate.h"

#include <algorithm>

namespace {

// FLS header (addresses): 0 position list, 2 ornament table, 4 sample table
// (4 bytes per sample, the sample's data address in bytes 2-3), then three
// stream addresses per pattern from pattern 1 at 6. The ornament table is
// followed by the ornaments (32 bytes each), then the samples' data; the
// sample table lies below the position list.
constexpr uint32_t kFlsPositions = 0;
constexpr uint32_t kFlsOrnamentTable = 2;
constexpr uint32_t kFlsSampleTable = 4;
constexpr uint32_t kFlsPattern1StreamA = 6;
constexpr uint32_t kFlsPattern1StreamB = 8;
constexpr int32_t kFlsSearchBack = 16;
constexpr int32_t kFlsOrnamentSize = 32;
constexpr int32_t kFlsSampleEntrySize = 4;
constexpr uint8_t kFlsStreamEnd = 0xFF;

// SQT header (addresses): 2 sample table, 6 pattern table, 8 position list.
// The sample table follows the 10-byte header; the address tables run from
// there up to the pattern table's entry of the highest pattern in use.
constexpr uint32_t kSqtSampleTable = 2;
constexpr uint32_t kSqtPatternTable = 6;
constexpr uint32_t kSqtPositions = 8;
constexpr int32_t kSqtHeaderSize = 10;
constexpr int32_t kSqtPositionSize = 7;

// Highest offset at which a whole Word still fits in the image.
constexpr int32_t kLastWordOffset = static_cast<int32_t>(kImageSize) - 2;

int32_t W(const TSpeccyModule& image, int32_t offset) {
  return image.Word(static_cast<uint32_t>(offset));
}

bool InRange(int32_t low, int32_t value, int32_t high) { return low <= value && value < high; }

void SubtractFromWord(TSpeccyModule& image, int32_t offset, int32_t n) {
  image.SetWord(static_cast<uint32_t>(offset), static_cast<uint16_t>(W(image, offset) - n));
}

// Walks an FLS pattern stream from `e` to its 0xFF end marker (or to the
// image's length) and answers where it stopped.
int32_t WalkFlsStream(const TSpeccyModule& image, int32_t e, int32_t length) {
  while (e < length && image.Byte(static_cast<uint32_t>(e)) != kFlsStreamEnd) {
    do {
      const uint8_t x = image.Byte(static_cast<uint32_t>(e));
      if (x <= 0x5F || x == 0x80 || x == 0x81) {
        ++e;  // a note or a rest ends the row
        break;
      }
      e += (x >= 0x82 && x <= 0x8E) ? 2 : 1;
    } while (e < length);
  }
  return e;
}

bool FlsLoadAddressFits(const TSpeccyModule& image, int32_t n, int32_t length) {
  // Sample 1's data lies right after the last ornament...
  const int32_t a = W(image, kFlsSampleTable) + 2 - n;
  if (!InRange(8, a, length)) return false;
  const int32_t b = W(image, a) - n;
  if (!InRange(8, b, length)) return false;
  const int32_t c = W(image, a - kFlsSampleEntrySize) - n;
  if (!InRange(6, c, length)) return false;
  if (b - c != kFlsOrnamentSize) return false;
  // ...and pattern 1's channel A stream ends right before its channel B one.
  const int32_t d = W(image, kFlsPattern1StreamB) - n;
  if (!(21 < d && d < length)) return false;
  const int32_t e = W(image, kFlsPattern1StreamA) - n;
  if (!(20 < e && e < length) || image.Byte(static_cast<uint32_t>(e - 1)) != 0) return false;
  return WalkFlsStream(image, e, length) + 1 == d;
}

// The highest offset of a walk from `start` in steps of `step` below
// `limit`, or start - step when the walk is empty.
int32_t LastWalkOffset(int32_t start, int32_t limit, int32_t step) {
  if (limit <= start) return start - step;
  return start + (limit - 1 - start) / step * step;
}

void RelocateFls(TSpeccyModule& image, Available_Types& type, int32_t length) {
  int32_t n = W(image, kFlsOrnamentTable) - kFlsSearchBack;
  while (n >= 0 && !FlsLoadAddressFits(image, n, length)) --n;
  if (n < 0) {
    type = Unknown;
    return;
  }
  // Both limits come from the header before it is rebased.
  const int32_t headerLimit = W(image, kFlsSampleTable) - n;
  const int32_t sampleStart = W(image, kFlsSampleTable) - n + 2;
  const int32_t sampleLimit = W(image, kFlsPositions) - n + 2;
  if (LastWalkOffset(sampleStart, sampleLimit, kFlsSampleEntrySize) > kLastWordOffset) {
    type = Unknown;  // the sample table would run past the image
    return;
  }
  for (int32_t offset = 0; offset < headerLimit; offset += 2) SubtractFromWord(image, offset, n);
  for (int32_t offset = sampleStart; offset < sampleLimit; offset += kFlsSampleEntrySize) {
    SubtractFromWord(image, offset, n);
  }
}

void RelocateSqt(TSpeccyModule& image) {
  const int32_t n = W(image, kSqtSampleTable) - kSqtHeaderSize;
  int32_t highest = 0;
  for (int32_t entry = W(image, kSqtPositions) - n;
       entry >= 0 && entry + kSqtPositionSize <= static_cast<int32_t>(kImageSize) &&
       image.Byte(static_cast<uint32_t>(entry)) != 0;
       entry += kSqtPositionSize) {
    for (int32_t field : {0, 2, 4}) {
      highest = std::max<int32_t>(highest, image.Byte(static_cast<uint32_t>(entry + field)) & 0x7F);
    }
  }
  const int32_t count = (W(image, kSqtPatternTable) - n + 2 * highest) / 2;
  for (int32_t i = 1; i <= count && 2 * i <= kLastWordOffset; ++i) SubtractFromWord(image, 2 * i, n);
}

}  // namespace

void RelocateModuleImage(TSpeccyModule& image, Available_Types& type, int32_t length) {
  if (type == FLSFile) {
    RelocateFls(image, type, length);
  } else if (type == SQTFile) {
    RelocateSqt(image);
  }
}
