/*
 * Checks the PSG log that WritePSG produces against the register frames the player records for the
 * same module. DecodePsg rebuilds whole frames from a log, so that a log can be compared frame by
 * frame with RecordRegisterFrames output, while Marks isolates the frame-mark encoding. The tests
 * cover the bare header, runs of marks, the envelope shape rule, real modules read through
 * LoadPT3, SavePSG against WritePSG, and frames that change nothing.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/frame_loop.h"
#include "core/psg_writer.h"
#include "core/pt3_reader.h"
#include "devkit/module_builder.h"
#include "devkit/register_frames.h"
#include "support/testdata.h"

namespace {

using Frames = std::vector<TRegisterFrame>;

std::string Psg(TModule& m) {
  std::ostringstream out;
  WritePSG(out, m);
  return out.str();
}

std::string Marks(uint32_t count) {
  std::ostringstream out;
  WriteFrameMarks(out, count);
  return out.str();
}

// Reads a log back into whole frames: each mark opens a frame, the register
// items that follow belong to it, and R13 is 255 unless the frame wrote it.
Frames DecodePsg(const std::string& log) {
  Frames frames;
  TRegisterFrame regs{};
  regs[ay::kRegEnvelopeShape] = kNoEnvelopeShape;
  bool open = false;
  // Closes the open frame, if there is one, and resets R13 to the no-shape value, since a shape
  // belongs only to the frame whose items wrote it; all other registers carry over to the next
  // frame.
  auto mark = [&] {
    if (open) frames.push_back(regs);
    regs[ay::kRegEnvelopeShape] = kNoEnvelopeShape;
    open = true;
  };
  EXPECT_EQ(log.substr(0, 4), std::string("PSG\x1A"));
  // Bytes 0 to 15 are the header, so items start at 16; each register item is read as an index
  // byte followed by a value byte.
  for (size_t i = 16; i < log.size(); ++i) {
    const auto b = static_cast<uint8_t>(log[i]);
    if (b == 0xFF) {
      mark();
    } else if (b == 0xFE) {
      // 0xFE followed by a count n stands for 4 * n marks, which is what the FrameMarks
      // expectations encode.
      const auto n = static_cast<uint8_t>(log.at(++i));
      for (int k = 0; k < 4 * n; ++k) mark();
    } else {
      EXPECT_LT(b, 14) << "at " << i;
      EXPECT_TRUE(open) << "register item before any mark";
      regs[b] = static_cast<uint8_t>(log.at(++i));
    }
  }
  if (open) frames.push_back(regs);
  return frames;
}

// Every frame of the song, however long.
Frames PlayedFrames(TModule& m) { return RecordRegisterFrames(m, 1 << 30); }

}  // namespace

TEST(PSGWriter, ModuleWithoutPositionsIsTheHeaderAlone) {
  ModulePtr m = NewModule();
  // A module without positions yields only the 16-byte header, the signature and twelve zero
  // bytes, with no frame marks.
  EXPECT_EQ(Psg(*m), std::string("PSG\x1A", 4) + std::string(12, '\0'));
}

// Runs of four marks pack into 0xFE n, with n up to 255, and the rest are single 0xFF bytes. So 10
// = 4 * 2 + 2, 1100 = 4 * 255 + 4 * 20, 1023 = 1020 + 3, and 2044 = 2 * 1020 + 4 * 1.
TEST(PSGWriter, FrameMarks) {
  EXPECT_EQ(Marks(0), "");
  EXPECT_EQ(Marks(1), "\xFF");
  EXPECT_EQ(Marks(10), "\xFE\x02\xFF\xFF");
  EXPECT_EQ(Marks(1100), "\xFE\xFF\xFE\x14");
  EXPECT_EQ(Marks(1020), "\xFE\xFF");
  EXPECT_EQ(Marks(1023), "\xFE\xFF\xFF\xFF\xFF");
  EXPECT_EQ(Marks(2044), "\xFE\xFF\xFE\xFF\xFE\x01");
}

// Both note rows set shape 14, and the second frame still stores it even though the value repeats.
// Row 2 sets no envelope, so its frame decodes to 255.
TEST(PSGWriter, EnvelopeShapeIsWrittenInEveryFrameThatSetsIt) {
  TModuleBuilder b;
  b.Positions({0});
  b.Pattern(0, 3);
  b.Module().InitialDelay = 1;
  for (int row = 0; row < 2; ++row) {
    b.Cell(0, row, 0) = NoteCell(24, 1, 15);
    b.Cell(0, row, 0).Envelope = 14;
    b.Row(0, row).Envelope = 0x0120;
  }
  b.Cell(0, 2, 0) = NoteCell(26);
  const std::string log = Psg(b.Module());
  const Frames frames = DecodePsg(log);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0][ay::kRegEnvelopeShape], 14);
  EXPECT_EQ(frames[1][ay::kRegEnvelopeShape], 14);
  EXPECT_EQ(frames[2][ay::kRegEnvelopeShape], 255);
  EXPECT_EQ(frames, PlayedFrames(b.Module()));
}

TEST(PSGWriter, ReadsBackAsThePlayedFramesOfRealSongs) {
  const std::filesystem::path dir = TestDataPath("modules/pt3");
  AYT_NEED_TESTDATA(dir);
  for (const char* name : {"deater_dos33fsprogs_BH.PT3", "robcode72_Hansolo_3ABTPA_.pt3",
                           "zxwanderer_zx-engine-xl_keyjee.pt3"}) {
    std::ifstream in(dir / name, std::ios::binary);
    TSpeccyModule image;
    // Reads at most kImageSize bytes into the image, and LoadPT3 is given the count actually read.
    in.read(reinterpret_cast<char*>(image.Bytes.data()), kImageSize);
    ModulePtr m = NewModule();
    ModulePtr m2;
    ASSERT_TRUE(LoadPT3(image, static_cast<int32_t>(in.gcount()), *m, m2)) << name;
    const std::string log = Psg(*m);
    const Frames played = PlayedFrames(*m);
    ASSERT_GT(played.size(), 100u) << name;
    EXPECT_EQ(DecodePsg(log), played) << name;
    EXPECT_LT(log.size(), played.size() * 14) << name;   // only changes are stored
  }
}

// The process id in the name keeps runs in separate processes from sharing one file. The file is
// removed before the comparison, so a failing check leaves nothing behind.
TEST(PSGWriter, SavePSGWritesTheFile) {
  TModuleBuilder b;
  b.Positions({0});
  b.Pattern(0, 2);
  b.Cell(0, 0, 1) = NoteCell(30, 1, 12);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ayt_psg_" + std::to_string(::getpid()) + ".psg");
  SavePSG(path.string(), b.Module());
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  EXPECT_EQ(bytes, Psg(b.Module()));
}

// Ten empty frames are followed by ten frames of the note line. 0xFE 0x02 and two 0xFF mark the
// first ten frames, the third 0xFF opens frame 11, and byte 21 must already be a register index.
TEST(PSGWriter, FramesWithoutAChangeAreOnlyMarked) {
  // One empty line played for 10 ticks, then a note.
  TModuleBuilder b;
  b.Positions({0});
  b.Pattern(0, 2);
  b.Module().InitialDelay = 10;
  b.Sample(1, {ToneTick(15)});
  b.Cell(0, 1, 0) = NoteCell(48, 1, 15);
  const Frames played = PlayedFrames(b.Module());
  ASSERT_EQ(played.size(), 20u);
  TRegisterFrame silent{};
  silent[ay::kRegEnvelopeShape] = kNoEnvelopeShape;
  for (size_t f = 0; f < 10; ++f) ASSERT_EQ(played[f], silent) << "frame " << f << " changes a register";
  const std::string log = Psg(b.Module());
  // No item for the first ten frames: their marks stand before the first change.
  EXPECT_EQ(log.substr(16, 5), "\xFE\x02\xFF\xFF\xFF");
  EXPECT_LT(static_cast<uint8_t>(log.at(21)), 14);
  EXPECT_EQ(DecodePsg(log), played);
}
