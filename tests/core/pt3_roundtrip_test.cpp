// Round trips through the PT3 writer and reader. The defining property:
// read -> write -> read plays exactly like the module read first, frame for
// frame, except where the writer's rules change what is played (below);
// write -> read -> write gives the same bytes for modules without the cases
// the writer folds or drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/pt3_reader.h"
#include "core/pt3_writer.h"
#include "devkit/pt3_writer_rules.h"
#include "support/random_module.h"
#include "support/shifting_module.h"
#include "devkit/register_frames.h"
#include "support/testdata.h"

namespace {

namespace fs = std::filesystem;

struct TImage {
  std::unique_ptr<TSpeccyModule> bytes = std::make_unique<TSpeccyModule>();
  int32_t size = 0;
  bool ok = false;

  bool operator==(const TImage& other) const {
    return size == other.size &&
           std::equal(bytes->Bytes.begin(), bytes->Bytes.begin() + size, other.bytes->Bytes.begin());
  }
};

TImage WriteImage(const TModule& m) {
  TImage image;
  image.ok = SavePT3(*image.bytes, m, image.size);
  return image;
}

ModulePtr ReadImage(const TSpeccyModule& bytes, int32_t size) {
  ModulePtr m = NewModule();
  ModulePtr second;
  LoadPT3(bytes, size, *m, second);
  return m;
}

ModulePtr ReadImage(const TImage& image) { return ReadImage(*image.bytes, image.size); }

std::string FirstDifference(const std::vector<TRegisterFrame>& a,
                            const std::vector<TRegisterFrame>& b) {
  std::ostringstream out;
  out << "frames " << a.size() << " vs " << b.size();
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] == b[i]) continue;
    out << "; first difference at frame " << i << ":";
    for (int r = 0; r < kFrameRegisters; ++r) {
      out << ' ' << int(a[i][r]) << (a[i][r] == b[i][r] ? "" : "*") << '/' << int(b[i][r]);
    }
    break;
  }
  return out.str();
}

struct TWritten {
  TImage image;
  TWriterRules rules;
  bool playsAsBefore = false;   // frames equal to those of the module as given
};

// Writes `m`, reads the image back and compares the frames; `m` ends with
// the writer's rules applied.
TWritten CheckFramesSurviveWrite(TModule& m, const std::string& what) {
  const std::vector<TRegisterFrame> before = RecordRegisterFrames(m);
  TImage image = WriteImage(m);
  EXPECT_TRUE(image.ok) << what;
  ModulePtr back = ReadImage(image);
  const std::vector<TRegisterFrame> after = RecordRegisterFrames(*back);
  const TWriterRules rules = ApplyWriterRules(m);
  if (!rules.Any()) {
    EXPECT_TRUE(before == after) << what << ": " << FirstDifference(before, after);
  } else {
    const std::vector<TRegisterFrame> ruled = RecordRegisterFrames(m);
    EXPECT_TRUE(ruled == after) << what << " (writer rules applied): "
                                << FirstDifference(ruled, after);
  }
  return {std::move(image), rules, before == after};
}

// Write -> read -> write of an image the writer made gives the same bytes.
void CheckRewriteIsStable(const TImage& image, const std::string& what) {
  ModulePtr back = ReadImage(image);
  const TImage again = WriteImage(*back);
  ASSERT_TRUE(again.ok) << what;
  ModulePtr third = ReadImage(again);
  const TImage once_more = WriteImage(*third);
  EXPECT_TRUE(again == once_more) << what;
}

TImage LoadFile(const fs::path& path) {
  TImage image;
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(image.bytes->Bytes.data()), kImageSize);
  image.size = static_cast<int32_t>(in.gcount());
  image.ok = true;
  return image;
}

// Checks one module read from a test file; answers whether it played alike
// without any writer rule.
bool CheckFileModule(TModule& m, const std::string& name) {
  EXPECT_FALSE(RecordRegisterFrames(m).empty()) << name;
  const TWritten written = CheckFramesSurviveWrite(m, name);
  if (written.rules.Any()) {
    std::printf("%s: writer rules applied (%s%s%s%s), frames %s\n", name.c_str(),
                written.rules.droppedSample ? "unnamed sample dropped " : "",
                written.rules.silentSample ? "absent sample written silent " : "",
                written.rules.ornamentZero ? "ornament 0 written as zero step " : "",
                written.rules.envelopeShiftFitted ? "envelope shift fitted" : "",
                written.playsAsBefore ? "unchanged" : "changed");
  }
  // None of these files holds a row the writer folds, so the first image
  // already writes back to itself.
  const TImage again = WriteImage(*ReadImage(written.image));
  EXPECT_TRUE(again == written.image) << name;
  return !written.rules.Any();
}

TEST(PT3RoundTrip, TestDataFilesPlayAlikeAfterRewrite) {
  AYT_NEED_TESTDATA(TestDataPath("modules/pt3"));
  const std::vector<fs::path> files = TestDataFiles("modules/pt3");
  ASSERT_FALSE(files.empty());
  int modules = 0, exact = 0;
  for (const fs::path& path : files) {
    const std::string name = path.filename().string();
    const TImage file = LoadFile(path);
    ModulePtr m = NewModule();
    ModulePtr second;
    LoadPT3(*file.bytes, file.size, *m, second);
    exact += CheckFileModule(*m, name) ? 1 : 0;
    ++modules;
    if (second) {   // the second chip's song is written as an image of its own
      exact += CheckFileModule(*second, name + " (chip 2)") ? 1 : 0;
      ++modules;
    }
  }
  std::printf("%d of %d modules play alike without any writer rule\n", exact, modules);
}

TEST(PT3RoundTrip, GeneratedModulesPlayAlikeAfterRewrite) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    for (bool canonical : {true, false}) {
      ModulePtr m = TRandomModule(seed, canonical).Make();
      const std::string what = "seed " + std::to_string(seed) + (canonical ? " canonical" : " free");
      CheckRewriteIsStable(CheckFramesSurviveWrite(*m, what).image, what);
    }
  }
}

TEST(PT3RoundTrip, CanonicalModulesRewriteToSameBytes) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    ModulePtr m = TRandomModule(seed, true).Make();
    const TImage first = WriteImage(*m);
    ASSERT_TRUE(first.ok);
    ModulePtr back = ReadImage(first);
    const TImage second = WriteImage(*back);
    EXPECT_TRUE(first == second) << "seed " << seed;
  }
}

}  // namespace

namespace {

// Cells whose effect hangs on the encoder's memory of what it last wrote.
TEST(PT3RoundTrip, OrnamentRestartWithoutNotePlaysAlike) {
  ModulePtr m = NewModule();
  EnsurePattern(0, *m);
  NewSample(1, *m);
  m->OrnamentSlot(1) = std::make_unique<TOrnament>();
  m->Ornament(1)->Length = 3;
  m->Ornament(1)->Steps = {0, 12, 24};
  TPattern& p = *m->Pattern(0);
  p.Length = 4;
  p.Rows[0].Channel[0].Note = 36;
  p.Rows[0].Channel[0].Sample = 1;
  p.Rows[0].Channel[0].Ornament = 1;
  p.Rows[2].Channel[0].Ornament = 1;   // restarts the ornament
  m->Positions.Length = 1;
  CheckFramesSurviveWrite(*m, "ornament restart");
}

}  // namespace

namespace {

// A noise shift beyond five bits plays the same from the image, whose five
// bits are all the noise period hears; an envelope shift beyond them is
// written as the nearest value they hold, and that is counted.
TEST(PT3RoundTrip, TickShiftsBeyondFiveBits) {
  for (const int8_t shift : {int8_t{20}, int8_t{47}, int8_t{-100}}) {
    ModulePtr noise = ShiftingModule(shift, true);
    auto image = std::make_unique<TSpeccyModule>();
    int32_t size = 0;
    int32_t changed = -1;
    ASSERT_TRUE(SavePT3(*image, *noise, size, changed));
    EXPECT_EQ(changed, 0) << int{shift};
    EXPECT_TRUE(RecordRegisterFrames(*ReadImage(*image, size)) == RecordRegisterFrames(*noise)) << int{shift};

    ModulePtr envelope = ShiftingModule(shift, false);
    ASSERT_TRUE(SavePT3(*image, *envelope, size, changed));
    EXPECT_EQ(changed, 1) << int{shift};
    ModulePtr back = ReadImage(*image, size);
    EXPECT_EQ(back->Sample(1)->Ticks[0].NoiseEnvelopeShift, shift > 0 ? 15 : -16) << int{shift};
    // The writer's rules model both: the noise module as it is, the envelope
    // module with its shift fitted, a change of sound the writer counts.
    EXPECT_FALSE(ApplyWriterRules(*noise).Any()) << int{shift};
    EXPECT_TRUE(ApplyWriterRules(*envelope).Audible()) << int{shift};
    EXPECT_TRUE(RecordRegisterFrames(*back) == RecordRegisterFrames(*envelope)) << int{shift};
  }
}

// Ornament 0 is written as one zero step: the image plays as the module
// without it, and an ornament 0 that moved the note is a counted change of
// sound, one that did not is neither.
TEST(PT3RoundTrip, OrnamentZeroWrittenAsOneZeroStep) {
  struct Case {
    std::vector<int8_t> steps;
    bool moves;
  };
  for (const Case& c : {Case{{0, 12, -12}, true}, Case{{0, 0, 0}, false}}) {
    ModulePtr m = OrnamentZeroModule(c.steps);
    auto image = std::make_unique<TSpeccyModule>();
    int32_t size = 0;
    int32_t changed = -1;
    ASSERT_TRUE(SavePT3(*image, *m, size, changed));
    EXPECT_EQ(changed, c.moves ? 1 : 0);
    const TWritten written = CheckFramesSurviveWrite(*m, "ornament 0");
    EXPECT_TRUE(written.rules.ornamentZero);
    EXPECT_EQ(written.rules.Audible(), c.moves);
    EXPECT_EQ(written.playsAsBefore, !c.moves);
  }
}

}  // namespace
