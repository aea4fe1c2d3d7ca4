// What the fuzz targets of the module readers check: any bytes read as one
// format give a module inside the ranges that the normaliser promises every
// reader's caller, and that module plays 2,000 frames. A failed check traps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/frame_loop.h"
#include "core/model.h"
#include "core/relocate.h"
#include "frontend/convert.h"

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

inline void CheckInvariants(const TModule& m) {
  const TPosition& p = m.Positions;
  Require(p.Length >= 0 && p.Length <= kMaxPositions);
  Require(p.Length == 0 ? p.Loop == 0 : p.Loop >= 0 && p.Loop < p.Length);
  for (int32_t i = 0; i < p.Length; ++i) Require(m.Pattern(p.Value[i]) != nullptr);
  for (int i = 1; i <= kSampleSlots; ++i) {
    if (const PSample s = m.Sample(i)) Require(s->Length >= 1 && s->Length <= kSampleTicks && s->Loop < s->Length);
  }
  for (int i = 0; i < kOrnamentSlots; ++i) {
    if (const POrnament o = m.Ornament(i)) {
      Require(o->Length >= 1 && o->Length <= kOrnamentSteps && o->Loop >= 0 && o->Loop < o->Length);
    }
  }
  for (int i = 0; i <= kMaxPattern; ++i) {
    if (const PPattern pattern = m.Pattern(i)) Require(pattern->Length >= 0 && pattern->Length <= kMaxPatternRows);
  }
}

constexpr int kFuzzPlayFrames = 2000;

inline void PlayFrames(TModule& m, int frames = kFuzzPlayFrames) {
  TFrameLoop loop;
  StartFrameLoop(loop, m);
  for (int frame = 0; frame < frames; ++frame) ModuleTick(loop.Player, false);
}

inline void CheckAndPlay(TModule& m) {
  CheckInvariants(m);
  PlayFrames(m);
}

// The input bytes as a module image (at most 65,536 of them) and its length.
inline int32_t FillImage(TSpeccyModule& image, const uint8_t* data, size_t size) {
  image.Bytes.fill(0);
  const size_t length = size < kImageSize ? size : kImageSize;
  if (length > 0) std::memcpy(image.Bytes.data(), data, length);
  return static_cast<int32_t>(length);
}

// Any bytes converted as module type `type` through the front end's table,
// checked and played whatever the reader answered.
inline int FuzzModuleType(Available_Types type, const uint8_t* data, size_t size) {
  auto image = std::make_unique<TSpeccyModule>();
  const int32_t length = FillImage(*image, data, size);
  ModulePtr m = NewModule();
  ModulePtr m2;
  ConvertByType(type, TConvertInput(*image, length), *m, m2);
  CheckAndPlay(*m);
  if (m2) CheckAndPlay(*m2);
  return 0;
}

// The same for the formats whose images the file reader rebases first (FLS,
// SQT): the bytes are rebased as it does, and an image whose base is not
// found is converted as it stands, so that the reader meets any bytes too.
inline int FuzzRebasedModuleType(Available_Types type, const uint8_t* data, size_t size) {
  auto image = std::make_unique<TSpeccyModule>();
  const int32_t length = FillImage(*image, data, size);
  Available_Types rebased = type;
  RelocateModuleImage(*image, rebased, length);
  ModulePtr m = NewModule();
  ModulePtr unused;
  ConvertByType(type, TConvertInput(*image, length), *m, unused);
  CheckAndPlay(*m);
  return 0;
}
