// Arbitrary bytes read as a PT3 image, normalised, written as PT3 and read
// back: the two modules must play the same register frames (under the
// writer's rules: pt3_writer_rules.h), the writer must change no value
// but a count of 256 positions, writing the module read back must be
// stable, and the writer must keep to its buffer. An image that does
// not fit leaves the size alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/normalise.h"
#include "core/pt3_reader.h"
#include "core/pt3_writer.h"
#include "devkit/pt3_writer_rules.h"
#include "devkit/register_frames.h"

namespace {

// Enough frames to pass through the patterns of most songs; fewer than a
// full recording so that the fuzzer stays quick.
constexpr int kFuzzFrames = 3000;
constexpr int32_t kUnset = -1;

ModulePtr Read(const TSpeccyModule& image, int32_t length) {
  ModulePtr m = NewModule();
  ModulePtr second;
  LoadPT3(image, length, *m, second);   // ends with the module normalised
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kImageSize) return 0;
  auto image = std::make_unique<TSpeccyModule>();
  std::memcpy(image->Bytes.data(), data, size);
  ModulePtr first = Read(*image, static_cast<int32_t>(size));
  NormaliseModule(*first);   // as every module reaching the writer is

  auto written = std::make_unique<TSpeccyModule>();
  int32_t writtenSize = kUnset;
  int32_t changed = kUnset;
  if (!SavePT3(*written, *first, writtenSize, changed)) {
    if (writtenSize != kUnset) std::abort();
    return 0;
  }
  // A module read from a PT3 image holds every value the image can, except
  // a count of 256 positions, which the count byte cannot say.
  if (changed != (first->Positions.Length == kMaxPositions ? 1 : 0)) std::abort();
  if (writtenSize <= 0 || static_cast<uint32_t>(writtenSize) > kImageSize) std::abort();
  ModulePtr second = Read(*written, writtenSize);

  // Writing the module read back, and again after one more read, gives the same bytes.
  auto again = std::make_unique<TSpeccyModule>();
  auto onceMore = std::make_unique<TSpeccyModule>();
  int32_t againSize = kUnset, onceMoreSize = kUnset;
  if (!SavePT3(*again, *second, againSize)) std::abort();
  ModulePtr third = Read(*again, againSize);
  if (!SavePT3(*onceMore, *third, onceMoreSize) || againSize != onceMoreSize ||
      std::memcmp(again->Bytes.data(), onceMore->Bytes.data(), static_cast<size_t>(againSize)) != 0) {
    std::abort();
  }

  ApplyWriterRules(*first);
  if (RecordRegisterFrames(*first, kFuzzFrames) != RecordRegisterFrames(*second, kFuzzFrames)) {
    std::abort();
  }
  return 0;
}
