// Fuzz target: any bytes read as a PT3 image, normalised, checked against
// the model's invariants, and played for 2,000 frames on each chip.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/frame_loop.h"
#include "core/pt3_reader.h"

namespace {

constexpr int kFrames = 2000;

// A failed check traps, so the fuzzer records the input as a crash.
void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// What the normaliser promises every reader's caller.
void CheckInvariants(const TModule& m) {
  const TPosition& p = m.Positions;
  Require(p.Length >= 0 && p.Length <= kMaxPositions);
  // An empty list forces Loop 0. Otherwise Loop must lie in [0, Length): a Length of 3 allows
  // 0..2.
  Require(p.Length == 0 ? p.Loop == 0 : p.Loop >= 0 && p.Loop < p.Length);
  // Every used position must name an existing pattern.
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

void Play(TModule& m) {
  TFrameLoop loop;
  StartFrameLoop(loop, m);
  // The player is ticked directly, without collecting any register output.
  for (int frame = 0; frame < kFrames; ++frame) ModuleTick(loop.Player, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The image is static and reused across inputs. The fill clears the previous input's tail, so
  // bytes past a short input read as zero.
  static TSpeccyModule image;
  image.Bytes.fill(0);
  // Inputs longer than kImageSize are cut to kImageSize.
  const size_t length = size < kImageSize ? size : kImageSize;
  if (length > 0) std::memcpy(image.Bytes.data(), data, length);
  ModulePtr m = NewModule();
  ModulePtr m2;
  LoadPT3(image, static_cast<int32_t>(length), *m, m2);
  CheckInvariants(*m);
  Play(*m);
  // The second module exists only when LoadPT3 sets m2; it is checked and played the same way.
  if (m2) {
    CheckInvariants(*m2);
    Play(*m2);
  }
  return 0;
}
