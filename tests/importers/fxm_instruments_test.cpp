// The FXM statistics pass (delay, note shift, instrument combinations) and
// the instruments played out into module samples and ornaments.
#include <gtest/gtest.h>

#include <vector>

#include "importers/fxm_instruments.h"
#include "importers/fxm_statistics.h"
#include "devkit/fxm_image.h"

namespace {

using namespace fxmcode;
using fxm::TInstrumentKey;
using fxm::TInstrumentTicks;

// Wraps CollectFXMStatistics with the song's image and load address, so each test chooses only a
// play length.
fxm::TSongStatistics Collect(const TFXMSong& song, int32_t playLength) {
  return fxm::CollectFXMStatistics(song.Image.Image, song.LoadAddress, playLength);
}

// Notes of duration 6 and 3 alternate. At play length 10 they tie at five each and the shorter 3
// wins; at 9 the 6 leads five to four. A duration-0 note is not counted, and with nothing counted
// the delay falls back to 1.
TEST(FXMStatistics, DelayIsTheMostFrequentDurationAndATieKeepsTheShorter) {
  const TFXMSong song = LoopingSong(Concat({Note(0x0D, 6), Note(0x0D, 3)}));
  EXPECT_EQ(Collect(song, 10).Delay, 3);   // five of each per channel
  EXPECT_EQ(Collect(song, 9).Delay, 6);    // five 6s, four 3s
  EXPECT_EQ(Collect(LoopingSong(Note(0x0D, 0)), 10).Delay, 1);   // duration 0 is not counted
  EXPECT_EQ(Collect(song, 0).Delay, 1);    // no notes
}

// The shift is 0 when, after transposition, some note comes to 1: note 1, 13 - 12, and 64 with
// 0xC1 read as -63. A rest under +1 also gives 0. A bare rest, note 13, or note 1 raised to 2
// leave the shift at -1.
TEST(FXMStatistics, NoteShiftIs0WhenSomeNoteReachesPitch0) {
  struct TCase { const char* what; TBytes program; int32_t shift; };
  const TCase cases[] = {
      {"note 1", Note(0x01, 4), 0},
      {"note 13 under transposition -12", Concat({SetTransposition(0xF4), Note(0x0D, 4)}), 0},
      {"note 64 under transposition 0xC1, read as -63", Concat({SetTransposition(0xC1), Note(0x40, 4)}), 0},
      {"a rest under transposition +1", Concat({SetTransposition(0x01), Rest(4)}), 0},
      {"a rest", Rest(4), -1},
      {"note 13", Note(0x0D, 4), -1},
      {"note 1 under transposition +1", Concat({SetTransposition(0x01), Note(0x01, 4)}), -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(Collect(LoopingSong(c.program), 4).NoteShift, c.shift) << c.what;
}

// The sample, ornament and mixer current at a note or rest form its key. Keys are listed once, in
// order of first use, and the first one, no sample, no ornament, mixer 8, is entry 0 itself. The
// statistics pass leaves every Sample and Ornament number at 0.
TEST(FXMStatistics, CombinationsInOrderOfFirstUseBehindEntry0) {
  const TFXMSong song = LoopingSong(Concat({Note(0x0D, 1), SetSample(0x9100), Note(0x0D, 1), SetOrnament(0x9200),
                                           Rest(1), SetMixer(0x01), Note(0x0D, 1), SetSample(0x9100),
                                           Note(0x0D, 1), SetMixer(0x08)}));
  const fxm::TSongStatistics stats = Collect(song, 12);
  const std::vector<fxm::TCombination>& entries = stats.Combinations.Entries();
  const std::vector<TInstrumentKey> expected = {
      {0, 0, 8}, {0x9100, 0, 8}, {0x9100, 0x9200, 8}, {0x9100, 0x9200, 1}};
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].Key, expected[i]) << i;
    EXPECT_EQ(entries[i].Sample, 0);
    EXPECT_EQ(entries[i].Ornament, 0);
  }
  ASSERT_NE(stats.Combinations.Find({0x9100, 0x9200, 1}), nullptr);
  // Find matches the whole key, so the same addresses with mixer 9 are not found.
  EXPECT_EQ(stats.Combinations.Find({0x9100, 0x9200, 9}), nullptr);
}

// Instrument data placed in an image; PlayInstrument reads it.
struct TInstrumentData {
  TFXMSong Song;
  uint16_t Add(const TBytes& bytes) { return Song.Add(bytes); }
  uint16_t Here() const { return Song.Here(); }
  // Plays a sample and ornament address pair from the shared image, with mixer 8 unless another is
  // given.
  TInstrumentTicks Play(uint16_t sample, uint16_t ornament, uint8_t mixer = 8) const {
    return fxm::PlayInstrument(Song.Image.Image, TInstrumentKey{sample, ornament, mixer});
  }
};

// Relative ornament data: the steps, then a step of 0 for ever (from tick
// n + 1 every tick jumps back: the ornament is 63 ticks long and loops on n).
uint16_t AddRelativeOrnament(TInstrumentData& data, const TBytes& steps) {
  // zero is the address of the trailing 0x00 step: one byte past at, then the steps. The jump
  // keeps re-reading that step.
  const uint16_t at = data.Here();
  const auto zero = static_cast<uint16_t>(at + 1 + steps.size());
  data.Add(Concat({RelativeOn(), steps, {0x00}, DataJump(zero)}));
  return at;
}

std::vector<int> Volumes(const TInstrumentTicks& played, int count) {
  std::vector<int> v;
  for (int t = 0; t < count; ++t) v.push_back(played.Ticks[static_cast<size_t>(t)].Volume);
  return v;
}

// Three single-tick volumes, then 0 held for ever. With no jump the sample runs the full 64 ticks
// and loops on the last, and every tick but that last one accumulates the tone. Ornament address 0
// gives the same 64-tick shape.
TEST(FXMInstruments, SampleDataWithoutAJumpLoopOnTheLast64thTick) {
  TInstrumentData data;
  const uint16_t sample = data.Add(Concat({TickVolume(13), TickVolume(12), TickVolume(11), HeldVolume(0, 0)}));
  const TInstrumentTicks played = data.Play(sample, 0);
  EXPECT_EQ(played.SampleLength, 64);
  EXPECT_EQ(played.SampleLoop, 63);
  EXPECT_EQ(Volumes(played, 5), (std::vector<int>{13, 12, 11, 0, 0}));
  for (int t = 0; t < 63; ++t) EXPECT_TRUE(played.Ticks[static_cast<size_t>(t)].ToneAccumulate) << t;
  EXPECT_FALSE(played.Ticks[63].ToneAccumulate);
  EXPECT_EQ(played.OrnamentLength, 64);
  EXPECT_EQ(played.OrnamentLoop, 63);
}

// A hold count of 0 keeps volume 10 for all 64 ticks, so the TickVolume(3) behind it is never
// reached.
TEST(FXMInstruments, AVolumeHeldFor0TicksLastsToTheEnd) {
  TInstrumentData data;
  const uint16_t sample = data.Add(Concat({HeldVolume(10, 0), TickVolume(3)}));
  const TInstrumentTicks played = data.Play(sample, 0);
  EXPECT_EQ(Volumes(played, 64), std::vector<int>(64, 10));
}

TEST(FXMInstruments, TheLastJumpEndsTheSampleAndLoopsWhereAnEarlierTickStartedReading) {
  TInstrumentData data;
  // 13, 12, then back to the start: jumps on every second tick, the last on 62.
  const uint16_t two = data.Here();
  data.Add(Concat({TickVolume(13), TickVolume(12), DataJump(two)}));
  const TInstrumentTicks alternating = data.Play(two, 0);
  // Tick 62 would start reading where tick 0 did, so the sample is 62 ticks long and loops to 0.
  EXPECT_EQ(alternating.SampleLength, 62);
  EXPECT_EQ(alternating.SampleLoop, 0);
  EXPECT_EQ(Volumes(alternating, 4), (std::vector<int>{13, 12, 13, 12}));
  EXPECT_TRUE(alternating.Ticks[61].ToneAccumulate);

  // 15 held for two ticks, then 12 for ever: tick 1 holds, and had already
  // reached the 12 when it started, so the loop goes back to tick 1.
  const uint16_t held = data.Here();
  data.Add(Concat({HeldVolume(15, 2), TickVolume(12), DataJump(held + 2)}));
  const TInstrumentTicks attack = data.Play(held, 0);
  EXPECT_EQ(attack.SampleLength, 63);
  EXPECT_EQ(attack.SampleLoop, 1);
  EXPECT_EQ(Volumes(attack, 4), (std::vector<int>{15, 15, 12, 12}));
  // The last tick is still 12, the value the loop repeats.
  EXPECT_EQ(attack.Ticks[62].Volume, 12);
}

TEST(FXMInstruments, VolumesAbove15AreHeldTo15) {
  struct TCase { TBytes data; int volume; };
  // Each case is read from a fresh image and only tick 0 is checked. Held volumes and single bytes
  // (minus 0x32 in 8 bits) both cap at 15.
  const TCase cases[] = {
      {HeldVolume(0x10, 3), 15}, {HeldVolume(0x1D, 3), 15},   // held volumes 16, 29
      {{0x1E}, 15}, {{0x31}, 15},                              // 0x1E - 0x32 = 236, 0x31 -> 255
      {{0x32}, 0}, {{0x41}, 15}, {{0x42}, 15}, {{0xFF}, 15},   // 0, 15, 16, 205
      {HeldVolume(0x0F, 3), 15}, {HeldVolume(0x00, 3), 0},
  };
  for (const TCase& c : cases) {
    TInstrumentData data;
    const uint16_t sample = data.Add(c.data);
    EXPECT_EQ(data.Play(sample, 0).Ticks[0].Volume, c.volume) << int(c.data[0]);
  }
}

TEST(FXMInstruments, OrnamentDataOutsideRelativeModeAreToneShifts) {
  TInstrumentData data;
  const uint16_t ornament = data.Here();
  // Outside relative mode each byte is a signed tone shift, so 0xFF gives -1. The jump back comes
  // on ticks 2, 4, ..., so the ornament is 62 ticks long, loops on 0, and produces no note offset.
  data.Add(Concat({{0x01, 0xFF}, DataJump(ornament)}));
  const TInstrumentTicks played = data.Play(0, ornament);
  EXPECT_EQ(played.Ticks[0].ToneShift, 1);
  EXPECT_EQ(played.Ticks[1].ToneShift, -1);
  EXPECT_EQ(played.Ticks[2].ToneShift, 1);
  EXPECT_EQ(played.OrnamentLength, 62);
  EXPECT_EQ(played.OrnamentLoop, 0);
  for (int8_t offset : played.NoteOffsets) EXPECT_EQ(offset, 0);
}

TEST(FXMInstruments, RelativeModeRunsANoteOffset) {
  TInstrumentData data;
  // 0, +4, +7, back to 0, then round again from the +4.
  const uint16_t ornament = data.Here();
  // Relative steps add to a running offset: 0, +4 = 4, +3 = 7, then -7 (0xF9) = 0. The jump target
  // is the +4 step, past the relative-mode code and the first 0.
  data.Add(Concat({RelativeOn(), {0x00, 0x04, 0x03, 0xF9}, DataJump(ornament + 2)}));
  const TInstrumentTicks played = data.Play(0, ornament);
  const std::vector<int8_t> first(played.NoteOffsets.begin(), played.NoteOffsets.begin() + 7);
  EXPECT_EQ(first, (std::vector<int8_t>{0, 4, 7, 0, 4, 7, 0}));
  // 61 ticks looping to 1, the tick that first read the +4. Tone shifts stay 0 throughout.
  EXPECT_EQ(played.OrnamentLength, 61);
  EXPECT_EQ(played.OrnamentLoop, 1);
  EXPECT_EQ(played.NoteOffsets[60], 0);
  for (const TSampleTick& tick : played.Ticks) EXPECT_EQ(tick.ToneShift, 0);
}

TEST(FXMInstruments, TheRunningOffsetStartsAt0AndWrapsAt8Bits) {
  TInstrumentData data;
  // 0x7F + 0x7F = 254, which reads as -2, and adding 3 wraps to 1. After RelativeOff the 0x02 is a
  // tone shift on tick 3.
  const uint16_t ornament = data.Add(Concat({RelativeOn(), {0x7F, 0x7F, 0x03}, RelativeOff(), {0x02, 0x00}}));
  const TInstrumentTicks played = data.Play(0, ornament);
  EXPECT_EQ(played.NoteOffsets[0], 127);
  EXPECT_EQ(played.NoteOffsets[1], -2);    // 254
  EXPECT_EQ(played.NoteOffsets[2], 1);
  EXPECT_EQ(played.NoteOffsets[3], 1);     // relative mode off: the offset stays
  EXPECT_EQ(played.Ticks[3].ToneShift, 2);
  EXPECT_EQ(played.Ticks[2].ToneShift, 0);
}

TEST(FXMInstruments, SwapInOrnamentDataTogglesToneAndNoiseFromThatTickOn) {
  TInstrumentData data;
  // A swap code takes no tick of its own and flips tone and noise from the next data tick. With
  // mixer 8 (tone only), ticks 1 and 2 play noise only. Mixer 0 starts with both on, so each swap
  // turns both off or back on.
  const uint16_t ornament = data.Add(Concat({{0x00}, SwapToneAndNoise(), {0x00, 0x00}, SwapToneAndNoise(), {0x00}}));
  struct TCase { uint8_t mixer; bool tone[4]; bool noise[4]; };
  const TCase cases[] = {
      {8, {true, false, false, true}, {false, true, true, false}},
      {0, {true, false, false, true}, {true, false, false, true}},
  };
  for (const TCase& c : cases) {
    const TInstrumentTicks played = data.Play(0, ornament, c.mixer);
    for (int t = 0; t < 4; ++t) {
      EXPECT_EQ(played.Ticks[static_cast<size_t>(t)].ToneOn, c.tone[t]) << int(c.mixer) << " tick " << t;
      EXPECT_EQ(played.Ticks[static_cast<size_t>(t)].NoiseOn, c.noise[t]) << int(c.mixer) << " tick " << t;
    }
  }
}

TEST(FXMInstruments, DataThatJumpWithoutEndReadNoFurther) {
  TInstrumentData data;
  const uint16_t loop = data.Here();
  // Data that only jump to themselves give no ticks. Both parts fall back to 64 ticks looping on
  // 63, all at volume 0.
  data.Add(DataJump(loop));
  const TInstrumentTicks played = data.Play(loop, loop);
  EXPECT_EQ(played.SampleLength, 64);
  EXPECT_EQ(played.SampleLoop, 63);
  EXPECT_EQ(played.OrnamentLength, 64);
  EXPECT_EQ(Volumes(played, 64), std::vector<int>(64, 0));
}

TEST(FXMInstruments, ATickIsTheMixerVolumeAndToneShiftAndNothingElse) {
  TInstrumentData data;
  const uint16_t sample = data.Add(HeldVolume(9, 0));
  const uint16_t ornament = data.Add({0x05, 0x00});
  // Held volume 9, ornament tone shift 5 and mixer 1 (noise on, tone off); every other field of
  // the tick keeps its default.
  const TInstrumentTicks played = data.Play(sample, ornament, 1);
  TSampleTick expected;
  expected.ToneShift = 5;
  expected.ToneAccumulate = true;
  expected.Volume = 9;
  expected.ToneOn = false;
  expected.NoiseOn = true;
  EXPECT_EQ(played.Ticks[0], expected);
}

// MakeFXMInstruments over a table of the given keys (behind entry 0).
std::vector<fxm::TCombination> Make(const TInstrumentData& data, const std::vector<TInstrumentKey>& keys,
                                    TModule& module) {
  // A fresh table already holds entry 0. The keys follow it, and MakeFXMInstruments writes the
  // Sample and Ornament numbers into the entries returned.
  fxm::TCombinationTable table;
  for (const TInstrumentKey& key : keys) table.Add(key);
  fxm::MakeFXMInstruments(data.Song.Image.Image, table, module);
  return table.Entries();
}

TEST(FXMInstruments, Entry0GetsNoSampleAndNoOrnament) {
  TInstrumentData data;
  ModulePtr module = NewModule();
  // With no keys, the table still has entry 0, which gets neither a sample nor an ornament, and
  // the module gains no sample.
  const auto entries = Make(data, {}, *module);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Sample, 0);
  EXPECT_EQ(entries[0].Ornament, 0);
  EXPECT_EQ(module->Sample(1), nullptr);
}

TEST(FXMInstruments, EqualShapesShareOneSampleAndOneOrnament) {
  TInstrumentData data;
  const TBytes volumes = Concat({HeldVolume(15, 2), TickVolume(10), HeldVolume(8, 0)});
  // s1 and s2 hold equal bytes, as do o1 and o2, so instruments are shared by their played shape,
  // not by their address.
  const uint16_t s1 = data.Add(volumes);
  const uint16_t s2 = data.Add(volumes);
  const uint16_t o1 = AddRelativeOrnament(data, {0x0C, 0xF4});
  const uint16_t o2 = AddRelativeOrnament(data, {0x0C, 0xF4});
  const uint16_t tones = data.Add({0x01, 0x00});   // tone shifts only
  ModulePtr module = NewModule();
  const auto entries = Make(data, {{s1, o1, 8}, {s2, o2, 8}, {s2, 0, 8}, {s1, tones, 8}, {s1, o1, 0}}, *module);
  EXPECT_EQ(entries[1].Sample, 1);
  EXPECT_EQ(entries[1].Ornament, 1);
  EXPECT_EQ(entries[2].Sample, 1);
  EXPECT_EQ(entries[2].Ornament, 1);
  EXPECT_EQ(entries[3].Sample, 1);      // no ornament data: the same sample
  EXPECT_EQ(entries[3].Ornament, 0);
  EXPECT_EQ(entries[4].Sample, 2);      // its first tick shifts the tone
  EXPECT_EQ(entries[4].Ornament, 0);    // no note offset: no ornament
  EXPECT_EQ(entries[5].Sample, 3);      // noise on
  EXPECT_EQ(entries[5].Ornament, 1);

  const TSample& sample = *module->Sample(1);
  EXPECT_EQ(sample.Length, 64);
  EXPECT_EQ(sample.Loop, 63);
  EXPECT_EQ(sample.Ticks[0].Volume, 15);
  EXPECT_EQ(sample.Ticks[2].Volume, 10);
  EXPECT_EQ(sample.Ticks[3].Volume, 8);
  const TOrnament& ornament = *module->Ornament(1);
  // The steps 12 and -12 give 12 then 0. The trailing 0 step repeats from tick 2, so the ornament
  // is 63 ticks long with loop 2.
  EXPECT_EQ(ornament.Length, 63);
  EXPECT_EQ(ornament.Loop, 2);
  EXPECT_EQ(ornament.Steps[0], 12);
  EXPECT_EQ(ornament.Steps[1], 0);
  EXPECT_EQ(ornament.Steps[62], 0);
  // Three samples and one ornament in all.
  EXPECT_EQ(module->Sample(4), nullptr);
  EXPECT_EQ(module->Ornament(2), nullptr);
}

TEST(FXMInstruments, AtMost31SamplesAnd15Ornaments) {
  TInstrumentData data;
  std::vector<TInstrumentKey> keys;
  for (int i = 0; i < 33; ++i) {
    // The single volume i % 16 followed by held i / 16 makes 33 distinct shapes, which become
    // entries 1 to 33. Only the first 31 get sample numbers.
    const uint16_t sample = data.Add(Concat({TickVolume(static_cast<uint8_t>(i % 16)), HeldVolume(static_cast<uint8_t>(i / 16), 0)}));
    keys.push_back({sample, 0, 8});
  }
  // Entries 34 to 49 are 16 relative ornaments of step i with sample address 0. Only the first 15
  // get numbers, so entry 49 has ornament 0.
  for (int i = 1; i <= 16; ++i) keys.push_back({0, AddRelativeOrnament(data, {static_cast<uint8_t>(i)}), 8});
  ModulePtr module = NewModule();
  const auto entries = Make(data, keys, *module);
  for (int i = 1; i <= 31; ++i) EXPECT_EQ(entries[static_cast<size_t>(i)].Sample, i);
  EXPECT_EQ(entries[32].Sample, 0);
  EXPECT_EQ(entries[33].Sample, 0);
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(entries[static_cast<size_t>(33 + i)].Ornament, i);
  EXPECT_EQ(entries[49].Ornament, 0);
  EXPECT_EQ(entries[49].Sample, 1);   // silent, like the first sample
  EXPECT_NE(module->Sample(31), nullptr);
  EXPECT_NE(module->Ornament(15), nullptr);
}

TEST(FXMInstruments, TheTableTakesAtMostItsCapOfCombinations) {
  fxm::TCombinationTable table;
  // Keys 1 upward are offered up to 9 past the cap. With entry 0 counted, Entries() stops at the
  // cap, and a key beyond it is not found.
  for (uint32_t i = 1; i < fxm::kMaxInstrumentCombinations + 10; ++i) table.Add({static_cast<uint16_t>(i), 0, 8});
  EXPECT_EQ(table.Entries().size(), fxm::kMaxInstrumentCombinations);
  EXPECT_EQ(table.Find({static_cast<uint16_t>(fxm::kMaxInstrumentCombinations + 5), 0, 8}), nullptr);
}

}  // namespace
