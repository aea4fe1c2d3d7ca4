// SQT reader: combinations, channel order, note and command codes, the
// decoder's repeats and skips, samples and ornaments with their loops, and
// the real files.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "importers/sqt_reader.h"
#include "devkit/image_builder.h"
#include "support/import_checks.h"

namespace {

// Per-channel part of one position entry. Head packs Pattern with Effects as bit 7, so pattern
// numbers must stay below 128. Mix packs Transposition into the high nibble and Volume into the
// low one.
struct TSQTChannelField {
  uint8_t Pattern = 1;
  uint8_t Transposition = 0;   // code 0..15
  uint8_t Volume = 0;          // code 0..15: volume 15 - code
  bool Effects = false;
};

// Fields are held in the order C, B, A because Position writes them in that order, followed by
// Delay, for seven bytes per entry (kPositionSize).
struct TSQTPositionFields {
  TSQTChannelField C, B, A;
  uint8_t Delay = 3;
};

using TSQTTick = std::array<uint8_t, 3>;

// An SQT image whose tables lie where a rebased image has them (sample
// table right after the 10-byte header).
struct TSQTImage {
  // The header word at offset 10 is also the loop pointer the constructor writes. Sample(0, ...)
  // would therefore overwrite it, which is why these tests number samples from 1.
  static constexpr uint16_t kSampleTable = 10;
  static constexpr uint16_t kOrnamentTable = 0x60;
  // 0xA0 + 2 * 128 = 0x1A0, so the pattern table holds pattern words 0..127 before the position
  // list starts.
  static constexpr uint16_t kPatternTable = 0xA0;
  static constexpr uint16_t kPositionList = 0x1A0;
  static constexpr uint32_t kPositionSize = 7;
  TImageBuilder B{0x1000};

  // Offsets 2..8 point the reader at the four tables. Offset 10 holds the loop address and starts
  // out at entry 0 of the position list; LoopAt rewrites it.
  TSQTImage() {
    B.Word(2, kSampleTable);
    B.Word(4, kOrnamentTable);
    B.Word(6, kPatternTable);
    B.Word(8, kPositionList);
    B.Word(10, kPositionList);
  }
  // 32 ticks: those given, then volume-15 tone ticks.
  void Sample(int i, uint8_t loopStart, uint8_t loopLength, std::vector<TSQTTick> ticks = {}) {
    // resize pads a short list up to 32 ticks and also cuts a longer one down to 32, so every
    // sample record is 2 + 32 * 3 = 98 bytes.
    ticks.resize(32, TSQTTick{0x0F, 0x40, 0x00});
    TBytes bytes{loopStart, loopLength};
    for (const TSQTTick& t : ticks) bytes.insert(bytes.end(), t.begin(), t.end());
    // The table slot for sample i gets the offset at which the record was appended.
    B.Word(kSampleTable + 2 * i, B.Append(bytes));
  }
  void Ornament(int i, uint8_t loopStart, uint8_t loopLength, std::vector<int8_t> steps = {}) {
    // Each step is stored as a signed byte, so an ornament record is 2 + 32 = 34 bytes: loop
    // start, loop length, then the steps.
    steps.resize(32, 0);
    TBytes bytes{loopStart, loopLength};
    for (int8_t s : steps) bytes.push_back(static_cast<uint8_t>(s));
    B.Word(kOrnamentTable + 2 * i, B.Append(bytes));
  }
  void Pattern(int p, uint8_t length, const TBytes& stream) {
    // A pattern record is its length byte followed by the raw stream. The reader does not find the
    // end of a stream from the length; the test at 305 shows only one pattern's length is used.
    B.Word(kPatternTable + 2 * p, B.Append(Concat({{length}, stream})));
  }
  static uint8_t Head(const TSQTChannelField& c) { return static_cast<uint8_t>(c.Pattern | (c.Effects ? 0x80 : 0)); }
  // Example: transposition 8 with volume code 5 gives 0x85.
  static uint8_t Mix(const TSQTChannelField& c) { return static_cast<uint8_t>(c.Transposition << 4 | c.Volume); }
  // Writes the seven bytes of entry j at kPositionList + 7 * j. No end marker is written here.
  void Position(int j, const TSQTPositionFields& f) {
    B.Bytes(kPositionList + kPositionSize * j,
            {Head(f.C), Mix(f.C), Head(f.B), Mix(f.B), Head(f.A), Mix(f.A), f.Delay});
  }
  // Example: LoopAt(2) stores 0x1A0 + 14 = 0x1AE.
  void LoopAt(int j) { B.Word(10, static_cast<uint16_t>(kPositionList + kPositionSize * j)); }
  // A refused image fails the test through EXPECT_TRUE, but the module is still returned so the
  // caller's checks run.
  ModulePtr Load() const {
    ModulePtr m = NewModule();
    EXPECT_TRUE(LoadSQT(B.Image, *m));
    return m;
  }
};

// A pattern for channels that only wait: skip 15 rows, again and again.
constexpr int kIdle = 9;
const TBytes kIdleStream{0xAF, 0xAF, 0xAF, 0xAF};

// Channel C plays the given pattern while B and A play the idle pattern. Effects stay off and
// volume and transposition codes stay 0, so positions built this way differ only in C's pattern
// and the delay.
TSQTPositionFields OnlyC(uint8_t pattern, uint8_t delay = 3) {
  TSQTPositionFields f;
  f.C.Pattern = pattern;
  f.B.Pattern = kIdle;
  f.A.Pattern = kIdle;
  f.Delay = delay;
  return f;
}

// Cell does no bounds check. The channel argument is one of kA, kB or kC below.
const TChannelLine& Cell(const TModule& m, int pattern, int row, int channel) {
  return m.Pattern(pattern)->Rows[static_cast<size_t>(row)].Channel[static_cast<size_t>(channel)];
}
constexpr int kA = 0, kB = 1, kC = 2;

// Collects one note per row up to the module pattern's Length. Rows with no note event read as -1
// in these tests.
std::vector<int> Notes(const TModule& m, int pattern, int channel) {
  std::vector<int> notes;
  for (int r = 0; r < m.Pattern(pattern)->Length; ++r) notes.push_back(Cell(m, pattern, r, channel).Note);
  return notes;
}

// Position is never called, so the reader finds no positions. The pattern and sample written here
// go unimported because nothing plays them.
TEST(SQTReader, EmptyPositionListGivesAnEmptyModule) {
  TSQTImage image;
  image.Pattern(1, 4, {0x10, 0x82});
  image.Sample(1, 0, 32);
  const ModulePtr m = image.Load();
  EXPECT_EQ(m->Positions.Length, 0);
  EXPECT_EQ(m->InitialDelay, 0);
  EXPECT_EQ(m->NoteTable, 1);
  for (int p = 0; p <= kMaxPattern; ++p) EXPECT_EQ(m->Pattern(p), nullptr) << p;
  for (int s = 1; s <= kSampleSlots; ++s) EXPECT_EQ(m->Sample(s), nullptr) << s;
  for (int o = 0; o < kOrnamentSlots; ++o) EXPECT_EQ(m->Ornament(o), nullptr) << o;
}

// Each position's channel fields plus its delay form a combination, and each new combination gets
// the next module pattern number. Trace: positions 0 and 1 are equal and map to 0; 2 (delay 4)
// maps to 1; 3, 4 and 5 each change one field and map to 2, 3 and 4; 6 repeats 2 and reuses 1; 7
// changes C's pattern and maps to 5.
TEST(SQTReader, OnePatternPerDistinctCombination) {
  TSQTImage image;
  image.Pattern(1, 1, {0xAF});
  image.Pattern(kIdle, 1, kIdleStream);
  TSQTPositionFields base = OnlyC(1, 0);   // delay 0: the initial delay comes from a later position
  std::vector<TSQTPositionFields> positions(8, base);
  positions[2].Delay = 4;
  positions[3].C.Volume = 1;
  positions[4].B.Transposition = 1;
  positions[5].A.Effects = true;
  positions[6].Delay = 4;   // as position 2
  positions[7].C.Pattern = kIdle;
  for (size_t j = 0; j < positions.size(); ++j) image.Position(static_cast<int>(j), positions[j]);
  image.LoopAt(2);
  const ModulePtr m = image.Load();
  const std::vector<int32_t> values(m->Positions.Value.begin(), m->Positions.Value.begin() + m->Positions.Length);
  EXPECT_EQ(values, (std::vector<int32_t>{0, 0, 1, 2, 3, 4, 1, 5}));
  EXPECT_EQ(m->Positions.Loop, 2);
  EXPECT_EQ(m->InitialDelay, 4);
  for (int p = 0; p <= 5; ++p) EXPECT_NE(m->Pattern(p), nullptr) << p;
  EXPECT_EQ(m->Pattern(6), nullptr);
}

// The delays 1..86 make 86 distinct combinations. Only 85 are kept, so the 86th ends the list at
// Length 85 with last value 84. Entry 86 repeats entry 0's combination but is never reached.
TEST(SQTReader, AnEightySixthCombinationEndsThePositionList) {
  TSQTImage image;
  image.Pattern(1, 1, {0xAF});
  image.Pattern(kIdle, 1, kIdleStream);
  for (int j = 0; j < 86; ++j) image.Position(j, OnlyC(1, static_cast<uint8_t>(j + 1)));
  image.Position(86, OnlyC(1, 1));   // known, but after the end
  const ModulePtr m = image.Load();
  EXPECT_EQ(m->Positions.Length, 85);
  EXPECT_EQ(m->Positions.Value[84], 84);
  EXPECT_NE(m->Pattern(84), nullptr);
}

// Pattern 1 is channel C's pattern here, and its length of 2 sets the module pattern's length.
// Pattern 2's stored 9 is ignored.
TEST(SQTReader, ChannelsTranspositionsAndVolumesComeFromThePosition) {
  TSQTImage image;
  image.Pattern(1, 2, {0x10, 0x80, 0x00, 0x80});
  image.Pattern(2, 9, {0x20, 0x80, 0x30, 0x80});   // its length byte is not used
  image.Pattern(3, 9, {0x5F, 0x80, 0x5F, 0x80});
  TSQTPositionFields f;
  f.C = {1, 8, 0};
  f.B = {2, 9, 15};
  f.A = {3, 8, 5};
  image.Position(0, f);
  f.C.Transposition = 15;
  f.B.Transposition = 12;
  f.A.Transposition = 0;
  image.Position(1, f);
  const ModulePtr m = image.Load();
  ASSERT_EQ(m->Positions.Length, 2);
  EXPECT_EQ(m->Pattern(0)->Length, 2);
  // Note code + 2 + transposition: codes 9..15 go down 1..7; limited to 0..95.
  EXPECT_EQ(Notes(*m, 0, kC), (std::vector<int>{26, 10}));
  // B has transposition 9, so it goes down 1: 0x20 = 32 + 2 - 1 = 33 and 0x30 = 48 + 2 - 1 = 49.
  // A's 0x5F gives 95 + 2 + 8 = 105, which is held at 95.
  EXPECT_EQ(Notes(*m, 0, kB), (std::vector<int>{33, 49}));
  EXPECT_EQ(Notes(*m, 0, kA), (std::vector<int>{95, 95}));
  // Transposition 15 goes down 7: 16 + 2 - 7 = 11, and 0 + 2 - 7 = -5, which is held at 0.
  EXPECT_EQ(Notes(*m, 1, kC), (std::vector<int>{11, 0}));
  EXPECT_EQ(Notes(*m, 1, kB), (std::vector<int>{30, 46}));
  EXPECT_EQ(Notes(*m, 1, kA), (std::vector<int>{95, 95}));
  // Row 0 holds each channel's volume: 15 - code, and code 15 gives 1.
  EXPECT_EQ(Cell(*m, 0, 0, kC).Volume, 15);
  // Code 15 gives 1, not 0, so a position volume never silences the channel.
  EXPECT_EQ(Cell(*m, 0, 0, kB).Volume, 1);
  EXPECT_EQ(Cell(*m, 0, 0, kA).Volume, 10);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Volume, 0);
}

// The relative codes move from the last note. Going up from 95 is held at 95, going down from 95
// gives 80, and going down from 4 is held at 0.
TEST(SQTReader, RelativeNotesStayInsideTheNotes) {
  TSQTImage image;
  image.Pattern(1, 3, {0x5D, 0x80, 0x83, 0x9F});
  image.Pattern(2, 2, {0x02, 0x80, 0x97});
  image.Pattern(kIdle, 1, kIdleStream);
  image.Position(0, OnlyC(1));
  image.Position(1, OnlyC(2));
  const ModulePtr m = image.Load();
  EXPECT_EQ(Notes(*m, 0, kC), (std::vector<int>{95, 95, 80}));
  EXPECT_EQ(Notes(*m, 1, kC), (std::vector<int>{4, 0}));
}

TEST(SQTReader, SkipCodesWaitAndRepeatTheSavedEvent) {
  TSQTImage image;
  // 0xA3: this row and three more without decoding; 0xB3: repeat now and
  // on the three rows it skips; 0xB0: repeat on this row only.
  image.Pattern(1, 11, {0x10, 0x82, 0xA3, 0xB3, 0xB0, 0x11, 0x80});
  image.Pattern(kIdle, 1, kIdleStream);
  image.Sample(1, 0, 32);
  image.Position(0, OnlyC(1));
  const ModulePtr m = image.Load();
  // Trace: row 0 is 0x10 + 2 = 18. 0xA3 blanks rows 1..4. 0xB3 repeats 18 on rows 5..8 and 0xB0 on
  // row 9. 0x11 gives 19 on row 10.
  EXPECT_EQ(Notes(*m, 0, kC), (std::vector<int>{18, -1, -1, -1, -1, 18, 18, 18, 18, 18, 19}));
  EXPECT_EQ(Cell(*m, 0, 0, kC).Sample, 1);
  EXPECT_EQ(Cell(*m, 0, 5, kC).Sample, 0);   // the sample is already current
  ExpectPlaysAndRoundTrips(*image.Load(), "skips and repeats");
}

TEST(SQTReader, RepeatWithoutASavedEventDoesNothingAndEventsCarryAcrossPatterns) {
  TSQTImage image;
  image.Pattern(1, 4, {0x81, 0xB1, 0x10, 0x82});
  image.Pattern(2, 1, {0x81});
  image.Pattern(kIdle, 1, kIdleStream);
  image.Sample(1, 0, 32);
  image.Position(0, OnlyC(1));
  image.Position(1, OnlyC(2));
  const ModulePtr m = image.Load();
  // Row 0's relative +1 starts from last note 0, giving 1. The 0xB1 on row 1 finds no saved event,
  // so that row stays empty and its skip blanks row 2 as well.
  EXPECT_EQ(Notes(*m, 0, kC), (std::vector<int>{1, -1, -1, 18}));
  EXPECT_EQ(Cell(*m, 0, 1, kC), EmptyChannelLine);
  // Pattern 2 starts with last note 0 and sample 0; its relative note
  // repeats the note event saved in pattern 1, whose tail sets sample 1.
  const TChannelLine& repeated = Cell(*m, 1, 0, kC);
  EXPECT_EQ(repeated.Note, 1);
  EXPECT_EQ(repeated.Sample, 1);
  EXPECT_EQ(repeated.Envelope, 15);
}

TSQTTick NumberedTick(int j) {
  // Volumes cycle 1..15 so that no tick is silent.
  return {static_cast<uint8_t>(j % 15 + 1), 0x40, static_cast<uint8_t>(j)};   // tone shift -j
}

TEST(SQTReader, SampleLoopsAreCopiedBehindTheThirtyTwoTicks) {
  TSQTImage image;
  std::vector<TSQTTick> ticks;
  for (int j = 0; j < 32; ++j) ticks.push_back(NumberedTick(j));
  image.Sample(1, 32, 0, ticks);
  image.Sample(2, 4, 8, ticks);
  image.Sample(3, 20, 20, ticks);
  image.Sample(4, 4, 0, ticks);    // a loop of no ticks
  image.Sample(5, 40, 1, ticks);
  image.Pattern(1, 5, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5});
  image.Pattern(kIdle, 1, kIdleStream);
  image.Position(0, OnlyC(1));
  const ModulePtr m = image.Load();
  struct TCase { int sample; int length; int loop; };
  // Sample 1 has loop start 32, meaning no loop: 33 ticks, loop 32. Sample 2 runs 4..11, so ticks
  // 32..39 copy 4..11 for length 40. Sample 3's end at 40 is held to 32, so it loops in place at
  // 20. Sample 4's empty loop gives length 32, loop 31. Sample 5's start at 40 acts like no loop.
  const TCase cases[] = {{1, 33, 32}, {2, 40, 32}, {3, 32, 20}, {4, 32, 31}, {5, 33, 32}};
  for (const TCase& c : cases) {
    const PSample s = m->Sample(c.sample);
    ASSERT_NE(s, nullptr) << c.sample;
    EXPECT_EQ(s->Length, c.length) << c.sample;
    EXPECT_EQ(s->Loop, c.loop) << c.sample;
  }
  EXPECT_EQ(m->Sample(1)->Ticks[32], EmptySampleTick);
  EXPECT_EQ(m->Sample(1)->Ticks[31].ToneShift, -31);
  // 28 = 32 - 4, the offset from each copied tick back to the loop start.
  for (int j = 32; j < 40; ++j) EXPECT_EQ(m->Sample(2)->Ticks[j], m->Sample(2)->Ticks[j - 28]) << j;
  EXPECT_EQ(m->Sample(2)->Ticks[39].ToneShift, -11);
}

TEST(SQTReader, SampleTickFields) {
  TSQTImage image;
  image.Sample(1, 0, 32,
               {{0xF5, 0xA0, 0x00},     // volume 5, noise on, noise shift 11111 = -1
                {0x83, 0x20, 0x00},     // noise shift 10000 = -16
                {0x10, 0xA0, 0x00},     // volume 0 (envelope), noise shift 00011 = 3
                {0xF5, 0x00, 0x00},     // noise off: no shift
                {0x00, 0x5A, 0xBC},     // tone on, +0xABC
                {0x00, 0x4A, 0xBC}});   // -0xABC
  image.Pattern(1, 1, {0xC1});
  image.Pattern(kIdle, 1, kIdleStream);
  image.Position(0, OnlyC(1));
  const ModulePtr m = image.Load();
  const PSample s = m->Sample(1);
  ASSERT_NE(s, nullptr);
  // Every field these six ticks don't set keeps the value of a value-initialised TSampleTick.
  TSampleTick expected[6]{};
  expected[0].Volume = 5;
  expected[0].NoiseOn = true;
  expected[0].NoiseEnvelopeShift = -1;
  expected[1].Volume = 3;
  expected[1].NoiseOn = true;
  expected[1].NoiseEnvelopeShift = -16;
  expected[1].EnvelopeOn = false;
  expected[2].EnvelopeOn = true;
  expected[2].NoiseOn = true;
  expected[2].NoiseEnvelopeShift = 3;
  expected[3].Volume = 5;
  expected[4].EnvelopeOn = true;
  expected[4].ToneOn = true;
  expected[4].ToneShift = 0xABC;
  expected[5] = expected[4];
  expected[5].ToneShift = -0xABC;
  for (int j = 0; j < 6; ++j) EXPECT_EQ(s->Ticks[j], expected[j]) << j;
}

TEST(SQTReader, OrnamentLoopsOwnOrFromTheFirstSamplePlayedWithThem) {
  TSQTImage image;
  std::vector<int8_t> steps;
  for (int j = 0; j < 32; ++j) steps.push_back(static_cast<int8_t>(j));
  image.Ornament(1, 10, 5, steps);
  image.Ornament(2, 32, 0, steps);
  image.Ornament(3, 32, 0, steps);
  image.Ornament(4, 32, 0, steps);
  image.Ornament(5, 4, 0, steps);   // a loop of no steps
  image.Sample(1, 32, 0);
  image.Sample(2, 4, 8);
  // Row 0: C plays sample 2 with ornament 2, B ornament 3 without any
  // sample, A sample 1 (no loop) with ornament 4. Row 1: C ornament 1, B 5.
  image.Pattern(1, 2, {0x10, 0xC4, 0x20, 0x10, 0xC0, 0x10});
  image.Pattern(2, 2, {0x10, 0xC0, 0x30, 0x10, 0xC0, 0x50});
  image.Pattern(3, 2, {0x10, 0xC2, 0x40, 0xAF});
  TSQTPositionFields f;
  f.C.Pattern = 1;
  f.B.Pattern = 2;
  f.A.Pattern = 3;
  image.Position(0, f);
  const ModulePtr m = image.Load();
  // Module numbers in order of first use: SQT 2, 3, 4, 1, 5.
  EXPECT_EQ(Cell(*m, 0, 0, kC).Ornament, 1);
  EXPECT_EQ(Cell(*m, 0, 0, kB).Ornament, 2);
  EXPECT_EQ(Cell(*m, 0, 0, kA).Ornament, 3);
  EXPECT_EQ(Cell(*m, 0, 1, kC).Ornament, 4);
  EXPECT_EQ(Cell(*m, 0, 1, kB).Ornament, 5);
  struct TCase { int ornament; int length; int loop; };
  // Module 1 (SQT 2) has no loop of its own and borrows sample 2's loop 4..11, giving 40 and 32.
  // Modules 2 and 3 have no sample with a loop and end at 32, loop 31, as does module 5 with its
  // empty loop. Module 4 (SQT 1) uses its own loop 10..14, giving 37 and 32.
  const TCase cases[] = {{1, 40, 32}, {2, 32, 31}, {3, 32, 31}, {4, 37, 32}, {5, 32, 31}};
  for (const TCase& c : cases) {
    const POrnament o = m->Ornament(c.ornament);
    ASSERT_NE(o, nullptr) << c.ornament;
    EXPECT_EQ(o->Length, c.length) << c.ornament;
    EXPECT_EQ(o->Loop, c.loop) << c.ornament;
  }
  for (int j = 32; j < 40; ++j) EXPECT_EQ(m->Ornament(1)->Steps[j], j - 28) << j;
  // 22 = 32 - 10, the ornament's own loop start.
  for (int j = 32; j < 37; ++j) EXPECT_EQ(m->Ornament(4)->Steps[j], j - 22) << j;
}

TEST(SQTReader, ASixteenthOrnamentIsIgnored) {
  TSQTImage image;
  TBytes stream;
  for (int i = 1; i <= 15; ++i) stream.insert(stream.end(), {0x10, 0xC0, static_cast<uint8_t>(i << 4)});
  stream.insert(stream.end(), {0x10, 0xC3, 0x00});   // sample 1 with ornament 16
  image.Pattern(1, 16, stream);
  image.Pattern(kIdle, 1, kIdleStream);
  for (int i = 1; i <= 16; ++i) image.Ornament(i, 0, 32);
  image.Sample(1, 0, 32);
  image.Position(0, OnlyC(1));
  const ModulePtr m = image.Load();
  // Rows 0..14 each set a sample and an ornament, and ornaments 1..15 keep their numbers because
  // they are first used in that order.
  EXPECT_EQ(Cell(*m, 0, 14, kC).Ornament, 15);
  TChannelLine expected;
  expected.Note = 18;
  expected.Sample = 1;
  expected.Envelope = 15;   // what the sample event wrote
  EXPECT_EQ(Cell(*m, 0, 15, kC), expected);
  // Ornament 16 is never imported, so this loop stops below kOrnamentSlots.
  for (int o = 1; o < kOrnamentSlots; ++o) EXPECT_NE(m->Ornament(o), nullptr) << o;
}

TEST(SQTReader, RowZeroGetsThePositionDelayAsSpeed) {
  struct TCase {
    const char* what;
    TBytes a, b, c;
    TAdditionalCommand expectedA, expectedB, expectedC;
  };
  const TAdditionalCommand none{};
  const TCase cases[] = {
      {"first free is A", {0xAF}, {0xAF}, {0xAF}, {kCmdSpeed, 0, 6}, none, none},
      {"A taken", {0x67, 5}, {0xAF}, {0xAF}, {kCmdSlideUp, 1, 5}, {kCmdSpeed, 0, 6}, none},
      // C's command is replaced, its delay kept.
      {"A and B taken", {0x67, 5}, {0x68, 7}, {0x67, 9}, {kCmdSlideUp, 1, 5}, {kCmdSlideDown, 1, 7}, {kCmdSpeed, 1, 6}},
  };
  // The position delay becomes a speed command in row 0 of the first channel, in A, B, C order,
  // whose command is free. When all three are taken, C's command type and value are replaced while
  // its middle field is kept.
  for (const TCase& c : cases) {
    TSQTImage image;
    image.Pattern(1, 1, c.c);
    image.Pattern(2, 1, c.b);
    image.Pattern(3, 1, c.a);
    TSQTPositionFields f;
    f.C.Pattern = 1;
    f.B.Pattern = 2;
    f.A.Pattern = 3;
    f.Delay = 6;
    image.Position(0, f);
    const ModulePtr m = image.Load();
    EXPECT_EQ(Cell(*m, 0, 0, kA).Command, c.expectedA) << c.what;
    EXPECT_EQ(Cell(*m, 0, 0, kB).Command, c.expectedB) << c.what;
    EXPECT_EQ(Cell(*m, 0, 0, kC).Command, c.expectedC) << c.what;
  }
  // A speed of the pattern's own in row 0 stands alone.
  TSQTImage image;
  image.Pattern(1, 1, {0x65, 0x04});
  image.Pattern(kIdle, 1, kIdleStream);
  TSQTPositionFields f = OnlyC(1, 6);
  f.C.Effects = true;
  image.Position(0, f);
  const ModulePtr m = image.Load();
  // With effects on, C's own 0x65 speed of 4 is used, and the position delay 6 is not added in any
  // channel.
  EXPECT_EQ(Cell(*m, 0, 0, kC).Command, (TAdditionalCommand{kCmdSpeed, 0, 4}));
  EXPECT_EQ(Cell(*m, 0, 0, kA).Command, none);
}

TEST(SQTReader, TheEffectsSwitchGatesCommandsOneToSixButTheirParameterIsRead) {
  const TBytes stream{0x61, 0x03,    // volume code 3
                      0x62, 0x0E,    // + 14: code 1
                      0x63, 0x05,    // all channels code 5
                      0x64, 0x12,    // all channels + 18: code 7
                      0x65, 0x00,    // delay 0 is 32
                      0x66, 0x1F,    // 32 + 31: 31
                      0x66, 0x01,    // 31 + 1 wraps to 0: 32
                      0x10, 0x80,    // a note
                      0x67, 0x09,    // slides need no switch
                      0x68, 0x0A};
  for (bool effects : {true, false}) {
    SCOPED_TRACE(effects ? "effects on" : "effects off");
    TSQTImage image;
    image.Pattern(1, 10, stream);
    image.Pattern(kIdle, 1, kIdleStream);
    TSQTPositionFields f = OnlyC(1, 3);
    f.C.Effects = effects;
    image.Position(0, f);
    const ModulePtr m = image.Load();
    std::vector<int> volumes;
    for (int r = 0; r < 4; ++r) volumes.push_back(Cell(*m, 0, r, kC).Volume);
    // With effects on: code 3 gives 12; 3 + 14 = 17 wraps to code 1, giving 14; code 5 gives 10; 5
    // + 18 = 23 wraps to 7, giving 8. With effects off, only row 0's position volume of 15
    // appears.
    const std::vector<int> expectedVolumes = effects ? std::vector<int>{12, 14, 10, 8} : std::vector<int>{15, 0, 0, 0};
    EXPECT_EQ(volumes, expectedVolumes);
    EXPECT_EQ(Cell(*m, 0, 2, kA).Volume, effects ? 10 : 0);
    EXPECT_EQ(Cell(*m, 0, 3, kB).Volume, effects ? 8 : 0);
    const auto speed = [&](uint8_t delay) { return effects ? TAdditionalCommand{kCmdSpeed, 0, delay} : TAdditionalCommand{}; };
    EXPECT_EQ(Cell(*m, 0, 4, kC).Command, speed(32));
    EXPECT_EQ(Cell(*m, 0, 5, kC).Command, speed(31));
    EXPECT_EQ(Cell(*m, 0, 6, kC).Command, speed(32));
    // The gated commands still consume their parameter bytes, so the note lands on row 7 whether
    // effects are on or off.
    EXPECT_EQ(Cell(*m, 0, 7, kC).Note, 18);
    EXPECT_EQ(Cell(*m, 0, 8, kC).Command, (TAdditionalCommand{kCmdSlideUp, 1, 9}));
    EXPECT_EQ(Cell(*m, 0, 9, kC).Command, (TAdditionalCommand{kCmdSlideDown, 1, 10}));
  }
}

TEST(SQTReader, EnvelopeCommandsTakeShapeNMinusOneWithFifteenAsSeven) {
  TSQTImage image;
  image.Pattern(1, 9,
                {0x60, 0x22,          // n 0: shape 7
                 0x69, 0x30,          // n 9: 8
                 0x6E, 0x31,          // n 14: 13
                 0x10, 0x0F, 0x32,    // a note with command 15: 14
                 0x7F, 0x33,          // release with command 16: 7
                 0x10, 0x40, 0x34,    // a note with command 64: 7
                 0x6A, 0x35,          // n 10: 9
                 0x10, 0xC0, 0x10,    // ornament 1 while the envelope is on
                 0x6A, 0x36});
  image.Pattern(kIdle, 1, kIdleStream);
  image.Ornament(1, 0, 32);
  image.Position(0, OnlyC(1));
  const ModulePtr m = image.Load();
  const int shapes[] = {7, 8, 13, 14, 7, 7, 9, 9, 9};
  // Row 7's ornament brings back the running period.
  const int periods[] = {0x22, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x35, 0x36};
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(Cell(*m, 0, r, kC).Envelope, shapes[r]) << r;
    EXPECT_EQ(m->Pattern(0)->Rows[r].Envelope, periods[r]) << r;
  }
  // 0x7F ends the note, which the module stores as kReleaseNote.
  EXPECT_EQ(Cell(*m, 0, 4, kC).Note, kReleaseNote);
  EXPECT_EQ(Cell(*m, 0, 0, kC).Ornament, 0);   // no ornament chosen yet
  EXPECT_EQ(Cell(*m, 0, 7, kC).Ornament, 1);
  EXPECT_EQ(Cell(*m, 0, 8, kC).Ornament, 1);
}

TEST(SQTReader, FixturePlaysAndRoundTrips) {
  TSQTImage image;
  image.Sample(1, 0, 32);
  image.Sample(2, 4, 8);
  image.Ornament(1, 0, 4, {0, 4, 7, 12});
  image.Pattern(1, 8, {0x10, 0xC2, 0x10, 0xA1, 0x14, 0x80, 0x81, 0xB2, 0x17, 0x84, 0x6F});
  image.Pattern(2, 8, {0x20, 0x80, 0xA7});
  image.Pattern(3, 8, {0x0C, 0x80, 0x63, 0x02, 0xA6});
  // Positions 0 and 1 differ in delay and in C's transposition, so they become two patterns.
  // Position 1 is the loop target.
  TSQTPositionFields f;
  f.C.Pattern = 1;
  f.B.Pattern = 2;
  f.A = {3, 3, 2, true};
  image.Position(0, f);
  f.Delay = 4;
  f.C.Transposition = 12;
  image.Position(1, f);
  image.LoopAt(1);
  ModulePtr m = image.Load();
  ExpectPlaysAndRoundTrips(*m, "SQT fixture");
}

// Imports every file under modules/sqt as SQTFile, using the shared real-file check.
TEST(SQTReader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/sqt", SQTFile); }

}  // namespace
