// The ".pt3" file that modconvert writes: the PT3 image of module 1 and,
// for a song on two chips, the image of module 2 and the 16-byte footer
// ("PT3!", size 1, "PT3!", size 2, "02TS", sizes as little-endian words).
// A footer word cannot hold 65,536, so with a second module an image must
// stay below that; a single image may fill the whole 65,536 bytes.
#pragma once
#include <cstdint>
#include <string>

#include "core/model.h"

enum class TPT3FileStatus {
  Built,
  TooBig,   // "TOOBIG": module 1's image does not fit
  TooBig2,  // "TOOBIG2": module 2's image does not fit
};

constexpr int kExitTooBig = 5;

// Whether an image of `size` bytes, built or not (`built`), can go into the
// file: any built image alone, below 65,536 bytes when a footer records it.
bool ImageFits(bool built, int32_t size, bool withFooter);

// The 16-byte footer for two images.
std::string TwoModuleFooter(int32_t size1, int32_t size2);

// Builds the whole file in `bytes` (module 2 may be null) and answers in
// `changed` how many values the images could not hold (written as the
// nearest value they hold). On TooBig or TooBig2 `bytes` is left empty:
// nothing of the file is to be written.
TPT3FileStatus BuildPT3File(const TModule& m1, const TModule* m2, std::string& bytes, int32_t& changed);
