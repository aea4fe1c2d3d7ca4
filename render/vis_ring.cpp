/*
 * Packs players' song positions into bit fields and writes them into a ring sized from the sample
 * rate and the buffer timing. ResizeVisRing needs VisStep set first. CaptureVisPoint writes slot
 * VisRingIndex and then wraps. Resizing keeps the entries already there.
 */
#include "render/vis_ring.h"

#include <cmath>

#include "render/child_win.h"

void SetVisField(TVisParams& p, int32_t bit, int32_t width, uint32_t value) {
  for (int32_t i = 0; i < width; ++i) {
    const int32_t at = bit + i;
    // Bits run least significant first: bit 12 is bit 4 of byte 1.
    const auto mask = static_cast<uint8_t>(1u << (at & 7));
    uint8_t& byte = p.Bytes[static_cast<size_t>(at >> 3)];
    // Only bits 0..width-1 of value are written and higher bits are dropped, so -1 in a 9-bit
    // field stores 511.
    byte = ((value >> i) & 1u) ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
  }
}

uint32_t GetVisField(const TVisParams& p, int32_t bit, int32_t width) {
  uint32_t value = 0;
  for (int32_t i = 0; i < width; ++i) {
    const int32_t at = bit + i;
    value |= static_cast<uint32_t>((p.Bytes[static_cast<size_t>(at >> 3)] >> (at & 7)) & 1) << i;
  }
  return value;
}

void PackVisParams(const TVisState& s, TVisParams& p) {
  const auto put = [&p](int32_t bit, int32_t width, int32_t value) {
    SetVisField(p, bit, width, static_cast<uint32_t>(value));
  };
  put(kVisPositionBit, kVisPositionBits, s.Position);
  put(kVisPatternBit, kVisPatternBits, s.Pattern);
  put(kVisLineBit, kVisLineBits, s.Line);
  put(kVisEnvelopeBit, kVisEnvelopeBits, s.Envelope);
  for (int32_t ch = 0; ch < 3; ++ch) {
    // Channel ch starts at bit 40 + 24*ch; the last channel ends at bit 112, which fills all 14
    // bytes.
    const int32_t base = kVisChannelsBit + ch * kVisChannelBits;
    const TVisChannel& c = s.Channels[static_cast<size_t>(ch)];
    put(base + kVisNoteBit, kVisNoteBits, c.Note);
    put(base + kVisSampleBit, kVisSampleBits, c.Sample);
    put(base + kVisEnvelopeOnBit, kVisEnvelopeOnBits, c.EnvelopeOn);
    put(base + kVisOrnamentBit, kVisOrnamentBits, c.Ornament);
    put(base + kVisVolumeBit, kVisVolumeBits, c.Volume);
  }
}

void ResetVisRing(TVisRing& ring) {
  ring.VisRingIndex = 0;
  ring.NextVisSample = 0;
  ring.VisSampleCounter = 0;
}

void ResizeVisRing(TVisRing& ring, int32_t sampleRate) {
  // At 48000 Hz and 200 ms, this gives 9600 samples per buffer.
  ring.BufferSamples = static_cast<int32_t>(static_cast<int64_t>(sampleRate) * ring.BufferTime / 1000);
  if (ring.VisStep <= 0) return;  // no rate accepted yet: nothing to size by
  const double records = static_cast<double>(ring.BufferSamples) * ring.BufferCount / ring.VisStep;
  // With 3 buffers and a VisStep of 480: 9600*3/480 = 60, plus one gives 61 records.
  ring.VisRingLength = static_cast<int32_t>(std::nearbyint(records)) + 1;
  ring.Ring.resize(static_cast<size_t>(ring.VisRingLength));
}

void CaptureVisPoint(TVisRing& ring, const std::vector<TVisState>& players) {
  if (ring.Ring.empty()) return;
  TVisEntry& entry = ring.Ring[static_cast<size_t>(ring.VisRingIndex)];
  // Players beyond the entry's two slots are ignored; the slots of absent players keep their
  // earlier contents.
  for (size_t i = 0; i < players.size() && i < entry.size(); ++i) PackVisParams(players[i], entry[i]);
  if (static_cast<uint32_t>(++ring.VisRingIndex) >= static_cast<uint32_t>(ring.VisRingLength)) {
    ring.VisRingIndex = 0;
  }
  ring.NextVisSample += ring.VisStep;
}

void SetBufferTiming(TVisRing& ring, int32_t milliseconds, int32_t count, int32_t sampleRate) {
  if (IsPlaybackActive() || count < 2 || count > 10 || milliseconds < 5 || milliseconds > 2000) return;
  ring.BufferTime = milliseconds;
  ring.BufferCount = count;
  ResizeVisRing(ring, sampleRate);
}
