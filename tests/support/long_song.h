// Modules built in code and written as PT3 files for program runs: any
// module, and a song long enough (about fourteen hours) that a run of it
// can be seen at work, stopped or cut off long before its end.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/image.h"
#include "core/pt3_writer.h"
#include "devkit/module_builder.h"

inline std::string PT3FileOf(const TModule& m) {
  auto image = std::make_unique<TSpeccyModule>();
  int32_t size = 0;
  EXPECT_TRUE(SavePT3(*image, m, size));
  return std::string(reinterpret_cast<const char*>(image->Bytes.data()), static_cast<size_t>(size));
}

// 40 positions of 256 rows at speed 255, one note held throughout.
inline std::string LongSongPT3() {
  TModuleBuilder b;
  b.Positions({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  b.Pattern(0, kMaxPatternRows);
  b.Cell(0, 0, 0) = NoteCell(40, 1, 15);
  b.Sample(1, {ToneTick(15)});
  b.Module().InitialDelay = 255;
  return PT3FileOf(b.Module());
}
