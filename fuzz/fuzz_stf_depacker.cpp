// Fuzz target: any bytes unpacked as a packed STF file, alone. A failure
// leaves image and length as they were; a success gives 1 to 21,497 bytes
// ending with the packed image's byte 0, and the image past them unchanged.
#include <memory>

#include "importers/stf_depacker.h"
#include "module_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = std::make_unique<TSpeccyModule>();
  const int32_t packed = FillImage(*image, data, size);
  const auto before = std::make_unique<TSpeccyModule>(*image);
  int32_t length = packed;
  if (!DepackSTF(*image, length)) {
    Require(length == packed && image->Bytes == before->Bytes);
    return 0;
  }
  Require(length >= 1 && length <= kSTFUnpackedMax);
  Require(image->Byte(static_cast<uint32_t>(length - 1)) == before->Byte(0));
  for (uint32_t i = static_cast<uint32_t>(length); i < kImageSize; ++i) Require(image->Byte(i) == before->Byte(i));
  return 0;
}
