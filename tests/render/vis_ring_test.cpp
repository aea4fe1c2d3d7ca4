/*
 * Checks how a player's visible state is packed into the bit fields of TVisParams, and how the
 * ring that holds the packed points behaves. It covers the ring's length as set by the buffer
 * timing, how each capture moves the index on and wraps it, and how a reset clears the counters.
 * Fields are read back with GetVisField at the offsets and widths the header names. Some checks
 * read raw bytes as well, so that the layout itself is pinned down.
 */
#include <gtest/gtest.h>

#include "render/vis_ring.h"

namespace {

// Channel A's values fill bytes 5 to 7 completely, as the byte checks below show, so any shift in
// the layout changes those bytes.
TVisState Sample() {
  TVisState s;
  s.Position = 5;
  s.Pattern = 84;
  s.Line = 63;
  s.Envelope = 0xBEEF;
  s.Channels[0] = {95, 31, 15, 15, 15};
  s.Channels[1] = {12, 1, 0, 3, 7};
  s.Channels[2] = {0, 2, 14, 0, 1};
  return s;
}

}  // namespace

TEST(VisRing, FieldsPackAtTheirBits) {
  TVisParams p;
  const TVisState s = Sample();
  PackVisParams(s, p);
  EXPECT_EQ(GetVisField(p, kVisPositionBit, kVisPositionBits), 5u);
  EXPECT_EQ(GetVisField(p, kVisPatternBit, kVisPatternBits), 84u);
  EXPECT_EQ(GetVisField(p, kVisLineBit, kVisLineBits), 63u);
  EXPECT_EQ(p.Bytes[3], 0xEF);  // the envelope's low byte is byte 3
  EXPECT_EQ(p.Bytes[4], 0xBE);
  // Channel A: note 95 in bits 40..46, sample 31 in 47..51, then 15, 15, 15.
  EXPECT_EQ(p.Bytes[5], 95 | (1 << 7));
  // Bits 48..63 are all set: the sample's four upper bits and the three 15s after it (4 bits each,
  // bits 52..63) fill both bytes.
  EXPECT_EQ(p.Bytes[6], 0xFF);
  EXPECT_EQ(p.Bytes[7], 0xFF);
  // Channel B starts one channel width after channel A, and each field is read at its offset from
  // that start.
  const int32_t b = kVisChannelsBit + kVisChannelBits;
  EXPECT_EQ(GetVisField(p, b + kVisNoteBit, kVisNoteBits), 12u);
  EXPECT_EQ(GetVisField(p, b + kVisOrnamentBit, kVisOrnamentBits), 3u);
  EXPECT_EQ(GetVisField(p, b + kVisVolumeBit, kVisVolumeBits), 7u);
  const int32_t c = kVisChannelsBit + 2 * kVisChannelBits;
  EXPECT_EQ(GetVisField(p, c + kVisEnvelopeOnBit, kVisEnvelopeOnBits), 14u);
  EXPECT_EQ(GetVisField(p, c + kVisSampleBit, kVisSampleBits), 2u);
}

// A negative value is stored as its low bits, so -1 becomes all ones: 511 in the 9-bit position
// field and 127 in the 7-bit pattern field.
TEST(VisRing, NegativePositionAndTestPattern) {
  TVisState s = Sample();
  s.Position = -1;
  s.Pattern = -1;
  TVisParams p;
  PackVisParams(s, p);
  EXPECT_EQ(GetVisField(p, kVisPositionBit, kVisPositionBits), 511u);
  EXPECT_EQ(GetVisField(p, kVisPatternBit, kVisPatternBits), 127u);
  EXPECT_EQ(GetVisField(p, kVisLineBit, kVisLineBits), 63u);  // neighbours kept
}

TEST(VisRing, OnlyTheFieldsBitsAreReplaced) {
  TVisParams p;
  p.Bytes.fill(0xFF);
  // With every bit set, clearing the pattern field (bits 9..15) must leave byte 1 at 0x01 and
  // bytes 0 and 2 untouched.
  SetVisField(p, kVisPatternBit, kVisPatternBits, 0);
  EXPECT_EQ(p.Bytes[1], 0x01);  // bit 8 is the position's top bit
  EXPECT_EQ(p.Bytes[0], 0xFF);
  EXPECT_EQ(p.Bytes[2], 0xFF);
}

// The length follows BufferSamples * BufferCount / VisStep + 1, the rule the timing test checks.
// Here 9600 samples a buffer give 61, so 9600 * 3 / 480 + 1.
TEST(VisRing, SizeAt48000) {
  TVisRing ring;
  ring.VisStep = 480;
  ResizeVisRing(ring, 48000);
  EXPECT_EQ(ring.BufferSamples, 9600);
  EXPECT_EQ(ring.VisRingLength, 61);
  EXPECT_EQ(ring.Ring.size(), 61u);
}

// Sixty captures fill slots 0..59 and move NextVisSample on by 480 each time. The 61st capture
// writes slot 60, the last one, and wraps the index back to 0.
TEST(VisRing, CaptureAdvancesAndWraps) {
  TVisRing ring;
  ring.VisStep = 480;
  ResizeVisRing(ring, 48000);
  const std::vector<TVisState> players = {Sample()};
  for (int i = 0; i < 60; ++i) CaptureVisPoint(ring, players);
  EXPECT_EQ(ring.VisRingIndex, 60);
  EXPECT_EQ(ring.NextVisSample, 60 * 480);
  CaptureVisPoint(ring, players);
  EXPECT_EQ(ring.VisRingIndex, 0);
  EXPECT_EQ(GetVisField(ring.Ring[60][0], kVisLineBit, kVisLineBits), 63u);
  EXPECT_EQ(GetVisField(ring.Ring[60][1], kVisLineBit, kVisLineBits), 0u);  // no second player
  ResetVisRing(ring);
  EXPECT_EQ(ring.NextVisSample, 0);
  EXPECT_EQ(ring.VisSampleCounter, 0);
}

// Calls with a time of 4 or 2001 ms, or a count of 11 or 1, leave the timing at 200 ms and 3
// buffers. The call with 5 ms and 2 buffers is accepted: 48000 * 5 / 1000 = 240 samples, and 2 *
// 240 / 480 + 1 = 2 ring points.
TEST(VisRing, BufferTimingLimits) {
  TVisRing ring;
  ring.VisStep = 480;
  ResizeVisRing(ring, 48000);
  SetBufferTiming(ring, 4, 3, 48000);
  SetBufferTiming(ring, 200, 11, 48000);
  SetBufferTiming(ring, 2001, 3, 48000);
  SetBufferTiming(ring, 200, 1, 48000);
  EXPECT_EQ(ring.BufferTime, 200);
  EXPECT_EQ(ring.BufferCount, 3);
  SetBufferTiming(ring, 5, 2, 48000);
  EXPECT_EQ(ring.BufferTime, 5);
  EXPECT_EQ(ring.BufferCount, 2);
  EXPECT_EQ(ring.BufferSamples, 240);
  EXPECT_EQ(ring.VisRingLength, 2);  // 480 / 480 + 1
}
