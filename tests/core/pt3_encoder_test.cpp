/*
 * Checks the bytes EncodePT3ChannelStream produces for one channel of a pattern, along with the
 * samples and ornaments it marks as used. Cell and WithCommand build channel cells. One Encode
 * overload takes a module and a caller-held TPT3SlideState; the other creates a fresh module with
 * a chosen level and note table and a fresh slide state. Parameterized suites cover portamento
 * distances across rows and the bytes of each command.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/model.h"
#include "core/pt3_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Indices into a row's Channel array.
constexpr int kA = 0, kB = 1, kC = 2;

struct Encoded {
  Bytes bytes;
  TPT3UsedMarks used;
};

TChannelLine Cell(int8_t note, uint8_t sample = 0, int8_t volume = 0) {
  TChannelLine c;
  c.Note = note;
  c.Sample = sample;
  c.Volume = volume;
  return c;
}

TChannelLine WithCommand(TChannelLine c, uint8_t number, uint8_t delay, uint8_t parameter) {
  c.Command = {number, delay, parameter};
  return c;
}

// lastNoise starts at 0 on each call, so the noise of the first row is compared with 0. The slide
// state is passed by reference, so a caller can preset it, as the negative-distance test does.
Encoded Encode(const TPattern& p, int channel, const TModule& m, TPT3SlideState& slide) {
  Encoded e;
  uint8_t lastNoise = 0;
  e.bytes = EncodePT3ChannelStream(p, channel, m, slide, lastNoise, e.used);
  return e;
}

// Defaults to level 1 and note table 0, with a fresh slide state so that no distance carries in.
Encoded Encode(const TPattern& p, int channel, int32_t level = 1, uint8_t noteTable = 0) {
  ModulePtr m = NewModule();
  m->FeaturesLevel = level;
  m->NoteTable = noteTable;
  TPT3SlideState slide;
  return Encode(p, channel, *m, slide);
}

TEST(PT3Encoder, NoteWithSampleInRowZero) {
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = Cell(36, 1);
  const Encoded e = Encode(*p, kA);
  EXPECT_EQ(e.bytes, (Bytes{0xD1, 0xB1, 0x40, 0x74, 0x00}));
  EXPECT_TRUE(e.used.Samples[1]);
}

// Channels A and C give identical bytes for the same cell, since this pattern has nothing that
// differs by channel.
TEST(PT3Encoder, VolumeAndSameStreamInAnotherChannel) {
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = Cell(36, 1, 15);
  const Bytes expected{0xD1, 0xCF, 0xB1, 0x40, 0x74, 0x00};
  EXPECT_EQ(Encode(*p, kA).bytes, expected);
  auto q = NewPattern();
  q->Rows[0].Channel[kC] = Cell(36, 1, 15);
  EXPECT_EQ(Encode(*q, kC).bytes, expected);
}

// Row 10 repeats the envelope-off state with ornament 0 and adds no entry of its own; ornament 0
// is still marked used.
TEST(PT3Encoder, EnvelopeOffWithOrnamentZeroThenFoldedRepeat) {
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = Cell(36);
  p->Rows[0].Channel[kA].Envelope = 15;
  p->Rows[10].Channel[kA].Envelope = 15;  // envelope already off, ornament 0: folded
  const Encoded e = Encode(*p, kA);
  EXPECT_EQ(e.bytes, (Bytes{0x40, 0xB0, 0xB1, 0x40, 0x74, 0x00}));
  EXPECT_TRUE(e.used.Ornaments[0]);
}

// Row 5's speed 0 adds no bytes, as in the speedZero command case.
TEST(PT3Encoder, SpeedCommands) {
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = WithCommand(Cell(36), kCmdSpeed, 0, 6);
  p->Rows[5].Channel[kA] = WithCommand(Cell(kNoNote), kCmdSpeed, 0, 0);  // folded
  EXPECT_EQ(Encode(*p, kA).bytes, (Bytes{0x09, 0xB1, 0x40, 0x74, 0x06, 0x00}));
}

// Noise from row 5 onward changes only channel B's stream; channels A and C encode as if the
// pattern had no noise.
TEST(PT3Encoder, NoiseChangeStartsEntryInChannelBOnly) {
  auto p = NewPattern();
  for (int r = 5; r < 64; ++r) p->Rows[r].Noise = 7;
  EXPECT_EQ(Encode(*p, kB).bytes,
            (Bytes{0xB1, 0x05, 0xD0, 0x27, 0xB1, 0x3B, 0xD0, 0x00}));
  const Bytes quiet{0xB1, 0x40, 0xD0, 0x00};
  EXPECT_EQ(Encode(*p, kA).bytes, quiet);
  EXPECT_EQ(Encode(*p, kC).bytes, quiet);
}

TEST(PT3Encoder, NoiseAboveFiveBitsKeepsItsLowBits) {
  auto p = NewPattern();
  for (auto& row : p->Rows) row.Noise = 40;  // 0x20 + 40 would read as an ornament code
  // Only the low five bits of 40 are kept: 40 mod 32 = 8, and 0x20 + 8 = 0x28.
  EXPECT_EQ(Encode(*p, kB).bytes, (Bytes{0x28, 0xB1, 0x40, 0xD0, 0x00}));
}

// A sample on a row without a note is neither written nor marked as used.
TEST(PT3Encoder, SampleWithoutNoteIsNotWritten) {
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = Cell(kNoNote, 5);
  const Encoded e = Encode(*p, kA);
  EXPECT_EQ(e.bytes, (Bytes{0xB1, 0x40, 0xD0, 0x00}));
  EXPECT_FALSE(e.used.Samples[5]);
}

// Note 0 with sample 4, ornament 2, envelope 3 and the row's base 0x1234; both sample 4 and
// ornament 2 are marked used.
TEST(PT3Encoder, EnvelopeOrnamentAndSampleInNewStream) {
  auto p = NewPattern();
  TChannelLine c = Cell(0, 4);
  c.Envelope = 3;
  c.Ornament = 2;
  p->Rows[0].Envelope = 0x1234;
  p->Rows[0].Channel[kA] = c;
  const Encoded e = Encode(*p, kA);
  EXPECT_EQ(e.bytes, (Bytes{0x13, 0x12, 0x34, 0x08, 0x42, 0xB1, 0x40, 0x50, 0x00}));
  EXPECT_TRUE(e.used.Samples[4]);
  EXPECT_TRUE(e.used.Ornaments[2]);
}

TEST(PT3Encoder, EntryOf255Rows) {
  auto p = NewPattern();
  p->Length = 255;
  EXPECT_EQ(Encode(*p, kA).bytes, (Bytes{0xB1, 0xFF, 0xD0, 0x00}));
}

// The row count is written in one byte, so 256 rows wrap to 0, while 255 rows above fit as 0xFF.
TEST(PT3Encoder, EntryOf256RowsWritesCountZero) {
  auto p = NewPattern();
  p->Length = 256;
  EXPECT_EQ(Encode(*p, kA).bytes, (Bytes{0xB1, 0x00, 0xD0, 0x00}));
}

TEST(PT3Encoder, EmptyPatternIsEndByteAlone) {
  auto p = NewPattern();
  p->Length = 0;
  // A pattern of zero rows encodes as the end byte alone.
  EXPECT_EQ(Encode(*p, kA).bytes, (Bytes{0x00}));
}

TEST(PT3Encoder, PortamentoWithNegativeDistance) {
  // A distance of -300 carried by the slide state into a portamento without a note.
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = WithCommand(Cell(kNoNote), kCmdPortamento, 1, 5);
  ModulePtr m = NewModule();
  TPT3SlideState slide;
  slide.PortamentoDistance = -300;
  EXPECT_EQ(Encode(*p, kA, *m, slide).bytes,
            (Bytes{0x02, 0xB1, 0x40, 0xD0, 0x01, 0x2C, 0x01, 0xFB, 0xFF, 0x00}));
}

TEST(PT3Encoder, PortamentoDistanceFromNoteTable) {
  // From the start note 0 (3106 in note table 0) to note 12 (1553): -1553.
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = WithCommand(Cell(12), kCmdPortamento, 2, 7);
  EXPECT_EQ(Encode(*p, kA).bytes,
            (Bytes{0x02, 0xB1, 0x40, 0x5C, 0x02, 0x11, 0x06, 0xF9, 0xFF, 0x00}));
}

struct SlideCase {
  const char* name;
  int32_t level;
  TAdditionalCommand first;   // on row 0 with note 0
  int8_t stopNote;            // row 4: a note without a slide command, or none
  int8_t portamentoNote;      // row 8: portamento delay 1, step 1
  Bytes portamentoParameters; // after the row-8 note byte
};

class PT3EncoderSlides : public ::testing::TestWithParam<SlideCase> {};

TEST_P(PT3EncoderSlides, DistanceFollowsRows) {
  const SlideCase& k = GetParam();
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = WithCommand(Cell(0), k.first.Number, k.first.Delay, k.first.Parameter);
  p->Rows[4].Channel[kA] = Cell(k.stopNote);
  p->Rows[8].Channel[kA] = WithCommand(Cell(k.portamentoNote), kCmdPortamento, 1, 1);
  // Only the row-8 parameters are compared: as many bytes as the case lists, taken just before the
  // final end byte.
  const Bytes bytes = Encode(*p, kA, k.level).bytes;
  // The stream ends with the row-8 entry: note byte, parameters, end.
  ASSERT_GE(bytes.size(), k.portamentoParameters.size() + 1);
  const Bytes tail(bytes.end() - static_cast<long>(k.portamentoParameters.size()) - 1,
                   bytes.end() - 1);
  EXPECT_EQ(tail, k.portamentoParameters) << k.name;
}

// Note table 0: note 0 = 3106, note 12 = 1553, note 24 = 776.
INSTANTIATE_TEST_SUITE_P(
    Cases, PT3EncoderSlides,
    ::testing::Values(
        // A note without a slide stops the tone slide: 0 + 776 - 1553 = -777.
        SlideCase{"stopped", 1, {kCmdSlideDown, 2, 10}, 12, 24, {0x01, 0x09, 0x03, 0xFF, 0xFF}},
        // Without the stop the tone slide steps once per row, every 2 rows:
        // 4 steps of 10 by row 8, then 776 - 3106 on top: -40 - 2330 = -2370.
        SlideCase{"running", 1, {kCmdSlideDown, 2, 10}, kNoNote, 24, {0x01, 0x42, 0x09, 0xFF, 0xFF}},
        // A delay-0 slide takes no step, at level 2 as well: 776 - 3106 = -2330.
        SlideCase{"delay0", 2, {kCmdSlideDown, 0, 10}, kNoNote, 24, {0x01, 0x1A, 0x09, 0xFF, 0xFF}},
        // Portamento without a note keeps the distance the tone slide left: 8 rows, 4 steps of -10
        // subtracted from 0 (slide up, step -10): +40.
        SlideCase{"noNote", 1, {kCmdSlideUp, 2, 10}, kNoNote, kNoNote, {0x01, 0x28, 0x00, 0x01, 0x00}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PT3Encoder, PortamentoStepsOncePerRowUntilNextEntry) {
  // Portamento of step 100 per row from note 0 to 12 (-1553), three rows, then a
  // portamento without a note: -1553 + 3 * 100 = -1253.
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = WithCommand(Cell(12), kCmdPortamento, 1, 100);
  p->Rows[3].Channel[kA] = WithCommand(Cell(kNoNote), kCmdPortamento, 1, 100);
  EXPECT_EQ(Encode(*p, kA).bytes,
            (Bytes{0x02, 0xB1, 0x03, 0x5C, 0x01, 0x11, 0x06, 0x9C, 0xFF,
                   0x02, 0xB1, 0x3D, 0xD0, 0x01, 0xE5, 0x04, 0x9C, 0xFF, 0x00}));
}

// At level 0, a portamento on a row without a note is dropped, leaving the same bytes as an empty
// pattern.
TEST(PT3Encoder, PortamentoWithoutNoteDroppedAtLevelZero) {
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = WithCommand(Cell(kNoNote), kCmdPortamento, 1, 5);
  EXPECT_EQ(Encode(*p, kA, 0).bytes, (Bytes{0xB1, 0x40, 0xD0, 0x00}));
}

TEST(PT3Encoder, PortamentoOnReleaseDropped) {
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = WithCommand(Cell(kReleaseNote), kCmdPortamento, 1, 5);
  // Even at level 2, a portamento on a release adds no command bytes or parameters to the stream.
  EXPECT_EQ(Encode(*p, kA, 2).bytes, (Bytes{0xB1, 0x40, 0xC0, 0x00}));
}

// Each case puts one command on a row-0 note 36 in channel A. Speed 0 and the unused number 7 both
// add nothing.
struct CommandCase {
  const char* name;
  TAdditionalCommand command;
  Bytes bytes;  // of a row-0 cell with note 36 in a 64-row pattern
};

class PT3EncoderCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PT3EncoderCommands, Bytes) {
  const CommandCase& k = GetParam();
  auto p = NewPattern();
  p->Rows[0].Channel[kA] = WithCommand(Cell(36), k.command.Number, k.command.Delay,
                                       k.command.Parameter);
  EXPECT_EQ(Encode(*p, kA).bytes, k.bytes) << k.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PT3EncoderCommands,
    ::testing::Values(
        CommandCase{"slideDown", {kCmdSlideDown, 3, 0x20}, {0x01, 0xB1, 0x40, 0x74, 0x03, 0x20, 0x00, 0x00}},
        CommandCase{"slideUp", {kCmdSlideUp, 3, 0x20}, {0x01, 0xB1, 0x40, 0x74, 0x03, 0xE0, 0xFF, 0x00}},
        CommandCase{"slideUpZero", {kCmdSlideUp, 3, 0}, {0x01, 0xB1, 0x40, 0x74, 0x03, 0x00, 0xFF, 0x00}},
        CommandCase{"samplePosition", {kCmdSamplePosition, 0, 9}, {0x03, 0xB1, 0x40, 0x74, 0x09, 0x00}},
        CommandCase{"ornamentPosition", {kCmdOrnamentPosition, 0, 4}, {0x04, 0xB1, 0x40, 0x74, 0x04, 0x00}},
        CommandCase{"onOff", {kCmdOnOff, 0, 0x23}, {0x05, 0xB1, 0x40, 0x74, 0x02, 0x03, 0x00}},
        CommandCase{"envelopeSlideUp", {kCmdEnvelopeSlideUp, 2, 5}, {0x08, 0xB1, 0x40, 0x74, 0x02, 0x05, 0x00, 0x00}},
        CommandCase{"envelopeSlideDown", {kCmdEnvelopeSlideDown, 2, 5}, {0x08, 0xB1, 0x40, 0x74, 0x02, 0xFB, 0xFF, 0x00}},
        CommandCase{"speedZero", {kCmdSpeed, 0, 0}, {0xB1, 0x40, 0x74, 0x00}},
        CommandCase{"reserved", {7, 1, 1}, {0xB1, 0x40, 0x74, 0x00}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PT3Encoder, RepeatedValuesAreWrittenOnce) {
  // Same sample, volume and rows per entry again: only the note bytes follow.
  auto p = NewPattern();
  p->Length = 4;
  for (int r = 0; r < 4; ++r) p->Rows[r].Channel[kA] = Cell(static_cast<int8_t>(36 + r), 2, 9);
  EXPECT_EQ(Encode(*p, kA).bytes, (Bytes{0xD2, 0xC9, 0xB1, 0x01, 0x74, 0x75, 0x76, 0x77, 0x00}));
}

// Row 2 repeats volume 9 without a note, yet still starts its own entry rather than folding into
// row 0's.
TEST(PT3Encoder, RowWithRepeatedVolumeIsOwnEntry) {
  auto p = NewPattern();
  p->Length = 4;
  p->Rows[0].Channel[kA] = Cell(36, 0, 9);
  p->Rows[2].Channel[kA] = Cell(kNoNote, 0, 9);
  EXPECT_EQ(Encode(*p, kA).bytes, (Bytes{0xC9, 0xB1, 0x02, 0x74, 0xD0, 0x00}));
}

// Envelope off, ornament 5 and sample 3 on note 36, all in a single row-0 cell.
TEST(PT3Encoder, EnvelopeOffAndOrnamentWithSample) {
  auto p = NewPattern();
  TChannelLine c = Cell(36, 3);
  c.Envelope = 15;
  c.Ornament = 5;
  p->Rows[0].Channel[kA] = c;
  EXPECT_EQ(Encode(*p, kA).bytes, (Bytes{0xF5, 0x06, 0xB1, 0x40, 0x74, 0x00}));
}

TEST(PT3Encoder, OrnamentRewrittenWithoutNote) {
  // Same ornament on a row without a note restarts it, so it is written again.
  auto p = NewPattern();
  p->Length = 2;
  p->Rows[0].Channel[kA] = Cell(36);
  p->Rows[0].Channel[kA].Ornament = 3;
  p->Rows[1].Channel[kA].Ornament = 3;
  EXPECT_EQ(Encode(*p, kA).bytes, (Bytes{0x43, 0xB1, 0x01, 0x74, 0x43, 0xD0, 0x00}));
}

}  // namespace
