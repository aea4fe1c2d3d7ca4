// FXM sample and ornament data played out into module samples and ornaments.
#include "importers/fxm_instruments.h"

#include <algorithm>
#include <memory>

#include "importers/fxm_program.h"

namespace fxm {

namespace {

constexpr uint8_t kDataJump = 0x80;
constexpr uint8_t kLastHeldVolume = 0x1D;    // 0x00..0x1D: volume, then ticks to hold it
constexpr uint8_t kVolumeBias = 0x32;        // other bytes: volume + 0x32, one tick
constexpr uint8_t kRelativeOn = 0x82;
constexpr uint8_t kRelativeOff = 0x83;
constexpr uint8_t kSwapToneAndNoise = 0x84;
constexpr uint8_t kMaxVolume = 15;
constexpr int32_t kNoLoop = -1;

// Where each tick started reading, and what the data's jumps made of the
// length and loop: the last jump ends the shape; a jump back to where an
// earlier tick started reading loops there.
struct TShape {
  std::array<uint16_t, kInstrumentTicks> TickAddress{};
  int32_t End = 0;
  int32_t Loop = kNoLoop;

  // Follows a jump at `address` read in tick t; false when none is there.
  bool FollowJump(const TSpeccyModule& image, uint16_t& address, int32_t t) {
    if (image.Byte(address) != kDataJump) return false;
    address = image.Word(address + 1u);
    End = t;
    for (int32_t i = 0; i < t; ++i) {
      if (TickAddress[static_cast<size_t>(i)] == address) {
        Loop = i;
        break;
      }
    }
    return true;
  }
  // A shape without a jump fills all ticks and loops on its last one.
  void Finish() {
    if (End == 0) End = kInstrumentTicks;
  }
};

struct TVolumeReader {
  uint16_t Address = 0;
  uint8_t Hold = 1;
  uint8_t Volume = 0;
  bool Stuck = false;
};

// Reads sample data up to the next volume.
void ReadVolume(const TSpeccyModule& image, TVolumeReader& in, TShape& shape, int32_t t) {
  for (uint32_t n = 0; n < kDataBytesPerTick; ++n) {
    if (shape.FollowJump(image, in.Address, t)) continue;
    const uint8_t v = image.Byte(in.Address);
    const bool held = v <= kLastHeldVolume;
    in.Volume = held ? v : static_cast<uint8_t>(v - kVolumeBias);
    in.Hold = held ? image.Byte(in.Address + 1u) : uint8_t{1};
    in.Address = static_cast<uint16_t>(in.Address + (held ? 2 : 1));
    return;
  }
  in.Stuck = true;
}

// Volume part: one volume per tick, 0 throughout without sample data.
TShape PlayVolumes(const TSpeccyModule& image, uint16_t address, TInstrumentTicks& out) {
  TShape shape;
  TVolumeReader in;
  in.Address = address;
  for (int32_t t = 0; t < kInstrumentTicks; ++t) {
    shape.TickAddress[static_cast<size_t>(t)] = in.Address;
    if (address == 0) continue;
    in.Hold = static_cast<uint8_t>(in.Hold - 1);
    if (in.Hold == 0 && !in.Stuck) ReadVolume(image, in, shape, t);
    out.Ticks[static_cast<size_t>(t)].Volume = std::min(in.Volume, kMaxVolume);
  }
  return shape;
}

struct TOrnamentReader {
  uint16_t Address = 0;
  bool Relative = false;
  int8_t Offset = 0;    // the running note offset
  uint8_t Mixer = 0;
  bool Stuck = false;
};

// Reads ornament data up to one data byte; answers the tick's tone shift.
int16_t ReadPitch(const TSpeccyModule& image, TOrnamentReader& in, TShape& shape, int32_t t) {
  for (uint32_t n = 0; n < kDataBytesPerTick; ++n) {
    if (shape.FollowJump(image, in.Address, t)) continue;
    const uint8_t d = image.Byte(in.Address);
    in.Address = static_cast<uint16_t>(in.Address + 1);
    if (d == kRelativeOn || d == kRelativeOff) {
      in.Relative = d == kRelativeOn;
    } else if (d == kSwapToneAndNoise) {
      in.Mixer ^= kMixerBits;
    } else if (in.Relative) {
      in.Offset = static_cast<int8_t>(in.Offset + static_cast<int8_t>(d));
      return 0;
    } else {
      return static_cast<int8_t>(d);
    }
  }
  in.Stuck = true;
  return 0;
}

// Ornament part: note offsets, tone shifts and the mixer flags per tick.
TShape PlayPitches(const TSpeccyModule& image, uint16_t address, uint8_t mixer, TInstrumentTicks& out) {
  TShape shape;
  TOrnamentReader in;
  in.Address = address;
  in.Mixer = mixer;
  for (int32_t t = 0; t < kInstrumentTicks; ++t) {
    shape.TickAddress[static_cast<size_t>(t)] = in.Address;
    TSampleTick& tick = out.Ticks[static_cast<size_t>(t)];
    if (address != 0 && !in.Stuck) tick.ToneShift = ReadPitch(image, in, shape, t);
    out.NoteOffsets[static_cast<size_t>(t)] = address != 0 ? in.Offset : int8_t{0};
    tick.ToneOn = (in.Mixer & kMixerToneOff) == 0;
    tick.NoiseOn = (in.Mixer & kMixerNoiseOff) == 0;
    tick.ToneAccumulate = true;
  }
  return shape;
}

bool SameSample(const TSample& sample, const TInstrumentTicks& played) {
  if (sample.Length != played.SampleLength || sample.Loop != played.SampleLoop) return false;
  for (int32_t t = 0; t < played.SampleLength; ++t) {
    const TSampleTick& a = sample.Ticks[static_cast<size_t>(t)];
    const TSampleTick& b = played.Ticks[static_cast<size_t>(t)];
    if (a.ToneShift != b.ToneShift || a.Volume != b.Volume || a.ToneOn != b.ToneOn || a.NoiseOn != b.NoiseOn) {
      return false;
    }
  }
  return true;
}

bool SameOrnament(const TOrnament& ornament, const TInstrumentTicks& played) {
  return ornament.Length == played.OrnamentLength && ornament.Loop == played.OrnamentLoop &&
         std::equal(played.NoteOffsets.begin(), played.NoteOffsets.begin() + played.OrnamentLength,
                    ornament.Steps.begin());
}

uint8_t SampleNumber(const TInstrumentTicks& played, TModule& module, int32_t& made) {
  for (int32_t i = 1; i <= made; ++i) {
    if (SameSample(*module.Sample(i), played)) return static_cast<uint8_t>(i);
  }
  if (made == kMaxFXMSamples) return 0;
  auto sample = std::make_unique<TSample>();
  sample->Length = static_cast<uint8_t>(played.SampleLength);
  sample->Loop = static_cast<uint8_t>(played.SampleLoop);
  sample->Enabled = true;
  sample->Ticks = played.Ticks;
  module.SampleSlot(++made) = std::move(sample);
  return static_cast<uint8_t>(made);
}

uint8_t OrnamentNumber(const TInstrumentTicks& played, TModule& module, int32_t& made) {
  const int8_t* first = played.NoteOffsets.data();
  if (std::all_of(first, first + played.OrnamentLength, [](int8_t offset) { return offset == 0; })) return 0;
  for (int32_t i = 1; i <= made; ++i) {
    if (SameOrnament(*module.Ornament(i), played)) return static_cast<uint8_t>(i);
  }
  if (made == kMaxFXMOrnaments) return 0;
  auto ornament = std::make_unique<TOrnament>();
  ornament->Length = played.OrnamentLength;
  ornament->Loop = played.OrnamentLoop;
  std::copy(first, first + played.OrnamentLength, ornament->Steps.begin());
  module.OrnamentSlot(++made) = std::move(ornament);
  return static_cast<uint8_t>(made);
}

}  // namespace

TInstrumentTicks PlayInstrument(const TSpeccyModule& image, const TInstrumentKey& key) {
  TInstrumentTicks played;
  TShape volumes = PlayVolumes(image, key.SampleAddress, played);
  TShape pitches = PlayPitches(image, key.OrnamentAddress, key.Mixer, played);
  volumes.Finish();
  pitches.Finish();
  played.SampleLength = volumes.End;
  played.SampleLoop = volumes.Loop;
  if (volumes.Loop == kNoLoop) {
    played.SampleLoop = volumes.End - 1;
    played.Ticks[static_cast<size_t>(volumes.End - 1)].ToneAccumulate = false;
  }
  played.OrnamentLength = pitches.End;
  played.OrnamentLoop = pitches.Loop == kNoLoop ? pitches.End - 1 : pitches.Loop;
  return played;
}

void MakeFXMInstruments(const TSpeccyModule& image, TCombinationTable& combinations, TModule& module) {
  int32_t samples = 0;
  int32_t ornaments = 0;
  std::vector<TCombination>& entries = combinations.Entries();
  for (size_t i = 1; i < entries.size(); ++i) {
    const TInstrumentTicks played = PlayInstrument(image, entries[i].Key);
    entries[i].Ornament = OrnamentNumber(played, module, ornaments);
    entries[i].Sample = SampleNumber(played, module, samples);
  }
}

}  // namespace fxm
