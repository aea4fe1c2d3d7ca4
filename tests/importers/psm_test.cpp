// The PSM reader on images built here and on the real file: the name block,
// notes relative to the previous note, channel state carried from pattern
// to pattern, the envelope codes, code 0xF9, sample variants with their
// loops written out, ornaments, and the files the reader must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notetables.h"
#include "frontend/load_module.h"
#include "importers/psm_reader.h"
#include "support/import_checks.h"
#include "support/psm_image.h"
#include "support/temp_file.h"

namespace {

// Each code from 0xB8 up sets a row duration: 0xB8 gives 1, and 0xB9 (used below) gives 2.
constexpr uint8_t kRow = 0xB8;       // row duration 1
// Ends a cell without a note. It is the same byte that Vol(0) yields.
constexpr uint8_t kNoNoteCell = 0x90;
// After this code a sample is played as its variant 0, and the channel's own volume comes back.
constexpr uint8_t kEnvelopeOff = 0xA0;
constexpr int kA = 0;
constexpr int kB = 1;
constexpr int kC = 2;

// Stream code that picks sample n. Smp(0) is 0x61.
uint8_t Smp(int n) { return static_cast<uint8_t>(0x61 + n); }
// Stream code that picks ornament n. The ornament test below reaches Orn(16), which is 0x80.
uint8_t Orn(int n) { return static_cast<uint8_t>(0x70 + n); }
// Stream code that sets volume v, for v from 1 to 15 in these tests.
uint8_t Vol(int v) { return static_cast<uint8_t>(0x90 + v); }
TBytes Word(uint16_t w) { return WordBytes(w); }

// Runs LoadPSM on the built image and checks its result against `expected`. The module is returned
// either way, so a refused load can still be looked at.
ModulePtr Load(const TPSMImageBuilder& f, bool expected = true) {
  ModulePtr m = NewModule();
  EXPECT_EQ(LoadPSM(f.Image(), *m), expected);
  return m;
}

const TChannelLine& Cell(const TModule& m, int pattern, int row, int channel) {
  return m.Pattern(pattern)->Rows[static_cast<size_t>(row)].Channel[static_cast<size_t>(channel)];
}

// Gathers the note values of the first `rows` rows of one channel in one pattern, in row order.
std::vector<int> Notes(const TModule& m, int pattern, int channel, int rows) {
  std::vector<int> notes;
  for (int r = 0; r < rows; ++r) notes.push_back(Cell(m, pattern, r, channel).Note);
  return notes;
}

// The string's characters as bytes, without a terminating zero.
TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

TEST(PSMReader, NameBlock) {
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  const std::string seventy = forty + "efghijklmnopqrstuvwxyz=+*/-.,:";
  const TBytes mark = {'p', 's', 'm', '1', 0};
  struct TCase { TBytes name; std::string title; std::string author; };
  // A leading "psm1" and zero byte is dropped. The rest splits at 32 characters into title and
  // author, with spaces and zeros trimmed. "psm1" without the zero byte stays as text.
  const TCase cases[] = {
      {mark, "", ""},
      {Concat({mark, Text("Song")}), "Song", ""},
      {Concat({mark, Text("  Song  "), {0}}), "Song", ""},
      {Text(forty), forty.substr(0, 32), forty.substr(32)},
      {Concat({mark, Text(seventy)}), seventy.substr(0, 32), seventy.substr(32, 32)},
      {Text("psm1"), "psm1", ""},
  };
  for (const TCase& c : cases) {
    TPSMImageBuilder f;
    f.Name(c.name);
    const ModulePtr m = Load(f);
    EXPECT_EQ(m->Title, c.title);
    EXPECT_EQ(m->Author, c.author);
  }
  // A position list pointer outside 9..0xFFF8 gives no name.
  TPSMImageBuilder f;
  f.Name(Text("Tune"));
  // The position list pointer at offset 0 is moved past the range. The 0xFF written there lets the
  // load still succeed with no positions.
  f.Word(0, 0xFFF9);
  f.Byte(0xFFF9, 0xFF);
  EXPECT_EQ(Load(f)->Title, "");
}

TEST(PSMReader, NotesAreStepsFromThePreviousNote) {
  TPSMImageBuilder f;
  // Transposition 3: 3 + 48 - 10 = 41; then 41 - 5 = 36; 36 - 40 = -4, + 96 = 92; 92 - 0 = 92.
  f.Pattern(0, 3, {kRow, 0x60}, {kRow}, {kRow, 10, 5, 40, 0, 0x60, 0x90});
  f.Pattern(1, 3, {kRow}, {kRow}, {kRow, 20, 1});
  f.Positions({{0, 3}, {1, 0}});
  const ModulePtr m = Load(f);
  // Cell notes are the computed values plus 2 (41 is written as 43). 0x60 gives a release and 0x90
  // a cell with no note.
  EXPECT_EQ(Notes(*m, 0, kC, 7), (std::vector<int>{43, 38, 94, 94, kReleaseNote, kNoNote, kNoNote}));
  EXPECT_EQ(Cell(*m, 0, 0, kA).Note, kReleaseNote);
  // Channel C's six cells set the length. Channel A's two cells do not.
  EXPECT_EQ(m->Pattern(0)->Length, 6);
  // A new pattern starts from an absolute note again: 48 - 20 = 28.
  EXPECT_EQ(Notes(*m, 1, kC, 2), (std::vector<int>{30, 29}));
}

TEST(PSMReader, CellNoteIsClamped) {
  TPSMImageBuilder f;
  // 60 + 48 = 108: the cell note 110 is held at 95. 127 + 48 - 0 wraps to
  // -81, + 96 = 15: the cell note is 17.
  f.Pattern(0, 3, {kRow}, {kRow}, {kRow, 0});
  f.Positions({{0, 60}, {0, 127}});
  const ModulePtr m = Load(f);
  EXPECT_EQ(Cell(*m, 0, 0, kC).Note, 95);
  EXPECT_EQ(Cell(*m, 1, 0, kC).Note, 17);
}

TEST(PSMReader, ChannelWithoutRowDurationWaits255Rows) {
  TPSMImageBuilder f;
  // No duration code is given, so each channel waits 255 rows between cells. A's steps 1 and 2
  // give 47 and 45, which are written as 49 and 47.
  f.Pattern(0, 3, {1, 2}, {kNoNoteCell}, {5, 6});
  f.Positions({{0, 0}});
  const ModulePtr m = Load(f);
  ASSERT_EQ(m->Pattern(0)->Length, 256);   // channel C is due at rows 0 and 255 only
  EXPECT_EQ(Cell(*m, 0, 0, kA).Note, 49);
  EXPECT_EQ(Cell(*m, 0, 255, kA).Note, 47);
  // Every row between the two due rows must stay entirely empty.
  for (int r = 1; r < 255; ++r) EXPECT_EQ(m->Pattern(0)->Rows[static_cast<size_t>(r)], TPatternRow{}) << r;
}

TEST(PSMReader, ChannelCEndsThePatternAndAsFFIsACellWithoutANote) {
  TPSMImageBuilder f;
  // Channel A reads 0xFF as a cell with no note, then step 0 gives 48, written as 50.
  f.Pattern(0, 5, {kRow, 0xFF, 0}, {kRow}, {kRow, kNoNoteCell, kNoNoteCell});
  f.Pattern(1, 7, {kRow}, {kRow}, {kRow, kNoNoteCell});
  f.Positions({{0, 0}, {1, 0}});
  const ModulePtr m = Load(f);
  // Channel C's two cells give the length of 2.
  EXPECT_EQ(m->Pattern(0)->Length, 2);
  EXPECT_EQ(Cell(*m, 0, 0, kA).Note, kNoNote);
  EXPECT_EQ(Cell(*m, 0, 1, kA).Note, 50);
  // Each pattern's speed goes into its row 0, channel A; the first is the delay.
  EXPECT_EQ(Cell(*m, 0, 0, kA).Command, (TAdditionalCommand{kCmdSpeed, 0, 5}));
  EXPECT_EQ(Cell(*m, 1, 0, kA).Command, (TAdditionalCommand{kCmdSpeed, 0, 7}));
  EXPECT_EQ(m->InitialDelay, 5);
}

TEST(PSMReader, ChannelStateCarriesFromPatternToPattern) {
  TPSMImageBuilder f;
  // Duration 2, volume 7, sample 1, then step 0. The duration, volume and sample all carry into
  // pattern 1, which has no codes of its own.
  f.Pattern(0, 3, {kRow}, {kRow}, {0xB9, Vol(7), Smp(1), 0});
  f.Pattern(1, 3, {kRow}, {kRow}, {10, 2});
  f.Positions({{0, 0}, {1, 0}});
  const ModulePtr m = Load(f);
  EXPECT_EQ(m->Pattern(0)->Length, 2);   // duration 2: C is due again at row 2
  ASSERT_EQ(m->Pattern(1)->Length, 4);   // pattern 1 keeps the duration
  // 48 - 10 = 38 is written as 40. Then 38 - 2 = 36 is written as 38.
  EXPECT_EQ(Cell(*m, 1, 0, kC).Note, 40);
  EXPECT_EQ(Cell(*m, 1, 2, kC).Note, 38);
  // Its sample is written again (the last written one starts over), with
  // the same variant: volume 7, envelope flag still set.
  EXPECT_EQ(Cell(*m, 0, 0, kC).Sample, 1);
  EXPECT_EQ(Cell(*m, 1, 0, kC).Sample, 1);
  EXPECT_EQ(Cell(*m, 1, 2, kC).Sample, 0);
  EXPECT_EQ(Cell(*m, 0, 0, kC).Volume, 7);
  EXPECT_EQ(Cell(*m, 1, 0, kC).Volume, 0);
  // Only one variant was made, so no second module sample exists.
  EXPECT_EQ(m->Sample(2), nullptr);
}

TEST(PSMReader, SampleVariantFollowsTheEnvelopeFlagAndVolume) {
  TPSMImageBuilder f;
  f.Sample(0, PSMSampleRecord(0x02, 0x00, {{0x05, 0, 0}, {0x06, 0, 0}, {0x03, 0, 0}}));
  // Channels decode C, B, A: B's variant is numbered first.
  f.Pattern(0, 3, {kRow, Smp(0), 0, Vol(9), 0}, {kRow, kEnvelopeOff, Smp(0), 0}, {kRow, kNoNoteCell, kNoNoteCell});
  f.Positions({{0, 0}});
  const ModulePtr m = Load(f);
  EXPECT_EQ(Cell(*m, 0, 0, kB).Sample, 1);   // variant 0
  EXPECT_EQ(Cell(*m, 0, 0, kA).Sample, 2);   // flags from the start of the song: variant 15
  EXPECT_EQ(Cell(*m, 0, 1, kA).Sample, 3);   // volume 9
  struct TExpected { int number; std::vector<int> volumes; std::vector<bool> envelope; };
  // For variant v, each tick's volume becomes tick + 16 + v - 15. A result of 16 or more sets the
  // envelope flag and holds the volume at 15. Variant 0 keeps the tick's own volume.
  const TExpected expected[] = {
      {1, {5, 6, 3, 0}, {false, false, false, false}},
      {2, {15, 15, 15, 0}, {true, true, true, false}},    // 16 + v + 15 - 15 >= 16
      {3, {15, 15, 13, 0}, {false, true, false, false}},  // 16 + v + 9 - 15
  };
  for (const TExpected& e : expected) {
    const PSample s = m->Sample(e.number);
    ASSERT_NE(s, nullptr) << e.number;
    ASSERT_EQ(s->Length, 4);   // three ticks and the silent one
    EXPECT_EQ(s->Loop, 3);
    for (size_t t = 0; t < 4; ++t) {
      EXPECT_EQ(s->Ticks[t].Volume, e.volumes[t]) << e.number << "/" << t;
      EXPECT_EQ(s->Ticks[t].EnvelopeOn, e.envelope[t]) << e.number << "/" << t;
    }
  }
}

TEST(PSMReader, EnvelopeThatFollowsTheNote) {
  struct TCase { uint8_t code; int note; uint8_t shape; uint16_t period; };
  const TCase cases[] = {
      {0xA1, 10, 8, NotePeriod(1, 60)},
      {0xA6, 40, 10, NotePeriod(1, 54)},   // x = 5: shape 10, 40 + 12 - 48
      {0xAD, 40, 8, NotePeriod(1, 78)},    // x = 12: 40 + 36 - 48
      {0xA4, 0, 14, NotePeriod(1, 50)},    // x = 3
      {0xA1, 94, 8, NotePeriod(1, 95)},    // 94 - 48 = 46, capped at 45
  };
  TPSMImageBuilder f;
  std::vector<std::pair<int, int>> positions;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    f.Pattern(i, 3, {kRow}, {kRow}, {kRow, Vol(4), cases[i].code, 0});
    // Each pattern's first step is 0, so the transposition alone puts the note at cases[i].note.
    positions.emplace_back(i, cases[i].note - 48);   // the note value is transposition + 48
  }
  f.Positions(positions);
  const ModulePtr m = Load(f);
  // Pins the note table: note table 1 at 60 gives period 119.
  EXPECT_EQ(NotePeriod(1, 60), 119);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(i);
    // The cell note is the note plus 2, held at 95.
    EXPECT_EQ(Cell(*m, i, 0, kC).Note, std::min(cases[i].note + 2, 95));
    EXPECT_EQ(Cell(*m, i, 0, kC).Envelope, cases[i].shape);
    // Any row that turns the envelope on writes volume 15.
    EXPECT_EQ(Cell(*m, i, 0, kC).Volume, 15);
    EXPECT_EQ(m->Pattern(i)->Rows[0].Envelope, cases[i].period);
  }
}

TEST(PSMReader, EnvelopeWithAPeriodByte) {
  struct TCase { uint8_t code; uint8_t period; uint8_t shape; uint16_t expected; };
  const TCase cases[] = {{0xB1, 0xF3, 8, 0x300}, {0xB7, 0x20, 14, 0x20}, {0xB4, 0xF0, 11, 0xF0}, {0xB2, 0xFF, 9, 0xF00}};
  for (const TCase& c : cases) {
    TPSMImageBuilder f;
    // Volume 5, the envelope code with its period byte, a note, then envelope off and a second
    // note on row 1.
    f.Pattern(0, 3, {kRow}, {kRow}, {kRow, Vol(5), c.code, c.period, 0, kEnvelopeOff, 1});
    f.Positions({{0, 0}});
    const ModulePtr m = Load(f);
    EXPECT_EQ(Cell(*m, 0, 0, kC).Envelope, c.shape);
    EXPECT_EQ(Cell(*m, 0, 0, kC).Volume, 15);
    EXPECT_EQ(m->Pattern(0)->Rows[0].Envelope, c.expected);
    // Envelope off: the channel's own volume comes back.
    EXPECT_EQ(Cell(*m, 0, 1, kC).Envelope, 15);
    EXPECT_EQ(Cell(*m, 0, 1, kC).Volume, 5);
  }
}

// Channel A plays cells 0, 1, 2, ... from a block elsewhere through 0xF9
// with `count`, then the step 3.
ModulePtr LoadRepeat(uint8_t count) {
  TPSMImageBuilder f;
  // Append returns the block's image offset, which is written as the 0xF9 code's operand word.
  const uint16_t block = f.Append({0, 1, 2, kNoNoteCell, kNoNoteCell});
  f.Pattern(0, 3, Concat({{kRow, 0xF9}, Word(block), {count, 3}}), {kRow},
            {kRow, kNoNoteCell, kNoNoteCell, kNoNoteCell, kNoNoteCell});
  f.Positions({{0, 0}});
  return Load(f);
}

TEST(PSMReader, RepeatCodeWithACountReturns) {
  // 48 + 2, then 47 + 2; the count runs out and the step 3 after the code
  // follows: 47 - 3 = 44.
  const ModulePtr m = LoadRepeat(2);
  EXPECT_EQ(Notes(*m, 0, kA, 4), (std::vector<int>{50, 49, 46, kNoNote}));
}

TEST(PSMReader, RepeatCodeWithCountZeroNeverReturns) {
  const ModulePtr m = LoadRepeat(0);
  // With count 0, A plays the block's cells 0, 1 and 2 (48, 47 and 45, each written plus 2). Its
  // fourth row is the block's no-note cell, and the step 3 after the code is never reached.
  EXPECT_EQ(Notes(*m, 0, kA, 4), (std::vector<int>{50, 49, 47, kNoNote}));
}

TEST(PSMReader, RepeatCodePointingAtItselfIsRefused) {
  TPSMImageBuilder f;
  // Here() plus 1 is the offset of the 0xF9 byte itself, just after A's kRow.
  const auto code = static_cast<uint16_t>(f.Here() + 1);   // channel A is appended first
  f.Pattern(0, 3, Concat({{kRow, 0xF9}, Word(code), {1, 0}}), {kRow}, {kRow, kNoNoteCell});
  f.Positions({{0, 0}});
  // The reader refuses the image. The file front end then reports the file as NoConvert.
  Load(f, false);
  const TTempFile song("loop.psm", f.FileBytes());
  TLoadedModules loaded;
  EXPECT_EQ(LoadModuleFile(song.Path(), loaded), TLoadStatus::NoConvert);
}

TEST(PSMReader, StreamsThatNeverEndOrLapTheImageAreRefused) {
  // Every byte a volume code: 256 positions of one pair, and a stream that
  // never ends a cell anywhere in the image; with one note in the image,
  // every cell after the first reads a whole lap.
  for (const bool oneNote : {false, true}) {
    // 0x91 is Vol(1), so no byte in the image ends a cell. With `oneNote`, the single 0 at 0x9000
    // is the only cell end in the image.
    TBytes file(kImageSize, 0x91);
    if (oneNote) file[0x9000] = 0;
    const TTempFile song("endless.psm", file);
    TLoadedModules loaded;
    EXPECT_EQ(LoadModuleFile(song.Path(), loaded), TLoadStatus::NoConvert) << oneNote;
  }
}

// Loads one sample record played by channel A with the given codes before
// the note (variant 0 after 0xA0).
PSample LoadSample(const TBytes& record, const TBytes& before, ModulePtr& m) {
  TPSMImageBuilder f;
  f.Sample(0, record);
  // The codes in `before` set the variant that Smp(0) with note 0 then plays.
  f.Pattern(0, 3, Concat({{kRow}, before, {Smp(0), 0}}), {kRow}, {kRow, kNoNoteCell});
  f.Positions({{0, 0}});
  // The module is handed back through `m` so the caller can inspect the rest of it.
  m = Load(f);
  return m->Sample(1);
}

std::vector<int> Volumes(const TSample& s) {
  std::vector<int> v;
  for (int t = 0; t < s.Length; ++t) v.push_back(s.Ticks[static_cast<size_t>(t)].Volume);
  return v;
}

TEST(PSMSamples, WithoutALoopEndsOnAHeldSilentTick) {
  ModulePtr m;
  const PSample s = LoadSample(PSMSampleRecord(0x01, 0x00, {{0x0A, 0x05, 0x23}, {0x1C, 0x7C, 0x00}}), {kEnvelopeOff}, m);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Length, 3);
  EXPECT_EQ(s->Loop, 2);
  // A sample without a loop gets a silent tick appended, and its loop is put on that tick.
  EXPECT_EQ(s->Ticks[2], EmptySampleTick);
  TSampleTick first;
  first.ToneShift = -(0x800 - 0x523);   // 11 bits, sign in bit 2 of b1
  first.ToneAccumulate = true;
  first.Volume = 10;
  first.ToneOn = true;
  first.NoiseOn = true;
  TSampleTick second;
  second.ToneShift = 0x400 - 0x800;
  second.ToneAccumulate = true;
  second.Volume = 12;
  second.NoiseOn = true;
  second.NoiseEnvelopeShift = 15;
  EXPECT_EQ(s->Ticks[0], first);
  EXPECT_EQ(s->Ticks[1], second);
}

TEST(PSMSamples, RepeatStepTwiceCountTwoWithoutTheEnvelope) {
  ModulePtr m;
  // Last tick 1, step +2 (bits 6-7), count 2, loop tick 0.
  const PSample s = LoadSample(PSMSampleRecord(0x81, 0x40, {{0x0A, 0, 0}, {0x0C, 0, 0}}), {kEnvelopeOff}, m);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->Length, 64);
  EXPECT_EQ(s->Loop, 62);   // passes start at ticks 2, 6, 10, ..., 62
  // Each four-tick pass plays the loop's two ticks twice, raised by 2 over the previous pass and
  // held at 15. Once both ticks reach 15, the rest of the 64 ticks stay at 15.
  std::vector<int> expected = {10, 12, 12, 14, 12, 14, 14, 15, 14, 15};
  expected.resize(64, 15);
  EXPECT_EQ(Volumes(*s), expected);
}

TEST(PSMSamples, RepeatStepOfOneBecomesAVolumeSlide) {
  for (const auto& [head, up] : {std::pair<uint8_t, bool>{0x41, true}, std::pair<uint8_t, bool>{0x21, false}}) {
    ModulePtr m;
    const PSample s = LoadSample(PSMSampleRecord(head, 0x20, {{0x0A, 0, 0}, {0x0C, 0, 0}}), {kEnvelopeOff}, m);
    ASSERT_NE(s, nullptr);
    // With a step of one, a single pass is written and its loop tick carries the slide flag. Only
    // the step's direction differs between the two records.
    EXPECT_EQ(Volumes(*s), (std::vector<int>{10, 12, 10, 12}));
    EXPECT_EQ(s->Loop, 2);
    EXPECT_TRUE(s->Ticks[2].VolumeSlide);
    EXPECT_EQ(s->Ticks[2].VolumeSlideUp, up);
    EXPECT_FALSE(s->Ticks[3].VolumeSlide);
  }
}

TEST(PSMSamples, EnvelopeVariantAddsTheStepWithoutWrapping) {
  ModulePtr m;
  // Step -4 (bits 6-7 = 3, bit 5), count 1, one tick of volume 0; volume 1.
  const PSample s = LoadSample(PSMSampleRecord(0xE0, 0x20, {{0x00, 0, 0}}), {Vol(1)}, m);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->Length, 64);
  EXPECT_EQ(s->Loop, 63);
  // After that tick, the step of -4 takes the volume to 0 and holds it there rather than wrapping.
  // The envelope flag stays off from the second tick on.
  EXPECT_EQ(s->Ticks[0].Volume, 2);   // 0 + 16 + 1 - 15
  for (size_t t = 1; t < 64; ++t) {
    EXPECT_EQ(s->Ticks[t].Volume, 0) << t;
    EXPECT_FALSE(s->Ticks[t].EnvelopeOn) << t;
  }
}

TEST(PSMSamples, LoopTickPastTheLastTickIsNotWrittenOut) {
  ModulePtr m;
  const PSample s = LoadSample(PSMSampleRecord(0x81, 0x25, {{0x0A, 0, 0}, {0x0C, 0, 0}}), {kEnvelopeOff}, m);
  ASSERT_NE(s, nullptr);
  // The loop byte points past tick 1, so no repeat pass is written and the loop falls on the last
  // tick.
  EXPECT_EQ(s->Length, 2);
  EXPECT_EQ(s->Loop, 1);
}

TEST(PSMReader, SixteenthOrnamentGetsNone) {
  TPSMImageBuilder f;
  TBytes c = {kRow};
  for (int o = 0; o < 17; ++o) {
    f.Ornament(o, PSMOrnamentRecord(0x80, {o + 1}));
    c.push_back(Orn(o));
    c.push_back(0);
  }
  f.Pattern(0, 3, {kRow}, {kRow}, c);
  f.Positions({{0, 0}});
  const ModulePtr m = Load(f);
  // The first fifteen ornaments are numbered 1 to 15 in order of use. Each row that sets one also
  // writes envelope 15.
  for (int o = 0; o < 15; ++o) {
    EXPECT_EQ(Cell(*m, 0, o, kC).Ornament, o + 1);
    EXPECT_EQ(Cell(*m, 0, o, kC).Envelope, 15);
    ASSERT_NE(m->Ornament(o + 1), nullptr);
    EXPECT_EQ(m->Ornament(o + 1)->Steps[0], o + 1);
  }
  // The sixteenth and seventeenth ornaments get no number, so their cells write 0.
  EXPECT_EQ(Cell(*m, 0, 15, kC).Ornament, 0);
  EXPECT_EQ(Cell(*m, 0, 16, kC).Ornament, 0);
  // Ornament numbers in the module start at 1.
  EXPECT_EQ(m->Ornament(0), nullptr);
}

TEST(PSMReader, OrnamentRecords) {
  struct TCase { TBytes record; std::vector<int> steps; int loop; };
  const TCase cases[] = {
      {PSMOrnamentRecord(0x81, {3, -2, 7}), {3, -2, 7}, 1},
      {PSMOrnamentRecord(0x00, {3, -2, 7}), {3, -2, 7, 0}, 3},   // no loop: a held 0 step
      {PSMOrnamentRecord(0x85, {4, 5}), {4, 5}, 1},
  };
  for (const TCase& c : cases) {
    TPSMImageBuilder f;
    f.Ornament(0, c.record);
    f.Pattern(0, 3, {kRow}, {kRow}, {kRow, Orn(0), 0});
    f.Positions({{0, 0}});
    const ModulePtr m = Load(f);
    const POrnament o = m->Ornament(1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(std::vector<int>(o->Steps.begin(), o->Steps.begin() + o->Length), c.steps);
    EXPECT_EQ(o->Loop, c.loop);
  }
}

TEST(PSMReader, The32ndSampleVariantSharesTheHighestVariant) {
  TPSMImageBuilder f;
  f.Sample(0, PSMSampleRecord(0x00, 0x00, {{0x05, 0, 0}}));
  TBytes c = {kRow};
  for (int s = 0; s < 2; ++s) {   // variants 1..15 of samples 0 and 1: numbers 1..30
    c.push_back(Smp(s));
    for (int v = 1; v <= 15; ++v) {
      c.push_back(Vol(v));
      c.push_back(kNoNoteCell);
    }
  }
  const TBytes tail = {Smp(2), 0,                 // number 31
                       kEnvelopeOff, Smp(0), 0,   // sample 0 variant 0: shares variant 15's
                       Smp(3), 0};                // sample 3: none
  f.Pattern(0, 3, {kRow}, {kRow}, Concat({c, tail}));
  f.Positions({{0, 0}});
  const ModulePtr m = Load(f);
  EXPECT_EQ(Cell(*m, 0, 30, kC).Sample, 31);
  // Sample 0's variant 0 comes after number 31 and gets 15, the number of that sample's highest
  // variant.
  EXPECT_EQ(Cell(*m, 0, 31, kC).Sample, 15);
  EXPECT_EQ(Cell(*m, 0, 32, kC).Sample, 0);
  // Module sample 15 stays the variant it was made for (volume 15 mixed in).
  ASSERT_NE(m->Sample(15), nullptr);
  EXPECT_EQ(m->Sample(15)->Ticks[0].Volume, 15);
  EXPECT_TRUE(m->Sample(15)->Ticks[0].EnvelopeOn);
  ASSERT_NE(m->Sample(1), nullptr);
  EXPECT_EQ(m->Sample(1)->Ticks[0].Volume, 7);   // variant 1: 5 + 16 + 1 - 15
  EXPECT_FALSE(m->Sample(1)->Ticks[0].EnvelopeOn);
}

TEST(PSMReader, LoopAfterTheEndMark) {
  struct TCase { uint8_t loop; int expected; };
  // 0xFF gives loop 0. A loop byte past the three positions (7) lands on the last one.
  const TCase cases[] = {{1, 1}, {0xFF, 0}, {7, 2}};
  for (const TCase& c : cases) {
    TPSMImageBuilder f;
    f.Pattern(0, 3, {kRow}, {kRow}, {kRow, 0});
    f.Positions({{0, 0}, {0, 1}, {0, 2}}, c.loop);
    EXPECT_EQ(Load(f)->Positions.Loop, c.expected) << int(c.loop);
  }
}

TEST(PSMReader, NoPositionsGivesAnEmptySong) {
  TPSMImageBuilder f;
  f.Positions({}, 4);
  const ModulePtr m = Load(f);
  EXPECT_EQ(m->Positions.Length, 0);
  EXPECT_EQ(m->Positions.Loop, 0);
  // With no positions the initial delay stays at a new module's default.
  EXPECT_EQ(m->InitialDelay, NewModule()->InitialDelay);
}

TEST(PSMReader, PositionListEndsAtThe86thPair) {
  TPSMImageBuilder f;
  f.Pattern(0, 3, {kRow}, {kRow}, {kRow, 0});
  std::vector<std::pair<int, int>> positions;
  // Each pair has its own transposition, so each of the 85 kept pairs gets its own pattern number.
  for (int t = 0; t < 90; ++t) positions.emplace_back(0, t);
  f.Positions(positions, 0);
  const ModulePtr m = Load(f);
  ASSERT_EQ(m->Positions.Length, 85);
  for (int i = 0; i < 85; ++i) EXPECT_EQ(m->Positions.Value[static_cast<size_t>(i)], i);
}

TEST(PSMReader, FixturePlaysAndRoundTrips) {
  TPSMImageBuilder f;
  f.Name(Text("A fixture song"));
  f.Sample(0, PSMSampleRecord(0x83, 0x41, {{0x0F, 0x08, 0x10}, {0x0C, 0x00, 0x20}, {0x8A, 0x03, 0xF0}, {0x08, 0x10, 0x00}}));
  f.Sample(1, PSMSampleRecord(0x02, 0x00, {{0x8F, 0, 0}, {0x9D, 0, 0}, {0x8B, 0x18, 0}}));
  f.Sample(2, PSMSampleRecord(0x21, 0x21, {{0x0E, 0x00, 0x00}, {0x8C, 0x00, 0x08}}));
  f.Ornament(0, PSMOrnamentRecord(0x80, {0, 4, 7}));
  f.Ornament(1, PSMOrnamentRecord(0x00, {12, 0}));
  const uint16_t block = f.Append({0x9C, 3, 4, kNoNoteCell});
  f.Pattern(0, 4, {0xB9, Smp(0), kEnvelopeOff, Vol(13), 20, 2, Orn(0), 3, 0x60, 7},
            {kRow, Smp(1), 0xA5, 10, 0, 0xFA, 5, kEnvelopeOff, 3, 0xF9, static_cast<uint8_t>(block & 0xFF),
             static_cast<uint8_t>(block >> 8), 2, 4, 0x60},
            {kRow, Smp(2), 0xB3, 0x40, 30, 1, kNoNoteCell, Orn(1), 2, 0x60, kNoNoteCell, 9, 0xB1, 0xF2, 1, kNoNoteCell});
  f.Pattern(1, 3, {kRow, Smp(1), 10, kNoNoteCell, 2, 0x60}, {0xBA, Smp(2), Vol(11), 12, 1},
            {kRow, Smp(0), 15, kNoNoteCell, 0xA0, 3, 2, 0x60});
  // Two positions repeat an earlier pair and one transposes by -2. The loop starts at position 1.
  f.Positions({{0, 0}, {1, 3}, {0, -2}, {1, 3}}, 1);
  ModulePtr m = Load(f);
  // The helper checks that the loaded module plays and survives a round trip, using the given
  // label.
  ExpectPlaysAndRoundTrips(*m, "PSM fixture");
}

// Every file in modules/psm must import.
TEST(PSMReader, RealFilesImport) { AYT_EXPECT_REAL_FILES_IMPORT("modules/psm", PSMFile); }

}  // namespace
