// Toolkit pieces of the formats whose readers simulate their player's
// running state: volume slides, flagged sample tick lists, and the row loop
// for patterns of a stored length.
#include <gtest/gtest.h>

#include <vector>

#include "importers/row_loop.h"
#include "importers/sample_ticks.h"
#include "importers/volume_slide.h"

namespace {

TEST(VolumeSlide, StepsEveryPeriodTicksWithinTheVolumes) {
  struct TCase { int period; int ticks; int base; int current; int volume; int cell; int counter; };
  const TCase cases[] = {
      {2, 3, 10, 10, 11, 11, 1},     // one step, one tick over
      {2, 256, 10, 10, 15, 15, 0},   // held at 15
      {-3, 7, 9, 9, 7, 7, 1},
      {-1, 5, 2, 2, 2, 0, 0},        // reaches 0: written, the volume stays
      {4, 3, 6, 6, 6, 0, 3},         // no step yet: nothing written
      {5, 5, 0, 3, 1, 1, 0},         // from a base other than the current volume
  };
  for (const TCase& c : cases) {
    TVolumeSlide slide;
    StartVolumeSlide(slide, c.period);
    int32_t current = c.current;
    int8_t cell = 0;
    SlideVolumeOverRow(slide, c.ticks, c.base, current, cell);
    EXPECT_EQ(current, c.volume) << c.period << "/" << c.ticks;
    EXPECT_EQ(cell, c.cell) << c.period << "/" << c.ticks;
    EXPECT_EQ(slide.Counter, c.counter) << c.period << "/" << c.ticks;
  }
  TVolumeSlide none;
  int32_t current = 4;
  int8_t cell = 0;
  SlideVolumeOverRow(none, 100, 4, current, cell);
  EXPECT_EQ(current, 4);
  EXPECT_EQ(cell, 0);
}

TListFlags Flags(bool loop, bool last, bool hold = false) { return TListFlags{loop, last, hold}; }

TEST(FlaggedTicks, LoopEndAndTheSilentTickOfAListThatEnds) {
  struct TCase { std::vector<TListFlags> flags; int length; int loop; bool silentLast; };
  const TCase cases[] = {
      {{Flags(false, false), Flags(true, false), Flags(false, true)}, 3, 1, false},
      {{Flags(false, false), Flags(false, true, true)}, 3, 2, true},
      {{Flags(true, false), Flags(true, true)}, 2, 1, false},   // the last loop mark wins
      {{}, 64, 0, false},                                       // never ends: 64 ticks
  };
  for (const TCase& c : cases) {
    int reads = 0;
    const TSample s = ReadFlaggedTicks([&](int32_t index, TSampleTick& tick) {
      ++reads;
      tick = EmptySampleTick;
      tick.Volume = 9;
      return index < static_cast<int32_t>(c.flags.size()) ? c.flags[static_cast<size_t>(index)] : Flags(false, false);
    });
    EXPECT_EQ(s.Length, c.length) << c.flags.size();
    EXPECT_EQ(s.Loop, c.loop) << c.flags.size();
    EXPECT_EQ(s.Ticks[static_cast<size_t>(s.Length - 1)].Volume, c.silentLast ? 0 : 9) << c.flags.size();
    EXPECT_LE(reads, kSampleTicks);
  }
  // Sixty-four ticks whose last one ends for good: no room for silence.
  const TSample full = ReadFlaggedTicks([](int32_t index, TSampleTick&) { return Flags(false, index == 63, true); });
  EXPECT_EQ(full.Length, 64);
  EXPECT_EQ(full.Loop, 0);
}

struct TCountedFormat {
  std::array<TRowChannel, kChannels>& Channels;
  std::vector<int> Decoded;
  void DecodeChannel(int c, int row) {
    TRowChannel& ch = Channels[static_cast<size_t>(c)];
    const uint8_t code = ch.Stream.Byte();
    ch.Skip = code;
    if (c == kChannelA) Decoded.push_back(row);
  }
};

TEST(RowLoop, CountedRowsRunTheStoredLengthWithoutAnEndCode) {
  TSpeccyModule image;
  image.Bytes.fill(0xFF);   // an end code elsewhere, but not here
  image.SetByte(0, 1);      // channel A: skip 1, then 0xFF = skip 255
  std::array<TRowChannel, kChannels> channels;
  for (TRowChannel& c : channels) StartRowChannel(c, image, 0);
  TCountedFormat format{channels, {}};
  EXPECT_EQ(RunCountedRows(channels, 5, format), 5);
  EXPECT_EQ(format.Decoded, (std::vector<int>{0, 2}));
  EXPECT_EQ(RunCountedRows(channels, 0, format), 0);
  EXPECT_EQ(RunCountedRows(channels, 999, format), kMaxPatternRows);
}

}  // namespace
