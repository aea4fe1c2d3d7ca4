// PSC reader: positions and their channel-offset triples, the countdown,
// the codes that depend on the channel, the simulated volume, envelope,
// ornament and noise state, samples and ornaments of early and later
// versions, refused files and the real files.
#include <gtest/gtest.h>

#include <vector>

#include "importers/psc_reader.h"
#include "devkit/image_builder.h"
#include "support/import_checks.h"

namespace {

struct TPSCPosition {
  uint8_t Rows = 1;
  uint16_t A = 0, B = 0, C = 0;
};

// A PSC image: text block with the version digit, header, the position
// list, and sample and ornament tables whose words are image offsets in
// early versions and offsets from their table in later ones.
struct TPSCImage {
  char Version = '5';
  uint8_t Delay = 3;
  static constexpr uint16_t kPositionList = 0x100;
  static constexpr uint16_t kOrnamentTable = 0xB0;
  std::vector<TPSCPosition> Positions;
  uint16_t LoopEntry = kPositionList;
  TImageBuilder B{0x800};

  uint16_t Stream(const TBytes& codes) { return B.Append(codes); }
  bool Early() const { return Version >= '0' && Version <= '3'; }
  void Sample(int i, const TBytes& ticks) {
    const uint16_t at = B.Append(ticks);
    B.Word(76 + 2 * i, Early() ? at : static_cast<uint16_t>(at - 76));
  }
  void Ornament(int i, const TBytes& steps) {
    const uint16_t at = B.Append(steps);
    B.Word(kOrnamentTable + 2 * i, Early() ? at : static_cast<uint16_t>(at - kOrnamentTable));
  }
  // Position j's own entry offset, for the loop word.
  static uint16_t Entry(int j) { return static_cast<uint16_t>(kPositionList + 8 * j); }
  TImageBuilder& Build() {
    B.Text(0, "PSC V1.");
    B.Byte(8, static_cast<uint8_t>(Version));
    B.Word(71, kPositionList);
    B.Byte(73, Delay);
    B.Word(74, kOrnamentTable);
    uint32_t at = kPositionList;
    for (const TPSCPosition& p : Positions) {
      B.Bytes(at, Concat({{0, p.Rows}, WordBytes(p.A), WordBytes(p.B), WordBytes(p.C)}));
      at += 8;
    }
    B.Bytes(at, Concat({{0, 0xFF}, WordBytes(LoopEntry)}));
    return B;
  }
  ModulePtr Load(bool expected = true) {
    ModulePtr m = NewModule();
    EXPECT_EQ(LoadPSC(Build().Image, *m), expected);
    return m;
  }
};

// A channel that waits 64 rows at a time.
const TBytes kIdle{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

const TChannelLine& Cell(const TModule& m, int pattern, int row, int channel) {
  return m.Pattern(pattern)->Rows[static_cast<size_t>(row)].Channel[static_cast<size_t>(channel)];
}
constexpr int kA = 0, kB = 1, kC = 2;

// One pattern of `rows` rows from the three streams.
ModulePtr LoadPattern(uint8_t rows, const TBytes& a, const TBytes& b = kIdle, const TBytes& c = kIdle,
                      uint8_t delay = 3) {
  TPSCImage image;
  image.Delay = delay;
  image.Positions = {{rows, image.Stream(a), image.Stream(b), image.Stream(c)}};
  return image.Load();
}

TEST(PSCReader, PositionsShareAPatternPerTriple) {
  TPSCImage image;
  const uint16_t a = image.Stream({0x10, 0xC0, 0x11, 0xC0, 0x12, 0xC0, 0x13, 0xFF});
  const uint16_t idle = image.Stream(kIdle);
  const uint16_t other = image.Stream({0x20, 0xFF});
  image.Positions = {{4, a, idle, idle}, {8, a, idle, idle}, {2, a, idle, other}};
  image.LoopEntry = TPSCImage::Entry(1);
  image.B.Text(25, "SONG TITLE   ");
  image.B.Text(49, "\x01WRITER \x02");
  const ModulePtr m = image.Load();
  ASSERT_EQ(m->Positions.Length, 3);
  EXPECT_EQ(m->Positions.Value[0], 0);
  EXPECT_EQ(m->Positions.Value[1], 0);
  EXPECT_EQ(m->Positions.Value[2], 1);
  EXPECT_EQ(m->Positions.Loop, 1);
  EXPECT_EQ(m->Pattern(0)->Length, 4);   // the first position's length
  EXPECT_EQ(m->Pattern(1)->Length, 2);
  EXPECT_EQ(m->Title, "SONG TITLE");
  EXPECT_EQ(m->Author, "\x01WRITER");
  EXPECT_EQ(m->InitialDelay, 3);
  EXPECT_EQ(m->NoteTable, 1);
}

TEST(PSCReader, LoopOffsetsOutsideThePositionsGiveLoopZero) {
  struct TCase { int loopEntryBack; int loop; };   // entry offset = list + 8 * n, with n as given
  const TCase cases[] = {{2, 2}, {0, 0}, {3, 0} /* the end entry itself */, {-1, 0}, {-9, 0}, {40, 0}};
  for (const TCase& c : cases) {
    TPSCImage image;
    const uint16_t a = image.Stream({0x10, 0xFF});
    image.Positions = {{1, a, a, a}, {1, a, a, a}, {1, a, a, a}};
    image.LoopEntry = static_cast<uint16_t>(TPSCImage::kPositionList + 8 * c.loopEntryBack);
    EXPECT_EQ(image.Load()->Positions.Loop, c.loop) << c.loopEntryBack;
  }
  TPSCImage empty;
  EXPECT_EQ(empty.Load()->Positions.Length, 0);
  for (int p = 0; p <= kMaxPattern; ++p) EXPECT_EQ(empty.Load()->Pattern(p), nullptr);
}

TEST(PSCReader, AnEightySixthTripleEndsThePositionList) {
  TPSCImage image;
  const uint16_t a = image.Stream({0x10, 0xFF});
  for (int j = 0; j < 90; ++j) image.Positions.push_back({1, a, a, static_cast<uint16_t>(a + j)});
  const ModulePtr m = image.Load();
  EXPECT_EQ(m->Positions.Length, 85);
  EXPECT_NE(m->Pattern(84), nullptr);
}

TEST(PSCReader, TheRowEndCodeSetsTheCountdown) {
  // 0xC0: due on the next row; 0xC1 two rows on; 0xFF 64 rows on. A
  // release does not end the row.
  const ModulePtr m = LoadPattern(70, {0x10, 0xC0, 0x11, 0xC1, 0x12, 0xFF, 0x7C, 0x6B, 0x05, 0xC0});
  std::vector<int> noteRows;
  for (int r = 0; r < 70; ++r) {
    if (Cell(*m, 0, r, kA).Note != kNoNote) noteRows.push_back(r);
  }
  EXPECT_EQ(noteRows, (std::vector<int>{0, 1, 3, 67}));
  EXPECT_EQ(Cell(*m, 0, 67, kA).Note, kReleaseNote);
  EXPECT_EQ(Cell(*m, 0, 67, kA).Command, (TAdditionalCommand{kCmdSlideDown, 1, 5}));
}

TEST(PSCReader, EnvelopeAndNoiseCodesActInChannelBOnly) {
  // 0x7A takes one byte in A and C, three in B; 0x7B one byte everywhere.
  const ModulePtr m = LoadPattern(4,
                                  {0x57, 0x7A, 0x0E, 0x10, 0x7B, 0x09, 0xC0, 0x11, 0xFF},
                                  {0x7A, 0x0C, 0x34, 0x12, 0x13, 0xC0,     // shape 12, period 0x1234
                                   0x7A, 0x10, 0x00, 0x02, 0xC0,           // 0 is 9
                                   0x7A, 0x0F, 0x00, 0x03, 0x7B, 0x21, 0xFF},   // 15 is 7; noise step 1
                                  {0x7A, 0x00, 0x14, 0xFF});
  const TPattern& p = *m->Pattern(0);
  EXPECT_EQ(Cell(*m, 0, 0, kA).Note, 0x10);
  EXPECT_EQ(Cell(*m, 0, 0, kB).Note, 0x13);
  EXPECT_EQ(Cell(*m, 0, 0, kC).Note, 0x14);
  // A's envelope is on: each row whose period changed writes the shape.
  const int shapes[] = {12, 9, 7};
  const int periods[] = {0x1234, 0x0200, 0x0300};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(Cell(*m, 0, r, kA).Envelope, shapes[r]) << r;
    EXPECT_EQ(p.Rows[r].Envelope, periods[r]) << r;
  }
  EXPECT_EQ(Cell(*m, 0, 3, kA).Envelope, 0);   // written already, period unchanged
  EXPECT_EQ(p.Rows[1].Noise, 0);                // A's 0x7B changed nothing
  EXPECT_EQ(p.Rows[2].Noise, 1);
  EXPECT_EQ(p.Rows[3].Noise, 2);
}

TEST(PSCReader, VolumesEnvelopeOnAndOff) {
  const ModulePtr m = LoadPattern(4, {0x57, 0x10, 0xC0, 0x11, 0xC0, 0x5F, 0x12, 0xC0, 0x13, 0xFF},
                                  {0x7A, 0x0A, 0x00, 0x01, 0xFF});
  // Row 0: the envelope turns the volume to 15 and takes B's shape.
  EXPECT_EQ(Cell(*m, 0, 0, kA).Volume, 15);
  EXPECT_EQ(Cell(*m, 0, 0, kA).Envelope, 10);
  EXPECT_EQ(m->Pattern(0)->Rows[0].Envelope, 0x100);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Envelope, 0);
  // Row 2: volume 8 turns it off.
  EXPECT_EQ(Cell(*m, 0, 2, kA).Volume, 8);
  EXPECT_EQ(Cell(*m, 0, 2, kA).Envelope, 15);
  EXPECT_EQ(Cell(*m, 0, 3, kA).Envelope, 0);
}

TEST(PSCReader, EachPatternsFirstNoteWritesTheSetVolume) {
  TPSCImage image;
  const uint16_t idle = image.Stream(kIdle);
  image.Positions = {{2, image.Stream({0x5A, 0x10, 0xC0, 0x11, 0xFF}), idle, idle},
                     {1, image.Stream({0x12, 0xFF}), idle, idle},
                     {1, idle, image.Stream({0x13, 0xFF}), idle}};
  const ModulePtr m = image.Load();
  EXPECT_EQ(Cell(*m, 0, 0, kA).Volume, 3);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Volume, 0);
  EXPECT_EQ(Cell(*m, 1, 0, kA).Volume, 3);
  EXPECT_EQ(Cell(*m, 2, 0, kB).Volume, 15);   // B's set volume is still the first, 15
}

TEST(PSCReader, VolumeSlidesFollowTheRowDelay) {
  // From volume 3, period 2: rows of 3 ticks, then 4 after the speed code.
  const ModulePtr m = LoadPattern(4, {0x5A, 0x70, 0x02, 0x10, 0xC0, 0x6E, 0x04, 0xC0, 0xC0, 0xFF});
  std::vector<int> volumes;
  for (int r = 0; r < 4; ++r) volumes.push_back(Cell(*m, 0, r, kA).Volume);
  EXPECT_EQ(volumes, (std::vector<int>{3, 4, 6, 8}));
  EXPECT_EQ(Cell(*m, 0, 1, kA).Command, (TAdditionalCommand{kCmdSpeed, 0, 4}));
  // A note without a slide code in its row brings back the set volume
  // (over the 4 that the row's slide step reached) and stops the slide.
  const ModulePtr stopped = LoadPattern(3, {0x5A, 0x70, 0x02, 0xC0, 0x10, 0xC0, 0xFF});
  EXPECT_EQ(Cell(*stopped, 0, 1, kA).Volume, 3);
  EXPECT_EQ(Cell(*stopped, 0, 2, kA).Volume, 0);
}

TEST(PSCReader, VolumeSlidePeriodByte) {
  struct TCase { uint8_t n; uint8_t delay; int volume; };
  const TCase cases[] = {
      {0x90, 144, 4},   // bit 6 clear: 144 as it stands, upwards (bit 7 does not make it negative)
      {0x02, 2, 4},
      {0x41, 63, 2},    // bit 6 set: 0xC1, -63, downwards
      {0x7F, 1, 2},     // 0xFF: -1
  };
  for (const TCase& c : cases) {
    const ModulePtr m = LoadPattern(2, {0x5A, 0x70, c.n, 0xC0, 0xFF}, kIdle, kIdle, c.delay);
    EXPECT_EQ(Cell(*m, 0, 1, kA).Volume, c.volume) << int(c.n);
  }
}

TEST(PSCReader, ASlideGoesOnIntoTheNextPatternFromTheCarriedVolume) {
  TPSCImage image;
  const uint16_t idle = image.Stream(kIdle);
  image.Positions = {{1, image.Stream({0x5A, 0x70, 0x01, 0xFF}), idle, idle},
                     {1, image.Stream({0xFF}), idle, idle}};
  const ModulePtr m = image.Load();
  EXPECT_EQ(Cell(*m, 0, 0, kA).Volume, 3);
  EXPECT_EQ(Cell(*m, 1, 0, kA).Volume, 6);   // 3 carried, 3 steps of one tick each
}

TEST(PSCReader, ANoteAppliesTheOrnamentAndTheOffCodeTakesItAway) {
  TPSCImage image;
  image.Ornament(3, {0x00, 4});
  image.Ornament(5, {0x00, 7});
  const uint16_t idle = image.Stream(kIdle);
  image.Positions = {{6,
                      image.Stream({0xA3, 0x10, 0xC0,          // ornament 1 applied
                                    0x11, 0xC0,                // the same: nothing written
                                    0xA5, 0x12, 0xC0,          // changed: 2
                                    0x6F, 0x00, 0xC0,          // off
                                    0x13, 0xC0,                // applied again
                                    0xA3, 0x6F, 0x00, 0x14, 0xFF}),
                      idle, idle}};
  const ModulePtr m = image.Load();
  const int ornaments[] = {1, 0, 2, 0, 2, 0};
  const int envelopes[] = {15, 0, 15, 15, 15, 15};
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(Cell(*m, 0, r, kA).Ornament, ornaments[r]) << r;
    EXPECT_EQ(Cell(*m, 0, r, kA).Envelope, envelopes[r]) << r;
  }
  EXPECT_EQ(m->Ornament(1)->Steps[0], 4);
  EXPECT_EQ(m->Ornament(2)->Steps[0], 7);
}

TEST(PSCReader, ANoteWithANoiseSampleRestartsTheNoise) {
  TPSCImage image;
  image.Sample(0, {0, 0, 0, 15, 0x80, 0});      // noise on, last
  image.Sample(1, {0, 0, 0, 15, 0x88, 0});      // noise off, last
  const uint16_t idle = image.Stream(kIdle);
  image.Positions = {{5, image.Stream({0xC1, 0x80, 0x10, 0xC0, 0x81, 0x10, 0xC0, 0xFF}),
                      image.Stream({0x7B, 0x05, 0xFF}), idle},
                     {1, idle, idle, idle}};
  const ModulePtr m = image.Load();
  std::vector<int> noise;
  for (int r = 0; r < 5; ++r) noise.push_back(m->Pattern(0)->Rows[r].Noise);
  EXPECT_EQ(noise, (std::vector<int>{5, 10, 5, 10, 15}));
  EXPECT_EQ(m->Pattern(1)->Rows[0].Noise, 0);   // each pattern starts without a step
  EXPECT_EQ(Cell(*m, 0, 2, kA).Sample, 1);
  EXPECT_EQ(Cell(*m, 0, 3, kA).Sample, 2);
}

// Samples and ornaments of one image in both kinds of table.
ModulePtr LoadInstruments(char version) {
  TPSCImage image;
  image.Version = version;
  image.Sample(4, {0xFE, 0xFF, 0x03, 0x1A, 0xFC, 0,    // tone -2, volume 10, slide down, more follow
                   0x10, 0x00, 0xFD, 0x05, 0x61, 0,    // loop start; envelope and noise on: shift -3; tone off
                   0x00, 0x00, 0x07, 0x07, 0xDB, 0});  // last without loop; slide up, envelope and noise off
  image.Sample(6, {0x00, 0x00, 0x00, 0x09, 0xF8, 0,
                   0x00, 0x00, 0x00, 0x08, 0x18, 0});  // loop start at its last tick
  image.Ornament(2, {0xE0, 2, 0x60, 3, 0xC0, 4});      // the last step holds
  image.Ornament(7, {0xE0, 1, 0x60, 10, 0x80, 10});    // climbs until past 85
  image.Ornament(8, {0xC0, 90});                        // no step in range: one step of 0, dropped
  const uint16_t idle = image.Stream(kIdle);
  image.Positions = {{4, image.Stream({0x84, 0xA8, 0x10, 0xC0, 0x86, 0xA2, 0x11, 0xC0, 0xA7, 0x12, 0xFF}), idle, idle}};
  return image.Load();
}

TEST(PSCReader, SamplesAndOrnamentsInEarlyAndLaterVersions) {
  for (char version : {'1', '3', '4', '7'}) {
    SCOPED_TRACE(version);
    const ModulePtr m = LoadInstruments(version);
    const PSample s = m->Sample(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Length, 4);
    EXPECT_EQ(s->Loop, 3);   // the silent tick behind a list that ends for good
    TSampleTick t0;
    t0.ToneAccumulate = true;
    t0.NoiseEnvelopeAccumulate = true;
    t0.ToneShift = -2;
    t0.ToneOn = true;
    t0.VolumeSlide = true;
    t0.Volume = 10;
    EXPECT_EQ(s->Ticks[0], t0);
    EXPECT_TRUE(s->Ticks[1].EnvelopeOn && s->Ticks[1].NoiseOn && !s->Ticks[1].ToneOn);
    EXPECT_EQ(s->Ticks[1].NoiseEnvelopeShift, -3);
    EXPECT_TRUE(s->Ticks[2].VolumeSlide && s->Ticks[2].VolumeSlideUp);
    EXPECT_FALSE(s->Ticks[2].EnvelopeOn || s->Ticks[2].NoiseOn);
    EXPECT_EQ(s->Ticks[2].NoiseEnvelopeShift, 0);
    EXPECT_EQ(s->Ticks[3], EmptySampleTick);
    const PSample looped = m->Sample(2);
    ASSERT_NE(looped, nullptr);
    EXPECT_EQ(looped->Length, 2);
    EXPECT_EQ(looped->Loop, 1);
    // Ornament 8 came first and was dropped; 2 and 7 follow as 1 and 2.
    EXPECT_EQ(Cell(*m, 0, 0, kA).Ornament, 0);
    EXPECT_EQ(Cell(*m, 0, 1, kA).Ornament, 1);
    EXPECT_EQ(Cell(*m, 0, 2, kA).Ornament, 2);
    const POrnament holds = m->Ornament(1);
    ASSERT_NE(holds, nullptr);
    EXPECT_EQ(std::vector<int>(holds->Steps.begin(), holds->Steps.begin() + holds->Length), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(holds->Loop, 2);
    const POrnament climbs = m->Ornament(2);
    ASSERT_NE(climbs, nullptr);
    EXPECT_EQ(climbs->Length, 9);
    EXPECT_EQ(climbs->Loop, 7);
    EXPECT_EQ(climbs->Steps[8], 81);
    EXPECT_EQ(m->Ornament(3), nullptr);
  }
}

TEST(PSCReader, FixturePlaysAndRoundTrips) {
  TPSCImage image;
  image.Sample(0, {0x00, 0x00, 0x00, 0x0F, 0x79, 0, 0x10, 0x00, 0x00, 0x0D, 0xF9, 0, 0x20, 0x00, 0x00, 0x0B, 0x99, 0});
  image.Sample(1, {0x00, 0x00, 0x04, 0x0E, 0x60, 0, 0x00, 0x00, 0x02, 0x0A, 0xC4, 0});
  image.Ornament(0, {0x60, 0, 0xE0, 4, 0x80, static_cast<uint8_t>(-4)});
  image.Ornament(1, {0x60, 12, 0x80, static_cast<uint8_t>(-12)});
  const uint16_t a = image.Stream({0x80, 0xA0, 0x24, 0xC1, 0x28, 0xC0, 0x70, 0x41, 0x2B, 0xC2, 0x6F, 0x00, 0x29, 0xC1, 0x7C, 0xC0});
  const uint16_t b = image.Stream({0x81, 0x7A, 0x08, 0x40, 0x00, 0x7B, 0x03, 0x57, 0x18, 0xC3, 0x5C, 0x1B, 0xC3});
  const uint16_t c = image.Stream({0x80, 0xA1, 0x5E, 0x30, 0xC0, 0x6C, 0x02, 0xC2, 0x6E, 0x04, 0x34, 0xC4});
  const uint16_t c2 = image.Stream({0x81, 0x30, 0xC1, 0x6D, 0x05, 0x32, 0xC5});
  image.Positions = {{8, a, b, c}, {8, a, b, c2}, {8, a, b, c}};
  image.LoopEntry = TPSCImage::Entry(1);
  ModulePtr m = image.Load();
  ExpectPlaysAndRoundTrips(*m, "PSC fixture");
}

// Every stream byte below 0xC0, so channel A's row never ends; the one
// 0xFF of the position list stands where a code reads it as an operand.
TBytes EndlessRowPSC() {
  TPSCImage image;
  image.Positions = {{0xBF, 0x400, 0x400, 0x400}};
  TBytes file = image.Build().FileBytes();
  file[TPSCImage::Entry(1)] = 0x6B;   // unread byte 0 of the list's end entry
  return file;
}

TEST(PSCReader, ARowThatNeverEndsIsRefused) {
  const TBytes file = EndlessRowPSC();
  for (uint8_t b : file) ASSERT_TRUE(b < 0xC0 || b == 0xFF);
  auto image = std::make_unique<TSpeccyModule>();
  std::copy(file.begin(), file.end(), image->Bytes.begin());
  ModulePtr m = NewModule();
  EXPECT_FALSE(LoadPSC(*image, *m));
}

TEST(PSCReader, StreamsThatNeverEndOrLapTheImageEveryRowAreRefused) {
  TBytes laps = EndlessRowPSC();
  laps.resize(0x9001, 0);
  laps[0x9000] = 0xC0;   // the one row end: every row after the first reads a whole lap
  for (const TBytes& file : {EndlessRowPSC(), laps}) {
    TTempFile psc("endless.psc", file);
    TTempFile out("out");
    const TRun run = RunProgram("moddump", out.Folder(), Quoted(psc.Path()) + " " + Quoted(out.Path()));
    EXPECT_EQ(run.Out, "NOCONVERT\n");
    EXPECT_EQ(run.Code, 3);
  }
}

TEST(PSCReader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/psc", PSCFile); }

}  // namespace
