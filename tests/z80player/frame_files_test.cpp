// Register-frame mode: frame counts, sample counts, the envelope byte 255,
// and the mixing of two files.
#include "z80player/frame_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "chip/timing.h"
#include "voice_test_util.h"
#include "z80player/voice_setup.h"
#include "z80player/voice_synth.h"

using namespace chipvoice;

namespace {

// A record with tone A at the given period and amplitude, envelope shape
// byte as given.
std::vector<uint8_t> Record(uint16_t tone, uint8_t amplitude, uint8_t shape = 255) {
  std::vector<uint8_t> r(14, 0);
  r[0] = static_cast<uint8_t>(tone & 0xFF);
  r[1] = static_cast<uint8_t>(tone >> 8);
  r[7] = 0x3E;  // tone A only
  r[8] = amplitude;
  r[11] = 3;    // envelope period
  r[13] = shape;
  return r;
}

// The frame files as the streams the renderer reads.
void RenderFrom(TVoiceSynth& voice, const std::vector<std::vector<uint8_t>>& files, TCapture& capture) {
  std::vector<std::istringstream> streams;
  for (const auto& f : files) streams.emplace_back(std::string(f.begin(), f.end()));
  std::vector<std::istream*> inputs;
  for (auto& s : streams) inputs.push_back(&s);
  RenderRegisterDumps(voice, inputs, capture.Sink());
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& record, size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) out.insert(out.end(), record.begin(), record.end());
  return out;
}

}  // namespace

// Each test owns the sound side of its runs; a render starts it afresh.
class FrameFiles : public ::testing::Test {
 protected:
  TCapture Render(const std::vector<std::vector<uint8_t>>& files, int32_t rate = 48000,
                  int32_t bufferLength = kBufferLength) {
    InitRenderer(Voice, "YM", rate, 1773400);
    Voice.Resampler.BufferLength = bufferLength;
    TCapture capture;
    RenderFrom(Voice, files, capture);
    return capture;
  }

  TVoiceSynth Voice;
};

TEST_F(FrameFiles, HundredRecordsGiveHundredFramesOfAbout960Samples) {
  TCapture c = Render({Repeat(Record(100, 15), 100)});
  ASSERT_EQ(c.FrameSamples.size(), 100u);
  for (size_t f = 0; f < 100; ++f) {
    EXPECT_GE(c.FrameSamples[f], 959u) << f;
    EXPECT_LE(c.FrameSamples[f], 961u) << f;
  }
  EXPECT_EQ(static_cast<int64_t>(c.Samples()), SamplesAfterTicks(100 * 4434, 302660));
  EXPECT_GT(c.Peak(), 1000);
}

TEST_F(FrameFiles, TrailingBytesOfAPartRecordAreIgnored) {
  auto file = Repeat(Record(100, 15), 100);
  file.insert(file.end(), {1, 2, 3, 4, 5});
  ASSERT_EQ(file.size(), 1405u);
  TCapture c = Render({file});
  EXPECT_EQ(c.FrameSamples.size(), 100u);
}

TEST_F(FrameFiles, NoFileOrAnEmptyFileGivesNoOutput) {
  EXPECT_TRUE(Render({}).Bytes.empty());
  EXPECT_TRUE(Render({std::vector<uint8_t>(13, 0)}).Bytes.empty());
}

TEST_F(FrameFiles, ShapeByte255KeepsTheEnvelopeRunning) {
  // Frame 2 with 255 must sound like a frame with no register change at
  // all; with the shape written again the envelope restarts.
  const auto first = Record(0, 16, 8);  // amplitude from the envelope
  auto keep = first;
  keep[13] = 255;
  auto secondFrame = [](const TCapture& c) {
    return std::vector<uint8_t>(c.Bytes.begin() + 4 * static_cast<long>(c.FrameSamples[0]),
                                c.Bytes.end());
  };
  std::vector<uint8_t> both = first;
  both.insert(both.end(), keep.begin(), keep.end());
  const auto kept = secondFrame(Render({both}));

  TCapture unchanged = Render({first});
  SynthesizeFrame(Voice);
  FlushSampleBuffer(Voice, unchanged.Sink());

  both = first;
  both.insert(both.end(), first.begin(), first.end());
  const auto restarted = secondFrame(Render({both}));
  EXPECT_EQ(kept, secondFrame(unchanged));
  EXPECT_NE(restarted, kept);
}

TEST_F(FrameFiles, TwoFilesPlayOnTwoChipsAndMix) {
  const auto loud = Repeat(Record(100, 15), 20);
  const auto silent = Repeat(Record(0, 0), 20);
  TCapture one = Render({loud});
  TCapture both = Render({loud, loud});
  EXPECT_TRUE(Voice.TwoChips);
  ASSERT_EQ(one.Samples(), both.Samples());
  // Each chip adds the same levels: twice the output, up to the rounding
  // of the filter and the interpolation.
  for (size_t i = 0; i < one.Samples(); ++i) {
    ASSERT_LE(std::abs(both.Left(i) - 2 * one.Left(i)), 3) << i;
    ASSERT_LE(std::abs(both.Right(i) - 2 * one.Right(i)), 3) << i;
  }
  TCapture withSilent = Render({loud, silent});
  EXPECT_EQ(withSilent.Bytes, one.Bytes);
  TCapture secondOnly = Render({silent, loud});
  EXPECT_EQ(secondOnly.Bytes, one.Bytes);
}

TEST_F(FrameFiles, WithOneFileChipOneIsNotHeard) {
  TCapture one = Render({Repeat(Record(100, 15), 5)});
  InitRenderer(Voice, "YM", 48000, 1773400);
  ay::SetAYRegister(Voice.Chips[1].Chip, 8, 15);
  ay::SetAYRegister(Voice.Chips[1].Chip, 7, 0x3E);
  TCapture again;
  RenderFrom(Voice, {Repeat(Record(100, 15), 5)}, again);
  EXPECT_EQ(again.Bytes, one.Bytes);
}

TEST_F(FrameFiles, ShorterSecondFileLeavesChipOneWithItsLastRegisters) {
  const auto silent = Repeat(Record(0, 0), 10);
  TCapture c = Render({silent, Repeat(Record(50, 15), 2)});
  ASSERT_EQ(c.FrameSamples.size(), 10u);
  EXPECT_EQ(Voice.Chips[1].Chip.Registers.Index[8], 15);
  // The last frame still sounds.
  int32_t peak = 0;
  for (size_t i = c.Samples() - c.FrameSamples.back(); i < c.Samples(); ++i)
    peak = std::max(peak, std::abs(static_cast<int32_t>(c.Left(i))));
  EXPECT_GT(peak, 1000);
}

TEST_F(FrameFiles, LowRatesAverageAndStillMakeEveryFrame) {
  TCapture c = Render({Repeat(Record(100, 15), 50)}, 22050);
  EXPECT_EQ(Voice.Filter.FilterMode, ay::kFilterFIRAverage);
  EXPECT_EQ(c.FrameSamples.size(), 50u);
  EXPECT_EQ(static_cast<int64_t>(c.Samples()),
            SamplesAfterTicks(50 * 4434, Voice.Resampler.SampleStep));
}

// At the highest rate the step 277.09 rounds to 277 and a frame of 4434
// ticks makes about 1,049,000 samples, more than the buffer holds: every
// frame still makes all of its samples, the buffer written out as it fills.
TEST_F(FrameFiles, FramesLargerThanTheBufferMakeAllTheirSamples) {
  constexpr int32_t kRate = 52428800;
  constexpr int32_t kFrames = 4;
  TCapture c = Render({Repeat(Record(100, 15), kFrames)}, kRate);
  const int32_t step = ay::SampleStepFor(kRate, 1773400);
  ASSERT_EQ(step, 277);
  ASSERT_GT(SamplesAfterTicks(4434, step), kBufferLength);
  EXPECT_EQ(static_cast<int64_t>(c.Samples()), SamplesAfterTicks(kFrames * 4434, step));
  EXPECT_GT(c.Peak(), 1000);
}

// However small the buffer, the output is the same bytes: a frame the full
// buffer cuts short goes on where it stopped.
TEST_F(FrameFiles, TheBufferLengthChangesNoOutputByte) {
  auto song = Repeat(Record(100, 15, 8), 3);
  const auto more = Repeat(Record(37, 16, 10), 3);
  song.insert(song.end(), more.begin(), more.end());
  for (int32_t rate : {48000, 22050}) {
    const TCapture whole = Render({song}, rate);
    ASSERT_EQ(whole.FrameSamples.size(), 6u);
    for (int32_t length : {1, 97, 960}) {
      const TCapture cut = Render({song}, rate, length);
      EXPECT_EQ(cut.Bytes, whole.Bytes) << rate << " " << length;
      EXPECT_FALSE(Voice.Resampler.FrameInterrupted);
    }
  }
}
