// ASC and ASC0 readers: header and positions, the row simulation (volume
// slides, glides and portamentos, volume restore), sample and ornament
// numbering with the ornament clean-up, samples, the ASC0 layout, refused
// files and the real files.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "importers/asc_reader.h"
#include "devkit/image_builder.h"
#include "support/import_checks.h"

namespace {

// An ASC image: header, positions, and tables whose entries are relative
// to their tables; bodies go to the append area.
struct TASCImage {
  uint8_t Delay = 3;
  uint8_t Loop = 0;
  std::vector<uint8_t> Positions{0};
  uint16_t PatternTable = 0x100;
  uint16_t SampleTable = 0x200;
  uint16_t OrnamentTable = 0x280;
  TImageBuilder B{0x400};

  void Pattern(int p, const TBytes& a, const TBytes& b, const TBytes& c) {
    const TBytes* streams[] = {&a, &b, &c};
    for (int ch = 0; ch < 3; ++ch) {
      B.Word(PatternTable + 6 * p + 2 * ch, static_cast<uint16_t>(B.Append(*streams[ch]) - PatternTable));
    }
  }
  void Sample(int i, const TBytes& ticks) {
    B.Word(SampleTable + 2 * i, static_cast<uint16_t>(B.Append(ticks) - SampleTable));
  }
  void Ornament(int i, const TBytes& steps) {
    B.Word(OrnamentTable + 2 * i, static_cast<uint16_t>(B.Append(steps) - OrnamentTable));
  }
  TImageBuilder& Build() {
    B.Byte(0, Delay);
    B.Byte(1, Loop);
    B.Word(2, PatternTable);
    B.Word(4, SampleTable);
    B.Word(6, OrnamentTable);
    B.Byte(8, static_cast<uint8_t>(Positions.size()));
    B.Bytes(9, Positions);
    return B;
  }
  ModulePtr Load(bool expected = true) {
    ModulePtr m = NewModule();
    EXPECT_EQ(LoadASC(Build().Image, *m), expected);
    return m;
  }
};

// Channels that wait 64 rows at a time.
const TBytes kIdle{0x9F, 0x56, 0x56, 0x56, 0x56};

const TChannelLine& Cell(const TModule& m, int pattern, int row, int channel) {
  return m.Pattern(pattern)->Rows[static_cast<size_t>(row)].Channel[static_cast<size_t>(channel)];
}
constexpr int kA = 0;

// Pattern 0 with channel A's stream `a`, loaded at delay `delay`.
ModulePtr LoadChannelA(const TBytes& a, uint8_t delay = 3) {
  TASCImage image;
  image.Delay = delay;
  image.Pattern(0, a, kIdle, kIdle);
  return image.Load();
}

std::vector<int> Volumes(const TModule& m, int rows) {
  std::vector<int> v;
  for (int r = 0; r < rows; ++r) v.push_back(Cell(m, 0, r, kA).Volume);
  return v;
}

TEST(ASCReader, HeaderPositionsAndLoop) {
  struct TCase { std::vector<uint8_t> positions; uint8_t loop; int length; int expectedLoop; };
  const TCase cases[] = {
      {{}, 0, 0, 0},               // no positions
      {{0, 1, 0}, 1, 3, 1},
      {{0, 1, 0}, 3, 3, 2},        // a loop byte of N or more is N - 1
      {{0, 1, 0}, 200, 3, 2},
      {{0, 85, 0}, 0, 1, 0},       // a pattern the model has no slot for ends the list
  };
  for (const TCase& c : cases) {
    TASCImage image;
    image.Positions = c.positions;
    image.Loop = c.loop;
    image.Pattern(0, {0x10, 0xFF}, kIdle, kIdle);
    image.Pattern(1, {0x11, 0xFF}, kIdle, kIdle);
    const ModulePtr m = image.Load();
    EXPECT_EQ(m->Positions.Length, c.length) << c.positions.size() << "/" << int(c.loop);
    EXPECT_EQ(m->Positions.Loop, c.expectedLoop) << c.positions.size() << "/" << int(c.loop);
    EXPECT_EQ(m->NoteTable, 1);
    EXPECT_EQ(m->InitialDelay, 3);
  }
}

TEST(ASCReader, TitleAndAuthorOnlyWhenTheTextBlockFits) {
  for (int extra : {0, 1}) {
    TASCImage image;
    image.Positions = {0, 0, 0};
    image.PatternTable = static_cast<uint16_t>(3 + 72 + extra);
    image.B.Text(image.PatternTable - 44, "  BLUE  SKY \x01 ");
    image.B.Text(image.PatternTable - 20, "SOMEONE");
    image.Pattern(0, {0x10, 0xFF}, kIdle, kIdle);
    const ModulePtr m = image.Load();
    EXPECT_EQ(m->Title, extra == 0 ? "  BLUE  SKY" : "");
    EXPECT_EQ(m->Author, extra == 0 ? "SOMEONE" : "");
  }
}

TEST(ASCReader, SkipCodesAndThePatternEnd) {
  const ModulePtr everySecond = LoadChannelA({0x61, 0x10, 0x11, 0x12, 0xFF});
  EXPECT_EQ(everySecond->Pattern(0)->Length, 6);
  const int notes[] = {0x10, -1, 0x11, -1, 0x12, -1};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(Cell(*everySecond, 0, r, kA).Note, notes[r]) << r;
  const ModulePtr everyRow = LoadChannelA({0x60, 0x10, 0x11, 0xFF});
  EXPECT_EQ(everyRow->Pattern(0)->Length, 2);
  // Channel A that never reaches 0xFF: 256 rows.
  TBytes long_{0x60};
  long_.resize(300, 0x56);
  EXPECT_EQ(LoadChannelA(long_)->Pattern(0)->Length, 256);
}

TEST(ASCReader, VolumeSlidesRunAtTheInitialDelay) {
  // Period 2 from volume 10: one step per two ticks, rows of 3 ticks.
  const ModulePtr m = LoadChannelA({0xEA, 0xFB, 0x02, 0x62, 0x10, 0x56, 0xFF});
  EXPECT_EQ(m->Pattern(0)->Length, 6);
  EXPECT_EQ(Volumes(*m, 6), (std::vector<int>{10, 11, 13, 14, 0, 0}));
  // Delay 0 simulates rows of 256 ticks and keeps the module's delay 0.
  const TBytes oneRow{0xEA, 0xFB, 0x02, 0x10, 0x56, 0xFF};
  const ModulePtr zero = LoadChannelA(oneRow, 0);
  EXPECT_EQ(zero->InitialDelay, 0);
  EXPECT_EQ(Volumes(*zero, 2), (std::vector<int>{10, 15}));
  EXPECT_EQ(Volumes(*LoadChannelA(oneRow, 3), 2), (std::vector<int>{10, 11}));
}

TEST(ASCReader, VolumeSlidePeriodByte) {
  struct TCase { uint8_t n; uint8_t delay; int volume; };
  const TCase cases[] = {
      {0x80, 128, 6},   // bit 5 clear: 128 as it stands, upwards
      {0x41, 65, 6},
      {0x3E, 2, 4},     // bit 5 set: 0xFE, -2, downwards
      {0x20, 32, 4},    // 0xE0: -32
  };
  for (const TCase& c : cases) {
    const ModulePtr m = LoadChannelA({0xE5, 0xFB, c.n, 0x10, 0x56, 0xFF}, c.delay);
    EXPECT_EQ(Cell(*m, 0, 1, kA).Volume, c.volume) << int(c.n);
  }
}

TEST(ASCReader, ASlideDownToZeroWritesZeroAndKeepsTheLastVolume) {
  // Row 1 slides from 1 to 0; the current volume stays 1, so the note in
  // row 2 finds set and current volume equal and writes none (row 2 keeps
  // the 0 that its own slide step wrote).
  const ModulePtr m = LoadChannelA({0xE1, 0xFB, 0x3F, 0x61, 0x10, 0x10, 0xFF}, 1);
  EXPECT_EQ(m->Pattern(0)->Length, 4);
  EXPECT_EQ(Volumes(*m, 3), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(Cell(*m, 0, 2, kA).Note, 0x10);
}

TEST(ASCReader, VolumeRestoreOffKeepsTheSlidVolume) {
  const TBytes start{0xE5, 0xFB, 0x01, 0x61, 0x10};
  const ModulePtr restored = LoadChannelA(Concat({start, {0x11, 0xFF}}), 1);
  const ModulePtr kept = LoadChannelA(Concat({start, {0xF1, 0x11, 0xFF}}), 1);
  EXPECT_EQ(Volumes(*restored, 3), (std::vector<int>{5, 6, 5}));
  EXPECT_EQ(Volumes(*kept, 3), (std::vector<int>{5, 6, 7}));
}

TEST(ASCReader, ANoteWithTheEnvelopeOnTakesItsPeriod) {
  const ModulePtr m = LoadChannelA({0xF8, 0xE0, 0x10, 0x40, 0xFC, 0x11, 0x22, 0xC1, 0xE7, 0x12, 0xFF});
  const TPattern& p = *m->Pattern(0);
  EXPECT_EQ(p.Length, 3);
  EXPECT_EQ(Cell(*m, 0, 0, kA).Volume, 15);
  EXPECT_EQ(Cell(*m, 0, 0, kA).Envelope, 8);
  EXPECT_EQ(p.Rows[0].Envelope, 0x40);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Note, 0x11);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Envelope, 12);
  EXPECT_EQ(p.Rows[1].Envelope, 0x22);
  // A volume turns the envelope off; the next note takes no period byte.
  const TChannelLine& off = Cell(*m, 0, 2, kA);
  EXPECT_EQ(off.Envelope, 15);
  EXPECT_EQ(off.Ornament, 1);
  EXPECT_EQ(off.Volume, 7);
  EXPECT_EQ(off.Note, 0x12);
}

TEST(ASCReader, NoiseHoldsForTheRestOfThePattern) {
  TASCImage image;
  image.Positions = {0, 1};
  image.Pattern(0, {0x10, 0xF0, 0x07, 0x11, 0x12, 0xFF}, kIdle, kIdle);
  image.Pattern(1, {0x10, 0xFF}, kIdle, kIdle);
  const ModulePtr m = image.Load();
  EXPECT_EQ(m->Pattern(0)->Rows[0].Noise, 0);
  EXPECT_EQ(m->Pattern(0)->Rows[1].Noise, 7);
  EXPECT_EQ(m->Pattern(0)->Rows[2].Noise, 7);
  EXPECT_EQ(m->Pattern(1)->Rows[0].Noise, 0);
}

TEST(ASCReader, GlidesAndPortamentos) {
  struct TCase {
    const char* what;
    TBytes a;
    uint8_t delay;
    int row;
    TAdditionalCommand expected;
  };
  // Note 0x30 has period 239 and 0x31 225 in note table 1: 14 steps.
  const TCase cases[] = {
      {"same period, no glide", {0x10, 0xF9, 4, 0x10, 0xFF}, 3, 1, {kCmdPortamento, 15, 1}},
      {"below one step a tick", {0x30, 0xF9, 40, 0x31, 0xFF}, 3, 1, {kCmdPortamento, 2, 1}},
      {"steps per tick", {0x30, 0xF9, 2, 0x31, 0xFF}, 3, 1, {kCmdPortamento, 1, 7}},
      {"count 0 counts as 1", {0x30, 0xF9, 0, 0x31, 0xFF}, 3, 1, {kCmdPortamento, 1, 14}},
      {"keep-volume form", {0x30, 0xF7, 2, 0x31, 0xFF}, 3, 1, {kCmdPortamento, 1, 7}},
      {"slide up", {0xF5, 5, 0x10, 0xFF}, 3, 0, {kCmdSlideUp, 1, 5}},
      {"slide down", {0xF6, 5, 0x10, 0xFF}, 3, 0, {kCmdSlideDown, 1, 5}},
      // A slide of 1 over a 3-tick row leaves the glide 48 sixteenths
      // down: the next portamento to the same note covers 3 steps.
      {"glide carried", {0xF5, 1, 0x10, 0xF9, 1, 0x10, 0xFF}, 3, 1, {kCmdPortamento, 1, 3}},
      // A count of 128 or more is negative: the note clears the glide and
      // it then runs every tick: 250 ticks of step 1 make 15 steps.
      {"count of 200", {0x30, 0xF9, 200, 0x31, 0xF9, 1, 0x31, 0xFF}, 250, 2, {kCmdPortamento, 1, 15}},
  };
  for (const TCase& c : cases) {
    const ModulePtr m = LoadChannelA(c.a, c.delay);
    EXPECT_EQ(Cell(*m, 0, c.row, kA).Command, c.expected) << c.what;
  }
}

TEST(ASCReader, KeepVolumePortamentoLeavesTheVolume) {
  const ModulePtr m = LoadChannelA({0xE5, 0xFB, 0x01, 0x30, 0xF7, 2, 0x31, 0xFF}, 1);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Volume, 6);   // the slide's, not the set 5
}

TEST(ASCReader, SamplesAreNumberedInOrderOfFirstUse) {
  TASCImage image;
  image.Pattern(0, {0xA5, 0x10, 0xA2, 0x11, 0xA5, 0x12, 0xFF}, kIdle, kIdle);
  image.Sample(5, {0x40, 0x00, 0xF0});
  image.Sample(2, {0x40, 0x00, 0x80});
  const ModulePtr m = image.Load();
  EXPECT_EQ(Cell(*m, 0, 0, kA).Sample, 1);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Sample, 2);
  EXPECT_EQ(Cell(*m, 0, 2, kA).Sample, 1);
  EXPECT_EQ(m->Sample(1)->Ticks[0].Volume, 15);
  EXPECT_EQ(m->Sample(2)->Ticks[0].Volume, 8);
  EXPECT_EQ(m->Sample(3), nullptr);
}

TEST(ASCReader, SampleTicksLoopsAndEnds) {
  TASCImage image;
  image.Pattern(0, {0xA0, 0x10, 0xA1, 0x11, 0xA2, 0x12, 0xA3, 0x13, 0xFF}, kIdle, kIdle);
  image.Sample(0, {0x1F, 0xFE, 0xA2,     // envelope on, noise on: shift -1; tone -2, volume 10
                   0x85, 0x03, 0x5D,     // loop start; tone and noise off, slide down, volume 5
                   0x41, 0x00, 0x06});   // last (loops to tick 1); noise on, slide up, shift 1
  image.Sample(1, {0x00, 0x00, 0xF0,
                   0x25, 0x00, 0xF0});   // last, without loop: a silent tick follows
  TBytes long_;
  for (int j = 0; j < 70; ++j) long_.insert(long_.end(), {0x00, 0x00, 0xF0});
  image.Sample(2, long_);                // no end within 64 ticks
  image.Sample(3, {0xE0, 0x00, 0xF0});   // bits 5 and 6: last, looping on itself
  const ModulePtr m = image.Load();
  const PSample s0 = m->Sample(1);
  ASSERT_NE(s0, nullptr);
  EXPECT_EQ(s0->Length, 3);
  EXPECT_EQ(s0->Loop, 1);
  TSampleTick t0;
  t0.ToneAccumulate = true;
  t0.NoiseEnvelopeAccumulate = true;
  t0.ToneShift = -2;
  t0.ToneOn = true;
  t0.NoiseOn = true;
  t0.EnvelopeOn = true;
  t0.Volume = 10;
  t0.NoiseEnvelopeShift = -1;
  EXPECT_EQ(s0->Ticks[0], t0);
  TSampleTick t1;
  t1.ToneAccumulate = true;
  t1.NoiseEnvelopeAccumulate = true;
  t1.ToneShift = 3;
  t1.VolumeSlide = true;
  t1.Volume = 5;
  EXPECT_EQ(s0->Ticks[1], t1);
  EXPECT_TRUE(s0->Ticks[2].VolumeSlide && s0->Ticks[2].VolumeSlideUp);
  EXPECT_EQ(s0->Ticks[2].NoiseEnvelopeShift, 1);
  const PSample s1 = m->Sample(2);
  EXPECT_EQ(s1->Length, 3);
  EXPECT_EQ(s1->Loop, 2);
  EXPECT_EQ(s1->Ticks[2], EmptySampleTick);
  EXPECT_EQ(m->Sample(3)->Length, 64);
  EXPECT_EQ(m->Sample(3)->Loop, 0);
  EXPECT_EQ(m->Sample(4)->Length, 1);
  EXPECT_EQ(m->Sample(4)->Loop, 0);
}

TEST(ASCReader, AnEmptyOrnamentIsDroppedAndTheNumbersCloseTheGap) {
  TASCImage image;
  // First use: ASC ornament 1, then 0 (one step of 0), then 2.
  image.Pattern(0, {0xC1, 0x10, 0xC0, 0x11, 0xC2, 0x12, 0xFF}, kIdle, kIdle);
  image.Ornament(0, {0x40, 0x00});
  image.Ornament(1, {0x40, 0x05});
  image.Ornament(2, {0x00, 0x03, 0xC0, 0x00});   // loops on its second step
  const ModulePtr m = image.Load();
  EXPECT_EQ(Cell(*m, 0, 0, kA).Ornament, 1);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Ornament, 0);
  EXPECT_EQ(Cell(*m, 0, 2, kA).Ornament, 2);
  ASSERT_NE(m->Ornament(1), nullptr);
  EXPECT_EQ(m->Ornament(1)->Steps[0], 5);
  ASSERT_NE(m->Ornament(2), nullptr);
  EXPECT_EQ(m->Ornament(2)->Length, 2);
  EXPECT_EQ(m->Ornament(2)->Loop, 1);
  EXPECT_EQ(m->Ornament(2)->Steps[1], 3);
  EXPECT_EQ(m->Ornament(3), nullptr);
}

TEST(ASCReader, SixteenOrnamentsWithoutAnEmptyOneLoseTheSixteenth) {
  TASCImage image;
  TBytes stream;
  for (int i = 0; i < 17; ++i) {
    stream.insert(stream.end(), {static_cast<uint8_t>(0xC0 + i), 0x10});
    image.Ornament(i, {0x40, static_cast<uint8_t>(i + 1)});
  }
  stream.push_back(0xFF);
  image.Pattern(0, stream, kIdle, kIdle);
  const ModulePtr m = image.Load();
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Cell(*m, 0, i, kA).Ornament, i + 1) << i;
  EXPECT_EQ(Cell(*m, 0, 15, kA).Ornament, 0);   // number 16, dropped
  EXPECT_EQ(Cell(*m, 0, 16, kA).Ornament, 0);   // a 17th gets no number
  for (int o = 1; o < kOrnamentSlots; ++o) EXPECT_EQ(m->Ornament(o)->Steps[0], o) << o;
}

TEST(ASCReader, OrnamentsWhoseStepsAddUpAreUnrolled) {
  TASCImage image;
  image.Pattern(0, {0xC0, 0x10, 0xC1, 0x11, 0xC2, 0x12, 0xFF}, kIdle, kIdle);
  // +1, then a loop of +10 +10: unrolled until the offset would pass 85.
  image.Ornament(0, {0x00, 1, 0x80, 10, 0x40, 10});
  // A first step beyond the range: no step; it becomes one step of 0 and,
  // being empty, is dropped.
  image.Ornament(1, {0x40, 100});
  // A loop that comes back to its entry offset closes after one pass.
  image.Ornament(2, {0x00, 2, 0x80, 3, 0x40, static_cast<uint8_t>(-3)});
  const ModulePtr m = image.Load();
  const POrnament rising = m->Ornament(1);
  ASSERT_NE(rising, nullptr);
  EXPECT_EQ(rising->Length, 9);
  EXPECT_EQ(rising->Loop, 7);
  for (int j = 0; j < 9; ++j) EXPECT_EQ(rising->Steps[j], 1 + 10 * j) << j;
  EXPECT_EQ(Cell(*m, 0, 1, kA).Ornament, 0);
  const POrnament closed = m->Ornament(2);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->Length, 3);
  EXPECT_EQ(closed->Loop, 1);
  EXPECT_EQ(closed->Steps[2], 2);
  EXPECT_EQ(m->Ornament(3), nullptr);
}

// The ASC0 file of an ASC image: the loop byte taken out, the table words
// one lower.
TBytes ASC0FileOf(const TImageBuilder& asc) {
  TBytes file = asc.FileBytes();
  file.erase(file.begin() + 1);
  for (size_t at : {1u, 3u, 5u}) {
    const uint16_t w = static_cast<uint16_t>((file[at] | file[at + 1] << 8) - 1);
    file[at] = static_cast<uint8_t>(w & 0xFF);
    file[at + 1] = static_cast<uint8_t>(w >> 8);
  }
  return file;
}

TASCImage MusicalFixture() {
  TASCImage image;
  image.Positions = {0, 1, 0};
  image.Loop = 1;
  image.Pattern(0, {0xA0, 0xC0, 0xEC, 0x20, 0x61, 0xFB, 0x21, 0x24, 0xF9, 3, 0x28, 0x5E, 0xFF},
                {0xA1, 0xE9, 0x14, 0x62, 0xF5, 2, 0x18, 0x1B},
                {0xA0, 0xF8, 0xE0, 0x08, 0x20, 0x63, 0x08, 0x21});
  image.Pattern(1, {0xA1, 0xC1, 0xEF, 0x2C, 0x60, 0xF0, 4, 0x2B, 0x29, 0xF6, 1, 0x27, 0xFF},
                {0xA0, 0xEA, 0x10, 0x62, 0x13, 0x15},
                {0xA1, 0xE8, 0x1C, 0x9F, 0x56});
  image.Sample(0, {0x80, 0x00, 0xF0, 0x00, 0x01, 0xE0, 0x40, 0xFF, 0xD0});
  image.Sample(1, {0x80, 0x00, 0xB6, 0x01, 0x02, 0x90, 0x21, 0x00, 0x70});
  image.Ornament(0, {0x80, 0, 0x00, 4, 0x40, 3});
  image.Ornament(1, {0x80, 12, 0x40, static_cast<uint8_t>(-12)});
  return image;
}

TEST(ASCReader, FixturePlaysAndRoundTrips) {
  TASCImage image = MusicalFixture();
  ModulePtr m = image.Load();
  ExpectPlaysAndRoundTrips(*m, "ASC fixture");
}

TEST(ASC0Reader, ReadsAsTheSameModuleInTheASCLayout) {
  TASCImage image = MusicalFixture();
  image.Loop = 0;   // ASC0 has none
  ModulePtr asc = image.Load();
  const TBytes file = ASC0FileOf(image.B);
  auto asc0Image = std::make_unique<TSpeccyModule>();
  std::copy(file.begin(), file.end(), asc0Image->Bytes.begin());
  ModulePtr asc0 = NewModule();
  ASSERT_TRUE(LoadASC0(*asc0Image, static_cast<int32_t>(file.size()), *asc0));
  EXPECT_EQ(asc0->Positions.Length, 3);
  EXPECT_EQ(asc0->Positions.Loop, 0);
  for (int p = 0; p < 2; ++p) {
    for (int r = 0; r < kMaxPatternRows; ++r) {
      EXPECT_TRUE(asc0->Pattern(p)->Rows[r] == asc->Pattern(p)->Rows[r]) << p << "/" << r;
    }
  }
  EXPECT_TRUE(RecordRegisterFrames(*asc0) == RecordRegisterFrames(*asc));
}

TEST(ASC0Reader, LongestImageMovesAllButItsFirstByte) {
  auto image = std::make_unique<TSpeccyModule>();
  for (uint32_t i = 0; i < kImageSize; ++i) image->Bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  const TSpeccyModule before = *image;
  ModulePtr m = NewModule();
  LoadASC0(*image, 65534, *m);
  EXPECT_EQ(image->Byte(0), before.Byte(0));
  EXPECT_EQ(image->Byte(1), 0);
  EXPECT_EQ(image->Word(2), static_cast<uint16_t>((before.Byte(1) | before.Byte(2) << 8) + 1));
  for (uint32_t i = 8; i <= 65534; ++i) ASSERT_EQ(image->Byte(i), before.Byte(i - 1)) << i;
  EXPECT_EQ(image->Byte(65535), before.Byte(65535));

  // 65,535 bytes or more: refused, nothing changed.
  auto full = std::make_unique<TSpeccyModule>(before);
  ModulePtr untouched = NewModule();
  EXPECT_FALSE(LoadASC0(*full, 65535, *untouched));
  EXPECT_TRUE(full->Bytes == before.Bytes);
  EXPECT_NE(untouched->Pattern(kTestPattern), nullptr);
  EXPECT_EQ(untouched->Positions.Length, 0);
}

// A whole 64 KB image in which channel A's row never ends: every byte is
// 0xF2 (no effect), except the header, whose bytes read as codes either do
// nothing or take the next byte as their operand.
TBytes EndlessRowASC() {
  TBytes file(kImageSize, 0xF2);
  file[8] = 0xF0;   // one position (0xF0 takes the 0 after it as operand)
  file[9] = 0x00;
  return file;
}

TEST(ASCReader, ARowThatNeverEndsIsRefused) {
  const TBytes file = EndlessRowASC();
  auto image = std::make_unique<TSpeccyModule>();
  std::copy(file.begin(), file.end(), image->Bytes.begin());
  ModulePtr m = NewModule();
  EXPECT_FALSE(LoadASC(*image, *m));

  TBytes laps = file;
  laps[0x9000] = 0x10;   // the one note: every row after the first reads a whole lap
  for (const TBytes& bytes : {file, laps}) {
    TTempFile asc("endless.asc", bytes);
    TTempFile out("out");
    const TRun run = RunProgram("moddump", out.Folder(), Quoted(asc.Path()) + " " + Quoted(out.Path()));
    EXPECT_EQ(run.Out, "NOCONVERT\n");
    EXPECT_EQ(run.Code, 3);
  }
}

TEST(ASC0Reader, ARowThatNeverEndsIsRefused) {
  // Two 0 bytes (notes) in the shifted image: the loop byte, which the
  // delay 0xF0 takes as its operand, and the byte behind the longest ASC0
  // file, which the file's last byte 0xF0 takes.
  TBytes file(65534, 0xF2);
  file[0] = 0xF0;
  file[7] = 0xF0;
  file[8] = 0x00;
  file.back() = 0xF0;
  TTempFile asc0("endless.as0", file);
  TTempFile out("out");
  const TRun run = RunProgram("moddump", out.Folder(), Quoted(asc0.Path()) + " " + Quoted(out.Path()));
  EXPECT_EQ(run.Out, "NOCONVERT\n");
  EXPECT_EQ(run.Code, 3);
}

TEST(ASCReader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/asc", ASCFile); }
TEST(ASC0Reader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/asc0", ASC0File); }

}  // namespace
