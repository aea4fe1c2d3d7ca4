// The FTC reader on images built here and on the real files: pairs of
// pattern and transposition, the cell codes, the ornament numbering with
// its dropped empty ornament, relative ornaments unrolled, samples, and the
// files the reader must refuse or bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/load_module.h"
#include "importers/ftc_ornament.h"
#include "importers/ftc_reader.h"
#include "support/ftc_image.h"
#include "support/import_checks.h"
#include "support/temp_file.h"

namespace {

constexpr uint8_t kEnd = 0xFF;   // channel A: end of pattern
// Cell code builders add their argument to a fixed base byte, so Orn(0) is 0xCC and Rest(0) is
// 0x40, the empty-rows code with no extra rows.
uint8_t Note(int n) { return static_cast<uint8_t>(0x60 + n); }
uint8_t Rest(int rows) { return static_cast<uint8_t>(0x40 + rows); }
uint8_t Orn(int n) { return static_cast<uint8_t>(0xCC + n); }

// Checks LoadFTC's result against expected, but returns the module in both cases so a test can
// still inspect it.
ModulePtr Load(const TFTCImageBuilder& f, bool expected = true) {
  ModulePtr m = NewModule();
  EXPECT_EQ(LoadFTC(f.Image(), *m), expected);
  return m;
}

// A one-pattern song of `f` whose channel A is `a` (then the end mark).
ModulePtr LoadChannelA(TFTCImageBuilder& f, TBytes a) {
  // The end mark goes after the caller's cells. Channels B and C each get one empty-rows code of 0
  // rows, and the song is a single position: pattern 0 at transposition 0.
  a.push_back(kEnd);
  f.Pattern(0, a, {Rest(0)}, {Rest(0)});
  f.Positions({{0, 0}});
  return Load(f);
}

// Starts from a fresh builder. Version 0 is the default; tests pass other versions where a code's
// meaning depends on it.
ModulePtr LoadChannelA(const TBytes& a, int version = 0) {
  TFTCImageBuilder f;
  f.Version(version);
  return LoadChannelA(f, a);
}

// A song whose channel A plays FTC sample i in row i, for each record.
ModulePtr LoadSampleRecords(const std::vector<TBytes>& records) {
  // Row i is the sample byte i followed by Note(0). So FTC sample i is first used in row i and,
  // numbered by first use, becomes module sample i + 1.
  TFTCImageBuilder f;
  TBytes a;
  for (size_t i = 0; i < records.size(); ++i) {
    f.Sample(static_cast<int>(i), records[i]);
    a.push_back(static_cast<uint8_t>(i));
    a.push_back(Note(0));
  }
  return LoadChannelA(f, a);
}

const TChannelLine& CellA(const TModule& m, int pattern, int row) {
  return m.Pattern(pattern)->Rows[static_cast<size_t>(row)].Channel[0];
}

// Transpositions 0, 5, 0 and -3 of one FTC pattern become three module patterns. The repeated 0
// reuses the first, so positions read 0, 1, 0, 2 and there is no pattern 3. Note 10 becomes 15 and
// 7. The sample and volume codes before it share its cell, so the pattern is one row long.
TEST(FTCReader, OneModulePatternPerPatternAndTransposition) {
  TFTCImageBuilder f;
  f.Pattern(0, {0x00, 0x2F, Note(10), kEnd}, {Rest(0)}, {Rest(0)});
  f.Positions({{0, 0}, {0, 5}, {0, 0}, {0, -3}});
  const ModulePtr m = Load(f);
  ASSERT_EQ(m->Positions.Length, 4);
  EXPECT_EQ(std::vector<int32_t>(m->Positions.Value.begin(), m->Positions.Value.begin() + 4),
            (std::vector<int32_t>{0, 1, 0, 2}));
  EXPECT_EQ(CellA(*m, 0, 0).Note, 10);
  EXPECT_EQ(CellA(*m, 1, 0).Note, 15);
  EXPECT_EQ(CellA(*m, 2, 0).Note, 7);
  EXPECT_EQ(m->Pattern(0)->Length, 1);
  EXPECT_EQ(m->Pattern(3), nullptr);
}

// The sum is taken as a signed byte and then held to 0..95. 107 + 20 = 127 clamps to 95; 107 + 21
// = 128 wraps to -128 and gives 0; 107 + 60 = 167 wraps to -89 and gives 0; 2 - 3 gives 0; 0 + 95
// stays 95.
TEST(FTCReader, TransposedNotesWrapAsASignedByteThenClamp) {
  struct TCase { int note; int transposition; int8_t expected; };
  const TCase cases[] = {{107, 20, 95}, {107, 21, 0}, {107, 60, 0}, {2, -3, 0}, {50, -10, 40}, {0, 95, 95}};
  TFTCImageBuilder f;
  std::vector<std::pair<int, int>> positions;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    // Each case gets its own pattern and position, so one load checks every sum.
    f.Pattern(i, {Note(cases[i].note), kEnd}, {Rest(0)}, {Rest(0)});
    positions.emplace_back(i, cases[i].transposition);
  }
  f.Positions(positions);
  const ModulePtr m = Load(f);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    EXPECT_EQ(CellA(*m, i, 0).Note, cases[i].expected) << cases[i].note << "+" << cases[i].transposition;
  }
}

TEST(FTCReader, VolumeZeroIsStoredAsOne) {
  // Codes 0x2F and 0x25 give 15 and 5, so a volume code carries its value in the low nibble; 0x20
  // would give 0 and is stored as 1.
  const ModulePtr m = LoadChannelA({0x20, Note(0), 0x2F, Note(0), 0x25, Note(0)});
  EXPECT_EQ(CellA(*m, 0, 0).Volume, 1);
  EXPECT_EQ(CellA(*m, 0, 1).Volume, 15);
  EXPECT_EQ(CellA(*m, 0, 2).Volume, 5);
}

TEST(FTCReader, ReleaseAndEmptyRows) {
  const ModulePtr m = LoadChannelA({Note(3), Rest(2), 0x30, Note(4)});
  // Row 0 note; row 1 the empty-rows code (no note), rows 2 and 3 skipped.
  EXPECT_EQ(CellA(*m, 0, 0).Note, 3);
  EXPECT_EQ(CellA(*m, 0, 1).Note, kNoNote);
  EXPECT_EQ(CellA(*m, 0, 2), EmptyChannelLine);
  // 0x30 is the release code and fills row 4 by itself. The note after it is row 5, which makes
  // six rows in all.
  EXPECT_EQ(CellA(*m, 0, 4).Note, kReleaseNote);
  EXPECT_EQ(CellA(*m, 0, 5).Note, 4);
  EXPECT_EQ(m->Pattern(0)->Length, 6);
}

// A cell keeps only one additional command. A pending portamento (0xEE) beats a speed code before
// or after it, is dropped by an empty-rows code, and is replaced by a later slide. A slide operand
// is 16 bits, low byte first. A positive value becomes a slide down by its low 8 bits; a negative
// one becomes a slide up by its magnitude, so -5 (0xFFFB) gives 5 and -32768 gives 0.
TEST(FTCReader, OneCommandPerCellAndPendingPortamentoWins) {
  struct TCase { TBytes cell; TAdditionalCommand expected; const char* what; };
  const TCase cases[] = {
      {{0xEE, 7, Rest(0)}, {}, "portamento cancelled by the empty-rows code"},
      {{0xEE, 7, 0xF2, 9, Note(0)}, {kCmdPortamento, 1, 7}, "portamento wins over speed"},
      {{0xF2, 9, 0xEE, 7, Note(0)}, {kCmdPortamento, 1, 7}, "portamento wins over an earlier speed"},
      {{0xEE, 3, 0xED, 0x02, 0x00, Note(0)}, {kCmdSlideDown, 1, 2}, "a slide cancels the portamento"},
      {{0xED, 0x23, 0x01, Note(0)}, {kCmdSlideDown, 1, 0x23}, "slide by +0x123: low 8 bits"},
      {{0xED, 0xFB, 0xFF, Note(0)}, {kCmdSlideUp, 1, 5}, "slide by -5"},
      {{0xED, 0x00, 0x80, Note(0)}, {kCmdSlideUp, 1, 0}, "slide by -32768"},
      {{0xED, 0x10, 0x00, 0xF5, 0x06, Note(0)}, {kCmdSpeed, 1, 6}, "speed replaces the slide, its delay stays"},
      {{0xF1, 4, Note(0)}, {kCmdSpeed, 0, 4}, "speed"},
  };
  for (const TCase& c : cases) {
    // Each cell is loaded as a song of its own, so one case's pending state cannot reach the next.
    const ModulePtr m = LoadChannelA(c.cell);
    EXPECT_EQ(CellA(*m, 0, 0).Command, c.expected) << c.what;
  }
}

// 0x3A sets envelope shape 10 and is followed by a 16-bit period, low byte first, which is stored
// on the row as 0x1234. 0x3F in the next cell gives 15 with no period bytes, and the ornament
// chosen by Orn(1) carries over into row 1.
TEST(FTCReader, EnvelopeCodesSetShapePeriodAndOrnament) {
  TFTCImageBuilder f;
  f.Ornament(1, FTCOrnamentRecord(0, {Abs(12)}));
  f.Pattern(0, {Orn(1), 0x3A, 0x34, 0x12, Note(0), 0x3F, Note(1), kEnd}, {Rest(0)}, {Rest(0)});
  f.Positions({{0, 0}});
  const ModulePtr m = Load(f);
  EXPECT_EQ(CellA(*m, 0, 0).Envelope, 10);
  EXPECT_EQ(CellA(*m, 0, 0).Ornament, 1);
  EXPECT_EQ(m->Pattern(0)->Rows[0].Envelope, 0x1234);
  EXPECT_EQ(CellA(*m, 0, 1).Envelope, 15);
  EXPECT_EQ(CellA(*m, 0, 1).Ornament, 1);
}

TEST(FTCReader, NoiseOperandFEByVersion) {
  // Below version 8 it is a noise value (0xFE AND 0x1F).
  const ModulePtr old = LoadChannelA({0xEF, 0xFE, Note(0), 0xEF, 0x25, Note(0), Note(0)}, 7);
  EXPECT_EQ(old->Pattern(0)->Rows[0].Noise, 30);
  EXPECT_EQ(old->Pattern(0)->Rows[1].Noise, 5);
  // Row 2 has no noise code, yet it keeps 5: the last noise value persists into later rows.
  EXPECT_EQ(old->Pattern(0)->Rows[2].Noise, 5);

  // From version 8 it asks for the channel's envelope again in that row;
  // when several channels ask, the last of A, B, C is the one served.
  TFTCImageBuilder f;
  f.Version(8);
  f.Ornament(1, FTCOrnamentRecord(0, {Abs(12)}));
  // Channel A sets noise 3, ornament 1, and envelope shape 2 with period 0x1234 in row 0, then
  // asks again in rows 1 and 2. Channel B switches its envelope off with 0x3F and asks in row 2.
  f.Pattern(0, {0xEF, 0x03, Orn(1), 0x32, 0x34, 0x12, Note(0), 0xEF, 0xFE, Note(0), 0xEF, 0xFE, Note(0), kEnd},
            {0x3F, Note(5), Rest(0), 0xEF, 0xFE, Note(0)}, {Rest(3)});
  f.Positions({{0, 0}});
  const ModulePtr m = Load(f);
  const TPatternRow& row1 = m->Pattern(0)->Rows[1];
  // Row 1 is served from A: shape 2, ornament 1 and the period are written again. Noise stays 3
  // because the 0xFE request sets no noise value.
  EXPECT_EQ(row1.Noise, 3);
  EXPECT_EQ(row1.Channel[0].Envelope, 2);
  EXPECT_EQ(row1.Channel[0].Ornament, 1);
  EXPECT_EQ(row1.Envelope, 0x1234);
  const TPatternRow& row2 = m->Pattern(0)->Rows[2];   // B asked last, its envelope is off
  EXPECT_EQ(row2.Channel[0].Envelope, 0);
  EXPECT_EQ(row2.Channel[1].Envelope, 0);
  EXPECT_EQ(row2.Envelope, 0);

  // Without an envelope set in the pattern the request does nothing.
  const ModulePtr none = LoadChannelA({0xEF, 0xFE, Note(0)}, 9);
  EXPECT_EQ(CellA(*none, 0, 0).Envelope, 0);
  EXPECT_EQ(none->Pattern(0)->Rows[0].Envelope, 0);
}

// FTC ornament 0 is empty and gets no module number, so FTC 1 and 2 become module 1 and 2, and
// slots 0 and 3 stay null. Choosing the empty ornament turns the envelope off (15) unless the cell
// sets one, as 0x31 with period 0x0100 does for row 2.
TEST(FTCReader, EmptyOrnamentIsDroppedAndTheOthersCloseUp) {
  TFTCImageBuilder f;   // FTC ornament 0 is the builder's single 0 step
  f.Ornament(1, FTCOrnamentRecord(0, {Abs(12)}));
  f.Ornament(2, FTCOrnamentRecord(0, {Abs(7)}));
  f.Pattern(0, {Orn(0), Note(0), Orn(1), Note(0), Orn(0), 0x31, 0x00, 0x01, Note(0), Orn(2), Note(0), kEnd},
            {Rest(3)}, {Rest(3)});
  f.Positions({{0, 0}});
  const ModulePtr m = Load(f);
  EXPECT_EQ(CellA(*m, 0, 0).Ornament, 0);
  EXPECT_EQ(CellA(*m, 0, 0).Envelope, 15);   // no envelope field: switched off
  EXPECT_EQ(CellA(*m, 0, 1).Ornament, 1);
  EXPECT_EQ(CellA(*m, 0, 2).Ornament, 0);
  EXPECT_EQ(CellA(*m, 0, 2).Envelope, 1);    // its own envelope stays
  EXPECT_EQ(CellA(*m, 0, 3).Ornament, 2);
  ASSERT_NE(m->Ornament(1), nullptr);
  ASSERT_NE(m->Ornament(2), nullptr);
  EXPECT_EQ(m->Ornament(1)->Steps[0], 12);
  EXPECT_EQ(m->Ornament(2)->Steps[0], 7);
  EXPECT_EQ(m->Ornament(3), nullptr);
  EXPECT_EQ(m->Ornament(0), nullptr);
}

// Seventeen non-empty ornaments, FTC 0 to 16, each with its own first step. Since none is dropped,
// FTC 0 to 14 keep numbers 1 to 15, which are checked here through their first step.
TEST(FTCReader, SixteenOrnamentsWithoutAnEmptyOneKeepFifteen) {
  TFTCImageBuilder f;
  TBytes a;
  for (int i = 0; i <= 16; ++i) {
    f.Ornament(i, FTCOrnamentRecord(0, {Abs(i + 1)}));
    a.push_back(Orn(i));
    a.push_back(Note(0));
  }
  const ModulePtr m = LoadChannelA(f, a);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(CellA(*m, 0, i).Ornament, i + 1);
    ASSERT_NE(m->Ornament(i + 1), nullptr);
    EXPECT_EQ(m->Ornament(i + 1)->Steps[0], i + 1);
  }
  EXPECT_EQ(CellA(*m, 0, 15).Ornament, 0);   // the 16th provisional number is dropped
  EXPECT_EQ(CellA(*m, 0, 16).Ornament, 0);   // the 17th got none
  EXPECT_EQ(m->Ornament(0), nullptr);
}

// Places a single ornament record in a fresh image and unrolls it from the offset Append returned,
// without building the rest of an FTC file.
TFTCOrnament Unroll(const TBytes& record) {
  TImageBuilder b;
  const uint16_t at = b.Append(record);
  return UnrollFTCOrnament(b.Image, at);
}

// Only the first Length steps are meaningful, so just those are copied for comparison.
std::vector<int> Steps(const TFTCOrnament& o) {
  return std::vector<int>(o.Steps.begin(), o.Steps.begin() + o.Length);
}

// The loop part starts at step 1. +3 then -3 brings the value back to 5, the value it entered
// with. A second pass would repeat the first, so unrolling stops at 5, 8, 5 with Loop 1.
TEST(FTCOrnamentUnroller, LoopPartThatReturnsEndsAfterOnePass) {
  const TFTCOrnament o = Unroll(FTCOrnamentRecord(1, {Abs(5), Rel(3), Rel(-3)}));
  EXPECT_EQ(Steps(o), (std::vector<int>{5, 8, 5}));
  EXPECT_EQ(o.Loop, 1);
}

// A loop of absolute steps from step 0 is written out twice, 7 9 7 9. Loop points at index 2, the
// start of the second pass.
TEST(FTCOrnamentUnroller, AbsoluteLoopIsPlayedTwiceAndTheLastPassCounts) {
  const TFTCOrnament o = Unroll(FTCOrnamentRecord(0, {Abs(7), Abs(9)}));
  EXPECT_EQ(Steps(o), (std::vector<int>{7, 9, 7, 9}));
  EXPECT_EQ(o.Loop, 2);
}

// After 0, each pass of +1 +1 enters at steps 1, 3, ..., 95. Step 96 would hold 96, which is out
// of range, so unrolling stops at 96 steps with Loop at 95, where the last pass began.
TEST(FTCOrnamentUnroller, AccumulatingLoopRunsUntilTheValueLeavesTheRange) {
  const TFTCOrnament o = Unroll(FTCOrnamentRecord(1, {Abs(0), Rel(1), Rel(1)}));
  ASSERT_EQ(o.Length, 96);   // 0..95; 96 is out of range
  for (int i = 0; i < o.Length; ++i) EXPECT_EQ(o.Steps[static_cast<size_t>(i)], i);
  EXPECT_EQ(o.Loop, 95);
}

// After -90, the loop part (+1, -1, +1, 0) gains 1 every four steps, so it neither returns nor
// leaves the range. Pass k enters at step 1 + 4k with value -89 + k; pass k = 63 enters at step
// 253 with -26 before the 255-step cap ends it.
TEST(FTCOrnamentUnroller, AccumulatingLoopStopsAt255Steps) {
  const TFTCOrnament o = Unroll(FTCOrnamentRecord(1, {Rel(-90), Rel(1), Rel(-1), Rel(1), Rel(0)}));
  EXPECT_EQ(o.Length, 255);
  EXPECT_EQ(o.Loop, 253);   // passes enter the loop part at steps 1, 5, 9, ...
  EXPECT_EQ(o.Steps[0], -90);
  EXPECT_EQ(o.Steps[253], -89 + 63);   // each pass enters one higher than the last
}

// Only a lone 0 step counts as empty; 3 then -3 ends at 0 but is not empty. -96 unrolls to zero
// steps, which is also not empty, yet it becomes a module ornament of one 0 step looping on
// itself.
TEST(FTCOrnamentUnroller, EmptyAndStepless) {
  EXPECT_TRUE(IsEmptyFTCOrnament(Unroll(FTCOrnamentRecord(0, {Abs(0)}))));
  EXPECT_FALSE(IsEmptyFTCOrnament(Unroll(FTCOrnamentRecord(0, {Abs(3), Rel(-3)}))));
  EXPECT_FALSE(IsEmptyFTCOrnament(Unroll(FTCOrnamentRecord(0, {Abs(4)}))));
  const TFTCOrnament none = Unroll(FTCOrnamentRecord(0, {Rel(-96)}));
  EXPECT_EQ(none.Length, 0);
  EXPECT_FALSE(IsEmptyFTCOrnament(none));
  const TOrnament made = FTCModuleOrnament(none);
  EXPECT_EQ(made.Length, 1);
  EXPECT_EQ(made.Steps[0], 0);
  EXPECT_EQ(made.Loop, 0);
}

// Each five-byte tick becomes a one-tick sample record. LoadSampleRecords plays record i in row i,
// so case i ends up as the first tick of module sample i + 1.
TEST(FTCReader, SampleTicks) {
  struct TCase { TFTCTick bytes; TSampleTick expected; };
  TSampleTick noisy;
  noisy.NoiseOn = true;
  noisy.NoiseEnvelopeShift = -13;
  noisy.NoiseEnvelopeAccumulate = true;
  // A 12-bit tone shift with its top bit set reads as negative: 0xA34 - 0x1000 = -1484.
  noisy.ToneShift = 0xA34 - 0x1000;
  noisy.ToneAccumulate = true;
  noisy.ToneOn = true;
  noisy.VolumeSlide = true;
  noisy.VolumeSlideUp = true;
  noisy.Volume = 12;
  TSampleTick enveloped;
  enveloped.ToneShift = 0x7FF;
  enveloped.VolumeSlide = true;
  enveloped.Volume = 3;
  enveloped.EnvelopeOn = true;
  enveloped.NoiseEnvelopeAccumulate = true;
  enveloped.NoiseEnvelopeShift = -128;   // -(-128) in 8 bits
  TSampleTick envelopeShift;
  envelopeShift.ToneOn = true;
  envelopeShift.Volume = 5;
  envelopeShift.EnvelopeOn = true;
  envelopeShift.NoiseEnvelopeShift = -3;
  TSampleTick noiseWithEnvelope;
  noiseWithEnvelope.NoiseOn = true;
  noiseWithEnvelope.NoiseEnvelopeShift = 5;   // the noise shift, not b4
  noiseWithEnvelope.ToneOn = true;
  noiseWithEnvelope.EnvelopeOn = true;
  const TCase cases[] = {
      {{0x93, 0x34, 0x8A, 0x2C, 0x05}, noisy},
      {{0x40, 0xFF, 0x47, 0xF3, 0x80}, enveloped},
      {{0x40, 0x00, 0x00, 0x45, 0x03}, envelopeShift},
      {{0x05, 0x00, 0x00, 0x40, 0x03}, noiseWithEnvelope},
  };
  std::vector<TBytes> records;
  // Loop 0, last 0 and a single tick per record, so only the tick bytes differ between the
  // samples.
  for (const TCase& c : cases) records.push_back(FTCSampleRecord(0, 0, {c.bytes}));
  const ModulePtr m = LoadSampleRecords(records);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CellA(*m, 0, i).Sample, i + 1);
    ASSERT_NE(m->Sample(i + 1), nullptr);
    EXPECT_EQ(m->Sample(i + 1)->Ticks[0], cases[i].expected);
  }
}

TEST(FTCReader, SampleLengthAndLoopAreCapped) {
  struct TCase { uint8_t loop; uint8_t last; uint8_t length; uint8_t expectedLoop; };
  // Length is min(last, 63) + 1 and the loop is held below it. Loop 200 with last 255 gives 64 and
  // 63; loop 70 with last 9 gives 10 and 9; loop 0 with last 0 gives a single tick.
  const TCase cases[] = {{200, 255, 64, 63}, {5, 100, 64, 5}, {70, 9, 10, 9}, {2, 63, 64, 2}, {0, 0, 1, 0}};
  std::vector<TBytes> records;
  for (const TCase& c : cases) {
    // Every record carries all 64 ticks, so only the loop and last bytes decide the length.
    records.push_back(FTCSampleRecord(c.loop, c.last, std::vector<TFTCTick>(64, kFTCPlainTick)));
  }
  const ModulePtr m = LoadSampleRecords(records);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    ASSERT_NE(m->Sample(i + 1), nullptr);
    EXPECT_EQ(m->Sample(i + 1)->Length, cases[i].length) << i;
    EXPECT_EQ(m->Sample(i + 1)->Loop, cases[i].expectedLoop) << i;
  }
}

TEST(FTCReader, SamplesNumberedByFirstUseUpTo31) {
  TFTCImageBuilder f;
  TBytes a;
  // Rows use FTC samples 31 down to 0, so first-use numbering reverses them: FTC 31 becomes 1, FTC
  // 1 becomes 31, and FTC 0, the 32nd, is left out.
  for (int i = 31; i >= 0; --i) {   // FTC samples 31, 30, ..., 0
    a.push_back(static_cast<uint8_t>(i));
    a.push_back(Note(0));
  }
  const ModulePtr m = LoadChannelA(f, a);
  for (int row = 0; row < 31; ++row) EXPECT_EQ(CellA(*m, 0, row).Sample, row + 1);
  EXPECT_EQ(CellA(*m, 0, 31).Sample, 0);   // the 32nd sample gets no number
  // Every module sample slot is present even though the builder was given no sample records.
  for (int s = 1; s <= kSampleSlots; ++s) EXPECT_NE(m->Sample(s), nullptr) << s;
}

TEST(FTCReader, HeaderFields) {
  struct TCase { int version; uint8_t tableByte; uint8_t expectedTable; };
  // Byte 50 is the note table and byte 69 the initial delay. Version 6 gives table 1 even with
  // byte 2. From version 7, a table byte of 2 is kept, while 0 or 1 give 1.
  const TCase cases[] = {{7, 2, 2}, {9, 2, 2}, {6, 2, 1}, {7, 1, 1}, {8, 0, 1}};
  for (const TCase& c : cases) {
    TFTCImageBuilder f;
    f.Version(c.version);
    f.Byte(50, c.tableByte);
    f.Byte(69, 6);
    f.Pattern(0, {Note(0), kEnd}, {Rest(0)}, {Rest(0)});
    f.Positions({{0, 0}});
    const ModulePtr m = Load(f);
    EXPECT_EQ(m->NoteTable, c.expectedTable) << c.version << "/" << int(c.tableByte);
    EXPECT_EQ(m->InitialDelay, 6);
  }
  // A version field that is not "0" and a digit reads as version 0.
  TFTCImageBuilder odd;
  odd.Byte(67, '1');
  odd.Byte(68, '7');
  odd.Byte(50, 2);
  // Read as version 0, the image ignores the table byte of 2 and keeps table 1.
  EXPECT_EQ(Load(odd)->NoteTable, 1);
}

TEST(FTCReader, NameSplitsIntoTitleAndAuthor) {
  struct TCase { std::string name; std::string title; std::string author; };
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop";   // 42 characters
  // The name field is 42 characters. Leading spaces are dropped, the next 32 characters are the
  // title, and the rest is the author. Trailing spaces go from both, but the author keeps its
  // leading space, as " X" shows.
  const TCase cases[] = {
      {std::string(42, ' '), "", ""},
      {full, full.substr(0, 32), full.substr(32)},
      {"   Short name" + std::string(29, ' '), "Short name", ""},
      {"  " + full.substr(0, 32) + " X" + std::string(6, ' '), full.substr(0, 32), " X"},
  };
  for (const TCase& c : cases) {
    TFTCImageBuilder f;
    f.Name(c.name);
    const ModulePtr m = Load(f);
    EXPECT_EQ(m->Title, c.title) << c.name;
    EXPECT_EQ(m->Author, c.author) << c.name;
  }
}

TEST(FTCReader, LoopPositionAtOrPastTheEndIsTheLast) {
  // Byte 70 is the loop position. With three positions, 1 stays 1, while 3 and 9, at or past the
  // end, both become 2.
  for (const auto& [loopByte, expected] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{9, 2}}) {
    TFTCImageBuilder f;
    f.Byte(70, static_cast<uint8_t>(loopByte));
    f.Pattern(0, {Note(0), kEnd}, {Rest(0)}, {Rest(0)});
    f.Positions({{0, 0}, {0, 1}, {0, 2}});
    EXPECT_EQ(Load(f)->Positions.Loop, expected) << loopByte;
  }
}

// Even with a loop byte of 4, an empty position list loads successfully with Loop 0 and builds no
// pattern.
TEST(FTCReader, NoPositionsGivesAnEmptySong) {
  TFTCImageBuilder f;
  f.Byte(70, 4);
  const ModulePtr m = Load(f);
  EXPECT_EQ(m->Positions.Length, 0);
  EXPECT_EQ(m->Positions.Loop, 0);
  EXPECT_EQ(m->Pattern(0), nullptr);
}

// Ninety-one positions of pattern 0, with transpositions 0 to 89 and then 0 again. Only 85 are
// read, and each new transposition makes a new module pattern, so positions are 0 to 84 and
// pattern 84 exists.
TEST(FTCReader, PositionListEndsAtThe86thPair) {
  TFTCImageBuilder f;
  f.Pattern(0, {Note(0), kEnd}, {Rest(0)}, {Rest(0)});
  std::vector<std::pair<int, int>> positions;
  for (int t = 0; t < 90; ++t) positions.emplace_back(0, t);
  positions.emplace_back(0, 0);
  f.Positions(positions);
  const ModulePtr m = Load(f);
  ASSERT_EQ(m->Positions.Length, 85);
  for (int i = 0; i < 85; ++i) EXPECT_EQ(m->Positions.Value[static_cast<size_t>(i)], i);
  EXPECT_NE(m->Pattern(84), nullptr);
}

TEST(FTCReader, StreamsThatNeverEndOrLapTheImageAreRefusedThroughTheFrontEnd) {
  // Every byte a volume code: the one position (pattern 0x20, transposition
  // 0x20) has a channel A that never ends a cell anywhere in the image; with
  // one note in the image, every cell after the first reads a whole lap.
  for (const bool oneNote : {false, true}) {
    TBytes file(kImageSize, 0x20);
    file[214] = 0xFF;
    if (oneNote) file[0x9000] = Note(0);
    const TTempFile song("endless.ftc", file);
    TLoadedModules loaded;
    // Both images are written to a temporary file and loaded through LoadModuleFile, and both must
    // report NoConvert.
    EXPECT_EQ(LoadModuleFile(song.Path(), loaded), TLoadStatus::NoConvert) << oneNote;
  }
}

// A mixed version 8 song: a four-tick sample looping on tick 1, a relative ornament, transposed
// repeats of two patterns and loop position 1. It is checked by ExpectPlaysAndRoundTrips.
TEST(FTCReader, FixturePlaysAndRoundTrips) {
  TFTCImageBuilder f;
  f.Version(8);
  f.Sample(1, FTCSampleRecord(1, 3, {{0x40, 0x10, 0x80, 0x0F, 0}, {0x02, 0x00, 0x00, 0x2C, 0},
                                     {0x40, 0xF0, 0x8F, 0x0B, 0}, {0x40, 0x00, 0x00, 0x48, 0x02}}));
  f.Ornament(3, FTCOrnamentRecord(1, {Abs(0), Rel(4), Rel(3)}));
  f.Pattern(0, {0x01, 0x2E, Orn(3), Note(36), Rest(1), 0xEE, 4, Note(40), 0x3F, Orn(0), Note(43), 0xF2, 5, 0x30, kEnd},
            {0x00, 0x2A, 0xED, 0x20, 0x00, Note(24), Rest(2), 0x3C, 0x80, 0x00, Note(12), Rest(0)},
            {0x01, 0xEF, 0x07, Note(48), 0xEF, 0xFE, Rest(1), 0x2C, Note(50), Note(52)});
  f.Pattern(1, {0x00, 0x2F, Note(60), Rest(3), 0x30, kEnd}, {Rest(5)}, {0x01, Note(30), Rest(4)});
  f.Positions({{0, 0}, {1, 2}, {0, -5}, {1, 2}});
  f.Byte(70, 1);
  ModulePtr m = Load(f);
  ExpectPlaysAndRoundTrips(*m, "FTC fixture");
}

// Runs the shared real-file check over the files in modules/ftc with the FTCFile type.
TEST(FTCReader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/ftc", FTCFile); }

}  // namespace
