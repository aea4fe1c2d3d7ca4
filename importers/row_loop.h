// The row loop that the pattern decoders of most formats share. Each channel
// has a byte stream, a skip and a countdown: in every row, channels A, B and
// C in turn count down, and a channel whose countdown goes below 0 is due;
// it decodes its codes for the row and its countdown starts again from its
// skip (a channel with skip s is decoded on every (s + 1)-th row; the rows
// between keep empty cells). When channel A is due and the byte at its read
// offset is the format's end code, the pattern ends before that row. At
// most 256 rows are made; a format that stores each pattern's length and
// has no end code runs exactly that many (RunCountedRows).
//
// Every channel reads through a budgeted cursor, with one budget (65,536
// bytes, a whole lap of the image) for all its rows of the pattern: a
// stream that never ends a row spends it, and so does one that laps the
// image row after row (a file of one row-ending byte among 65,535 others
// would otherwise read 256 rows of a whole image each, for every pattern).
// The loop then gives up (kRowsFailed) so that the reader can refuse the
// file. A channel that reads less than a lap in the pattern decodes exactly
// as it would without a budget.
#pragma once
#include <array>
#include <cstdint>

#include "core/model.h"
#include "core/stream_cursor.h"

constexpr int32_t kRowsFailed = -1;

struct TRowChannel {
  TStreamCursor Stream;
  int32_t Skip = 0;
  int32_t Countdown = 0;
};

// Starts a channel on a pattern: stream at `offset`, skip and countdown 0.
inline void StartRowChannel(TRowChannel& channel, const TSpeccyModule& image, uint16_t offset) {
  channel = TRowChannel{TStreamCursor(image, offset), 0, 0};
}

// The loop itself: at most `rows` rows; `endCode` below 0 means the
// pattern has no end code (its length is stored elsewhere).
template <typename TFormat>
int32_t RunRows(std::array<TRowChannel, kChannels>& channels, int32_t endCode, int32_t rows, TFormat& format) {
  for (TRowChannel& channel : channels) channel.Stream.BeginEntry();
  for (int32_t row = 0; row < rows; ++row) {
    if constexpr (requires { format.BeginRow(row); }) format.BeginRow(row);
    for (int c = 0; c < kChannels; ++c) {
      TRowChannel& channel = channels[static_cast<size_t>(c)];
      if (--channel.Countdown >= 0) continue;
      if (c == kChannelA && endCode >= 0 && channel.Stream.Peek() == endCode) return row;
      format.DecodeChannel(c, row);
      if (channel.Stream.Exhausted()) return kRowsFailed;
      channel.Countdown = channel.Skip;
    }
    if constexpr (requires { format.EndRow(row); }) format.EndRow(row);
  }
  return rows;
}

// Starts the three channels on the streams that a pattern table entry names:
// three words from `entry`, the offsets of channels A, B and C.
inline void StartPatternChannels(std::array<TRowChannel, kChannels>& channels, const TSpeccyModule& image,
                                 uint32_t entry) {
  for (int c = 0; c < kChannels; ++c) {
    StartRowChannel(channels[static_cast<size_t>(c)], image, image.Word(entry + 2u * static_cast<uint32_t>(c)));
  }
}

// What a channel decoder works on in one row: the channel (stream, skip),
// the row of the pattern being built and the channel's cell in it.
struct TChannelRow {
  TRowChannel& Channel;
  TStreamCursor& In;
  TPatternRow& Row;
  TChannelLine& Cell;
};

inline TChannelRow ChannelRowOf(std::array<TRowChannel, kChannels>& channels, TPattern& pattern, int channel,
                                int row) {
  TRowChannel& state = channels[static_cast<size_t>(channel)];
  TPatternRow& line = pattern.Rows[static_cast<size_t>(row)];
  return {state, state.Stream, line, line.Channel[static_cast<size_t>(channel)]};
}

// Runs the rows of one pattern. `format` provides DecodeChannel(channel,
// row), which reads the channel's codes for the row through
// channels[channel].Stream and may change its Skip; it may also provide
// BeginRow(row), called before the channels of a row, and EndRow(row),
// called after all three (not for the row that the end code cuts).
// Answers the number of rows made, or kRowsFailed.
template <typename TFormat>
int32_t RunPatternRows(std::array<TRowChannel, kChannels>& channels, uint8_t endCode, TFormat& format) {
  return RunRows(channels, endCode, kMaxPatternRows, format);
}

// The same loop for a pattern whose length is stored (0..256 rows) and
// whose streams have no end code.
template <typename TFormat>
int32_t RunCountedRows(std::array<TRowChannel, kChannels>& channels, int32_t rows, TFormat& format) {
  return RunRows(channels, -1, rows < 0 ? 0 : (rows > kMaxPatternRows ? kMaxPatternRows : rows), format);
}
