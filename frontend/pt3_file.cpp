// The ".pt3" output file: one or two PT3 images and the two-module footer.
#include "frontend/pt3_file.h"

#include <memory>
#include <string_view>

#include "core/filereader.h"
#include "core/image.h"
#include "core/pt3_writer.h"

namespace {

constexpr std::string_view kPT3FooterId = "PT3!";

// Only the low 16 bits are kept, low byte first: 0x1234 appends 0x34 then 0x12.
void AppendWord(std::string& s, uint32_t value) {
  s += static_cast<char>(value & 0xFF);
  s += static_cast<char>((value >> 8) & 0xFF);
}

// The PT3 image of `m` in `image`, or false when it does not fit; adds the
// values it changed to `changed`.
bool BuildImage(const TModule& m, bool withFooter, std::string& image, int32_t& changed) {
  auto buffer = std::make_unique<TSpeccyModule>();
  int32_t size = 0;
  int32_t fitted = 0;
  const bool built = SavePT3(*buffer, m, size, fitted);
  // A failed or oversized image returns before `changed` is touched, so only images that fit add
  // to the count.
  if (!ImageFits(built, size, withFooter)) return false;
  changed += fitted;
  image.assign(reinterpret_cast<const char*>(buffer->Bytes.data()), static_cast<size_t>(size));
  return true;
}

}  // namespace

bool ImageFits(bool built, int32_t size, bool withFooter) {
  // With a footer the size must stay below kImageSize, because a footer word holds at most 65,535.
  // A lone image passes at any built size.
  return built && (!withFooter || size < static_cast<int32_t>(kImageSize));
}

std::string TwoModuleFooter(int32_t size1, int32_t size2) {
  // Example: images of 300 and 500 bytes give "PT3!", 2C 01, "PT3!", F4 01, then kFooterMark.
  std::string footer(kPT3FooterId);
  AppendWord(footer, static_cast<uint32_t>(size1));
  footer += kPT3FooterId;
  AppendWord(footer, static_cast<uint32_t>(size2));
  footer += kFooterMark;
  return footer;
}

TPT3FileStatus BuildPT3File(const TModule& m1, const TModule* m2, std::string& bytes, int32_t& changed) {
  bytes.clear();
  changed = 0;
  const bool withFooter = m2 != nullptr;
  std::string image1;
  // Module 1 is built first, so if both are too big the answer is TooBig. `bytes` is filled only
  // after both images are built.
  if (!BuildImage(m1, withFooter, image1, changed)) return TPT3FileStatus::TooBig;
  std::string image2;
  if (m2 != nullptr && !BuildImage(*m2, withFooter, image2, changed)) return TPT3FileStatus::TooBig2;
  bytes = image1;
  if (m2 != nullptr) {
    bytes += image2;
    bytes += TwoModuleFooter(static_cast<int32_t>(image1.size()), static_cast<int32_t>(image2.size()));
  }
  return TPT3FileStatus::Built;
}
