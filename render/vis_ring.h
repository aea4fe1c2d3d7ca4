// The visualisation ring: every 10 ms of interactive output, a record of
// where each of (at most two) players is in the song, kept in a ring long
// enough to cover the output buffers in flight, so that a display running
// behind the sound could show what is heard. Nothing in these programs
// renders interactively or reads the ring; it is sized by the sample rate
// and otherwise idle.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// One player's state, bit-packed into 14 bytes (bit 0 is bit 0 of byte 0).
struct TVisParams {
  std::array<uint8_t, 14> Bytes{};
};

// Bit offsets and widths of the fields.
enum TVisField : int32_t {
  kVisPositionBit = 0, kVisPositionBits = 9,
  kVisPatternBit = 9, kVisPatternBits = 7,
  kVisLineBit = 16, kVisLineBits = 8,
  kVisEnvelopeBit = 24, kVisEnvelopeBits = 16,
  kVisChannelsBit = 40, kVisChannelBits = 24,
  // Inside one channel.
  kVisNoteBit = 0, kVisNoteBits = 7,
  kVisSampleBit = 7, kVisSampleBits = 5,
  kVisEnvelopeOnBit = 12, kVisEnvelopeOnBits = 4,
  kVisOrnamentBit = 16, kVisOrnamentBits = 4,
  kVisVolumeBit = 20, kVisVolumeBits = 4,
};

// What one record holds, before packing.
struct TVisChannel {
  int32_t Note = 0, Sample = 0, EnvelopeOn = 0, Ornament = 0, Volume = 0;
};
struct TVisState {
  int32_t Position = 0;  // stored in 9 bits: -1 reads 511
  int32_t Pattern = 0;   // 7 bits: the test pattern -1 reads 127
  int32_t Line = 0;      // the line being played
  int32_t Envelope = 0;
  std::array<TVisChannel, 3> Channels{};
};

// Replaces `width` bits at `bit` with the low bits of value.
void SetVisField(TVisParams& p, int32_t bit, int32_t width, uint32_t value);
uint32_t GetVisField(const TVisParams& p, int32_t bit, int32_t width);
void PackVisParams(const TVisState& state, TVisParams& p);

using TVisEntry = std::array<TVisParams, 2>;  // slot i = player i

struct TVisRing {
  std::vector<TVisEntry> Ring;
  int32_t VisRingLength = 0;
  int32_t VisRingIndex = 0;
  int32_t VisStep = 0;            // output samples between records
  int32_t VisSampleCounter = 0;
  int32_t NextVisSample = 0;
  int32_t BufferTime = 200;       // milliseconds per output buffer
  int32_t BufferCount = 3;        // output buffers in flight
  int32_t BufferSamples = 0;
};

void ResetVisRing(TVisRing& ring);
// Sizes the ring for the sample rate, keeping existing entries.
void ResizeVisRing(TVisRing& ring, int32_t sampleRate);
// Writes one entry from up to two players' states and moves on.
void CaptureVisPoint(TVisRing& ring, const std::vector<TVisState>& players);
// Accepts 5..2000 ms and 2..10 buffers, and only while nothing plays.
void SetBufferTiming(TVisRing& ring, int32_t milliseconds, int32_t count, int32_t sampleRate);
