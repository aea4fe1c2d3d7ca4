/*
 * Checks the register dump that WriteRegisterFrames and WriteModuleDumps produce: one record of
 * kFrameBytes bytes for each player tick from the song start to its end, cut off at 45,000 frames.
 * Frames runs WriteRegisterFrames into a string, and FrameByte reads one register of one record,
 * so tests can compare counts, sizes and single bytes. WriteModuleDumps is given a path stem and
 * writes the stem plus ".regs", which is the file the tests then look for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "devkit/module_builder.h"
#include "frontend/module_dumps.h"
#include "frontend/register_dump.h"
#include "runtime/run_error.h"
#include "support/temp_file.h"

namespace {

// Each frame is 14 bytes: bytes 11 and 12 hold the low and high bytes of the envelope period, and
// byte 13 holds the envelope shape, or 255 in frames that do not set one.
constexpr size_t kFrameBytes = 14;

// Returns every frame as one string. When count is given, it receives the frame count that
// WriteRegisterFrames returns, so a test can check that count against the string's length.
std::string Frames(TModule& m, uint32_t* count = nullptr) {
  std::ostringstream out;
  const uint32_t n = WriteRegisterFrames(m, out);
  if (count != nullptr) *count = n;
  return out.str();
}

uint8_t FrameByte(const std::string& frames, size_t frame, size_t reg) {
  return static_cast<uint8_t>(frames.at(frame * kFrameBytes + reg));
}

}  // namespace

TEST(RegisterDump, ModuleWithoutPositionsGivesAnEmptyFile) {
  ModulePtr m = NewModule();
  TTempFile file("song.regs");
  WriteModuleDumps(*m, nullptr, file.Folder() + "/song", "");
  ASSERT_TRUE(std::filesystem::exists(file.Path()));
  EXPECT_EQ(std::filesystem::file_size(file.Path()), 0u);
}

TEST(RegisterDump, OneFramePerTickUpToTheSongEnd) {
  struct Case {
    std::initializer_list<int32_t> positions;
    int32_t rows;
    uint8_t delay;
    uint32_t frames;
  };
  // Frame counts: {0} at 4 rows and delay 3 gives 4 × 3 = 12; {0,1,0} at 2 rows and delay 2 gives
  // 3 × 2 × 2 = 12; delay 0 counts as 256 ticks a row, so 3 rows give 768.
  for (const Case& c : {Case{{0}, 4, 3, 12}, Case{{0, 1, 0}, 2, 2, 12}, Case{{0}, 1, 1, 1},
                        Case{{0}, 3, 0, 768}}) {
    TModuleBuilder b;
    b.Positions(c.positions);
    b.Pattern(0, c.rows);
    b.Pattern(1, c.rows);
    b.Module().InitialDelay = c.delay;
    uint32_t count = 0;
    const std::string frames = Frames(b.Module(), &count);
    EXPECT_EQ(count, c.frames);
    EXPECT_EQ(frames.size(), c.frames * kFrameBytes);
  }
}

TEST(RegisterDump, LongSongIsCutAt45000Frames) {
  TModuleBuilder b;
  b.Positions({0});
  b.Pattern(0, 256);
  b.Module().InitialDelay = 0;   // 256 ticks a line: 65,536 ticks
  uint32_t count = 0;
  // 630,000 bytes is 45,000 frames of 14 bytes, although the song itself runs 65,536 ticks.
  EXPECT_EQ(Frames(b.Module(), &count).size(), 630000u);
  EXPECT_EQ(count, 45000u);
}

TEST(RegisterDump, EnvelopeShapeOnlyInTheFrameThatSetsIt) {
  TModuleBuilder b;
  b.Positions({0});
  b.Pattern(0, 2);
  b.Cell(0, 0, 1) = NoteCell(40, 1, 15);
  b.Cell(0, 0, 1).Envelope = 14;
  b.Row(0, 0).Envelope = 0x0345;
  const std::string frames = Frames(b.Module());
  ASSERT_EQ(frames.size(), 6 * kFrameBytes);   // delay 3, two rows
  EXPECT_EQ(FrameByte(frames, 0, 13), 14);
  EXPECT_EQ(FrameByte(frames, 0, 11), 0x45);
  EXPECT_EQ(FrameByte(frames, 0, 12), 0x03);
  for (size_t f = 1; f < 6; ++f) EXPECT_EQ(FrameByte(frames, f, 13), 255) << f;
}

// Dumping the same module twice must give identical files, both equal to Frames, so no dump may
// carry player state over from an earlier one. Four rows at the builder's delay of 3 give 12
// frames.
TEST(RegisterDump, EveryFileStartsFromAFreshPlayer) {
  TModuleBuilder b;
  b.Positions({0}, 0);
  b.Pattern(0, 4);
  b.Cell(0, 0, 0) = NoteCell(30, 1, 15);
  b.Cell(0, 2, 2) = NoteCell(50, 1, 9);
  b.Sample(1, {ToneTick(15, 3), ToneTick(10, -3)}, 0);
  TTempFile first("a.regs");
  TTempFile second("b.regs");
  WriteModuleDumps(b.Module(), nullptr, first.Folder() + "/a", "");
  WriteModuleDumps(b.Module(), nullptr, second.Folder() + "/b", "");
  EXPECT_EQ(first.ReadText(), second.ReadText());
  EXPECT_EQ(first.ReadText(), Frames(b.Module()));
  EXPECT_EQ(first.ReadText().size(), 12 * kFrameBytes);
}

TEST(RegisterDump, UnwritableFileThrows) {
  ModulePtr m = NewModule();
  TTempFile file("x.regs");
  // A stem inside a folder that does not exist makes the write fail with TRunError instead of
  // returning quietly.
  EXPECT_THROW(WriteModuleDumps(*m, nullptr, file.Folder() + "/missing/dir/x", ""), TRunError);
}
