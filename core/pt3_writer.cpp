// PT3 writer (see pt3_writer.h).
#include "core/pt3_writer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "core/fit_value.h"
#include "core/model.h"
#include "core/player.h"
#include "core/pt3_encoder.h"
#include "core/pt3_format.h"

namespace {

using namespace pt3;
using TStream = std::vector<uint8_t>;

// Pattern numbers 0..84, plus one number that stands for every position
// value outside them (such a position names an absent pattern).
constexpr int kOutOfRangePattern = kMaxPattern + 1;
constexpr int kPatternNumbers = kMaxPattern + 2;
constexpr int kLevelDigitBase = '5';   // features level 0 is version 3.5
constexpr char kPadding = ' ';
// What the image holds beyond the model's own ranges: a signed five-bit
// tick shift and a one-byte position count.
constexpr int8_t kMinTickShift = -16;
constexpr int8_t kMaxTickShift = 15;
constexpr uint32_t kTickShiftBits = 31;
constexpr int kMaxPositionCount = 255;

// Fit limits: where each part of the image must still start or end.
constexpr uint32_t kStreamEndLimit = 65533;
constexpr uint32_t kSampleStartLimit = 65530;
constexpr uint32_t kSampleEndLimit = 65533;
constexpr uint32_t kOrnamentStartLimit = 65533;
constexpr uint32_t kOrnamentEndLimit = 65536;

// A position naming an absent pattern plays 64 empty rows in every channel.
const TStream kAbsentPatternStream = {kCodeRowsPerEntry, kDefaultPatternRows, kCodeRowEnd,
                                      kEndOfPattern};
// Body of a sample or ornament that a stream uses but the module lacks.
const TSample kSilentSample{};        // length 1, one tick with envelope, tone and noise off
const TOrnament kNoOffsetOrnament{};  // length 1, one step 0

struct TPT3Writer {
  TPT3Writer(TSpeccyModule& buffer, const TModule& m) : image(buffer), module(m) {}
  TSpeccyModule& image;
  const TModule& module;
  int positions = 0;
  std::array<bool, kPatternNumbers> used{};
  std::array<int, kPatternNumbers> newNumber{};
  int usedCount = 0;
  std::vector<TStream> streams;                     // distinct streams, in order of collection
  std::vector<std::array<size_t, kChannels>> patternStreams;  // by new number
  TPT3UsedMarks marks;
  std::array<TPT3SlideState, kChannels> slides{};
  uint32_t pos = 0;
  int32_t changed = 0;   // values written as the nearest value the image holds
};

int PatternNumber(int32_t value) {
  return value >= 0 && value <= kMaxPattern ? value : kOutOfRangePattern;
}

uint32_t PatternTableOffset(const TPT3Writer& w) {
  return kPositionList + static_cast<uint32_t>(w.positions) + 1;
}

void PutText(TSpeccyModule& image, uint32_t offset, std::string_view text, uint32_t width) {
  for (uint32_t i = 0; i < width; ++i) {
    image.SetByte(offset + i, static_cast<uint8_t>(i < text.size() ? text[i] : kPadding));
  }
}

void WriteHeader(TPT3Writer& w) {
  const TModule& m = w.module;
  const bool own = m.OwnHeader && m.FeaturesLevel == 1;
  PutText(w.image, kHeaderText, own ? kOwnHeader : kProTrackerHeader, kHeaderTextSize);
  if (!own && m.FeaturesLevel != 1) {
    w.image.SetByte(kVersionDigit, static_cast<uint8_t>(kLevelDigitBase + m.FeaturesLevel));
  }
  PutText(w.image, kTitle, m.Title, kNameSize);
  PutText(w.image, kBy, kByText, static_cast<uint32_t>(kByText.size()));
  PutText(w.image, kAuthor, m.Author, kNameSize);
  // One module for one chip: the byte after the author says so.
  w.image.SetByte(kTwoChipMarker, static_cast<uint8_t>(kPadding));
  // A longer title or author is written as its first 32 bytes.
  if (m.Title.size() > kNameSize) ++w.changed;
  if (m.Author.size() > kNameSize) ++w.changed;
  w.image.SetByte(kNoteTable, m.NoteTable);
  w.image.SetByte(kInitialDelay, m.InitialDelay);
  // The list below holds all 256 positions; the count byte says 255 of them.
  w.image.SetByte(kPositionCount, static_cast<uint8_t>(FitValue(w.positions, 0, kMaxPositionCount, w.changed)));
  w.image.SetByte(kLoopPosition, static_cast<uint8_t>(m.Positions.Loop & 0xFF));
  w.image.SetWord(kPatternTable, static_cast<uint16_t>(PatternTableOffset(w)));
  for (uint32_t offset = kSampleTable; offset < kPositionList; ++offset) w.image.SetByte(offset, 0);
  w.image.SetByte(kPositionList + static_cast<uint32_t>(w.positions), kPositionEnd);
}

// Marks the named patterns, numbers them densely and writes the position bytes.
void NumberPatterns(TPT3Writer& w) {
  for (int i = 0; i < w.positions; ++i) w.used[PatternNumber(w.module.Positions.Value[i])] = true;
  for (int p = 0; p < kPatternNumbers; ++p) {
    if (w.used[p]) w.newNumber[p] = w.usedCount++;
  }
  for (int i = 0; i < w.positions; ++i) {
    const int p = PatternNumber(w.module.Positions.Value[i]);
    w.image.SetByte(kPositionList + static_cast<uint32_t>(i),
                    static_cast<uint8_t>(w.newNumber[p] * kPositionScale));
  }
}

size_t CollectStream(TPT3Writer& w, TStream stream) {
  const auto same = std::find(w.streams.begin(), w.streams.end(), stream);
  if (same != w.streams.end()) return static_cast<size_t>(same - w.streams.begin());
  w.streams.push_back(std::move(stream));
  return w.streams.size() - 1;
}

// Encodes every named pattern at its first position (so the slide states
// follow the order of play).
void EncodePatterns(TPT3Writer& w) {
  w.patternStreams.resize(static_cast<size_t>(w.usedCount));
  std::array<bool, kPatternNumbers> done{};
  for (int i = 0; i < w.positions; ++i) {
    const int32_t value = w.module.Positions.Value[i];
    const int p = PatternNumber(value);
    if (done[p]) continue;
    done[p] = true;
    auto& entry = w.patternStreams[static_cast<size_t>(w.newNumber[p])];
    const PPattern pattern = w.module.Pattern(value);
    if (pattern == nullptr) {
      entry.fill(CollectStream(w, kAbsentPatternStream));
      continue;
    }
    uint8_t lastNoise = 0;
    for (int k = 0; k < kChannels; ++k) {
      entry[k] = CollectStream(
          w, EncodePT3ChannelStream(*pattern, k, w.module, w.slides[k], lastNoise, w.marks));
    }
  }
}

// True when the module has sample 1 and some channel, walking the positions
// in play order, reaches a note before any of its cells names a sample: the
// player's channel reset has chosen sample 1 for it, so sample 1 plays
// although no cell names it.
bool ResetSamplePlays(const TModule& m, int positions) {
  if (m.Sample(kResetSample) == nullptr) return false;
  std::array<bool, kChannels> named{};
  for (int i = 0; i < positions; ++i) {
    const PPattern pattern = m.Pattern(m.Positions.Value[i]);
    if (pattern == nullptr) continue;
    const int rows = std::clamp<int32_t>(pattern->Length, 0, kMaxPatternRows);
    for (int r = 0; r < rows; ++r) {
      for (int k = 0; k < kChannels; ++k) {
        const TChannelLine& c = pattern->Rows[r].Channel[k];
        if (named[k] || c.Note == kNoNote) continue;
        if (c.Sample != 0) {
          named[k] = true;
        } else if (c.Note >= 0) {
          return true;
        }
      }
    }
  }
  return false;
}

// Places the streams behind the pattern table and writes the table.
bool WriteStreams(TPT3Writer& w) {
  const uint32_t table = PatternTableOffset(w);
  w.pos = table + kPatternEntrySize * static_cast<uint32_t>(w.usedCount);
  std::vector<uint32_t> offsets;
  for (const TStream& stream : w.streams) {
    if (w.pos + stream.size() > kStreamEndLimit) return false;
    offsets.push_back(w.pos);
    for (uint8_t b : stream) w.image.SetByte(w.pos++, b);
  }
  for (size_t n = 0; n < w.patternStreams.size(); ++n) {
    for (int k = 0; k < kChannels; ++k) {
      w.image.SetWord(table + kPatternEntrySize * static_cast<uint32_t>(n) + 2u * k,
                      static_cast<uint16_t>(offsets[w.patternStreams[n][k]]));
    }
  }
  return true;
}

// The five shift bits of a tick. A noise tick's shift adds to the five-bit
// noise period, so its low five bits are all that is heard and they are
// written as they are; an envelope tick's shift adds to the 16-bit envelope
// period and is written as the nearest value the five bits hold.
uint32_t TickShiftBits(const TSampleTick& t, int32_t& changed) {
  int8_t shift = t.NoiseEnvelopeShift;
  if (!t.NoiseOn) shift = FitValue(shift, kMinTickShift, kMaxTickShift, changed);
  return (static_cast<uint32_t>(shift) & kTickShiftBits) << 1;
}

uint8_t TickByte0(const TSampleTick& t, int32_t& changed) {
  uint32_t b = TickShiftBits(t, changed);
  if (!t.EnvelopeOn) b |= kTickEnvelopeOff;
  if (t.VolumeSlide) {
    b |= kTickSlide;
    if (t.VolumeSlideUp) b |= kTickSlideUp;
  }
  return static_cast<uint8_t>(b);
}

uint8_t TickByte1(const TSampleTick& t) {
  uint32_t b = t.Volume;
  if (!t.ToneOn) b += kTickToneOff;
  if (!t.NoiseOn) b += kTickNoiseOff;
  if (t.NoiseEnvelopeAccumulate) b += kTickNoiseEnvAccumulate;
  if (t.ToneAccumulate) b += kTickToneAccumulate;
  return static_cast<uint8_t>(b);
}

bool WriteSamples(TPT3Writer& w) {
  for (int s = 1; s <= kSampleSlots; ++s) {
    if (!w.marks.Samples[s]) continue;
    if (w.pos > kSampleStartLimit) return false;
    w.image.SetWord(kSampleTable + 2u * s, static_cast<uint16_t>(w.pos));
    const PSample present = w.module.Sample(s);
    const TSample& sample = present ? *present : kSilentSample;
    const uint32_t length = std::min<uint32_t>(sample.Length, kSampleTicks);
    w.image.SetByte(w.pos++, sample.Loop);
    w.image.SetByte(w.pos++, static_cast<uint8_t>(length));
    if (w.pos + kSampleTickSize * length > kSampleEndLimit) return false;
    for (uint32_t i = 0; i < length; ++i) {
      const TSampleTick& tick = sample.Ticks[i];
      w.image.SetByte(w.pos++, TickByte0(tick, w.changed));
      w.image.SetByte(w.pos++, TickByte1(tick));
      w.image.SetWord(w.pos, static_cast<uint16_t>(tick.ToneShift));
      w.pos += 2;
    }
  }
  return true;
}

bool WriteOrnamentBody(TPT3Writer& w, int index, const TOrnament& ornament) {
  if (w.pos > kOrnamentStartLimit) return false;
  w.image.SetWord(kOrnamentTable + 2u * index, static_cast<uint16_t>(w.pos));
  const uint32_t length = static_cast<uint32_t>(std::clamp<int32_t>(ornament.Length, 0, kOrnamentSteps));
  w.image.SetByte(w.pos++, static_cast<uint8_t>(ornament.Loop & 0xFF));
  w.image.SetByte(w.pos++, static_cast<uint8_t>(length));
  if (w.pos + length > kOrnamentEndLimit) return false;
  for (uint32_t i = 0; i < length; ++i) w.image.SetByte(w.pos++, static_cast<uint8_t>(ornament.Steps[i]));
  return true;
}

// Ornament 0 is always written as a single zero step, whatever the module
// holds; one that moves the note counts as a changed value.
bool WriteOrnaments(TPT3Writer& w) {
  const POrnament zero = w.module.Ornament(0);
  if (zero != nullptr && MovesNote(*zero)) ++w.changed;
  if (!WriteOrnamentBody(w, 0, kNoOffsetOrnament)) return false;
  for (int o = 1; o < kOrnamentSlots; ++o) {
    if (!w.marks.Ornaments[o]) continue;
    const POrnament present = w.module.Ornament(o);
    if (!WriteOrnamentBody(w, o, present ? *present : kNoOffsetOrnament)) return false;
  }
  return true;
}

}  // namespace

bool SavePT3(TSpeccyModule& buffer, const TModule& module, int32_t& size) {
  int32_t changed = 0;
  return SavePT3(buffer, module, size, changed);
}

bool SavePT3(TSpeccyModule& buffer, const TModule& module, int32_t& size, int32_t& changed) {
  TPT3Writer w(buffer, module);
  w.positions = std::clamp<int32_t>(module.Positions.Length, 0, kMaxPositions);
  WriteHeader(w);
  NumberPatterns(w);
  EncodePatterns(w);
  if (ResetSamplePlays(module, w.positions)) w.marks.Samples[kResetSample] = true;
  if (!WriteStreams(w) || !WriteSamples(w) || !WriteOrnaments(w)) return false;
  size = static_cast<int32_t>(w.pos);
  changed = w.changed;
  return true;
}
