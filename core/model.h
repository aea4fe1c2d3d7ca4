// The in-memory module: position list, up to 85 patterns (slots 0..84, plus
// the three-row test pattern in slot -1), 31 sample slots, 16 ornament slots
// and a few song-wide settings. Every reader fills a module made by
// NewModule; writers and the player only read it. A module owns its
// patterns, samples and ornaments (absent slots are null).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

constexpr int kMaxPositions = 256;
constexpr int kMaxPatternRows = 256;
constexpr int kDefaultPatternRows = 64;
constexpr int kMaxPattern = 84;        // pattern slots 0..84 (and -1)
constexpr int kTestPattern = -1;
constexpr int kSampleSlots = 31;       // sample slots 1..31
constexpr int kSampleTicks = 64;
constexpr int kOrnamentSlots = 16;     // ornament slots 0..15
constexpr int kOrnamentSteps = 255;
constexpr int kNoteCount = 96;         // notes 0..95

constexpr int8_t kNoNote = -1;
constexpr int8_t kReleaseNote = -2;

constexpr int32_t DefaultFeaturesLevel = 1;
constexpr bool DefaultOwnHeader = true;

// Effect numbers of TAdditionalCommand::Number.
enum CommandNumber : uint8_t {
  kCmdNone = 0,
  kCmdSlideDown = 1,       // Parameter added to the tone period every Delay ticks
  kCmdSlideUp = 2,         // Parameter subtracted
  kCmdPortamento = 3,
  kCmdSamplePosition = 4,
  kCmdOrnamentPosition = 5,
  kCmdOnOff = 6,
  kCmdEnvelopeSlideUp = 9,
  kCmdEnvelopeSlideDown = 10,
  kCmdSpeed = 11,
};

struct TAdditionalCommand {
  uint8_t Number = 0;
  uint8_t Delay = 0;
  uint8_t Parameter = 0;
  bool operator==(const TAdditionalCommand&) const = default;
};

// The three tone channels, A, B and C, of every pattern row.
constexpr int kChannels = 3;
constexpr int kChannelA = 0;

struct TChannelLine {
  int8_t Note = kNoNote;   // 0..95, -1 none, -2 release
  uint8_t Sample = 0;      // 1..31, 0 keep
  uint8_t Ornament = 0;    // 0..15
  int8_t Volume = 0;       // 1..15, 0 keep
  uint8_t Envelope = 0;    // 0 keep, 1..14 shape, 15 off
  TAdditionalCommand Command;
  bool operator==(const TChannelLine&) const = default;
};

inline constexpr TChannelLine EmptyChannelLine{};

struct TPatternRow {
  uint8_t Noise = 0;
  uint16_t Envelope = 0;
  std::array<TChannelLine, kChannels> Channel{};
  bool operator==(const TPatternRow&) const = default;
};

struct TPattern {
  int32_t Length = kDefaultPatternRows;  // rows in use, 0..256
  std::array<TPatternRow, kMaxPatternRows> Rows{};
};
using PPattern = TPattern*;

struct TSampleTick {
  int16_t ToneShift = 0;
  bool ToneAccumulate = false;
  uint8_t Volume = 0;
  bool VolumeSlide = false;
  bool VolumeSlideUp = false;
  bool EnvelopeOn = false;
  bool NoiseEnvelopeAccumulate = false;
  int8_t NoiseEnvelopeShift = 0;
  bool ToneOn = false;
  bool NoiseOn = false;
  bool operator==(const TSampleTick&) const = default;
};
using PSampleTick = TSampleTick*;

inline constexpr TSampleTick EmptySampleTick{};

struct TSample {
  uint8_t Length = 1;   // 1..64
  uint8_t Loop = 0;     // 0..Length-1
  bool Enabled = true;
  std::array<TSampleTick, kSampleTicks> Ticks{};
};
using PSample = TSample*;

struct TOrnament {
  std::array<int8_t, kOrnamentSteps> Steps{};
  int32_t Length = 1;   // 1..255
  int32_t Loop = 0;     // 0..Length-1
};
using POrnament = TOrnament*;

// True when some step within the ornament's length moves the note, so that
// it plays unlike no ornament at all.
bool MovesNote(const TOrnament& ornament);

struct TPosition {
  std::array<int32_t, kMaxPositions> Value{};
  int32_t Length = 0;   // 0..256
  int32_t Loop = 0;     // 0..Length-1
};
using PPosition = TPosition*;

struct TChannelEnable {
  bool ToneEnabled = true;
  bool NoiseEnabled = true;
  bool EnvelopeEnabled = true;
};

// Kept for the editor this core was written for; nothing here reads it.
struct TStartState {
  uint16_t EnvelopeBase = 0;
  std::array<std::array<uint8_t, 5>, 3> Channel{};
};

struct TModule {
  std::string Title;
  std::string Author;
  uint8_t NoteTable = 2;
  uint8_t InitialDelay = 3;
  TPosition Positions;
  std::array<std::unique_ptr<TSample>, kSampleSlots + 1> SampleSlots;   // [0] unused
  std::array<std::unique_ptr<TOrnament>, kOrnamentSlots> OrnamentSlots;
  std::array<std::unique_ptr<TPattern>, kMaxPattern + 2> PatternSlots;  // [i + 1] = slot i
  int32_t FeaturesLevel = DefaultFeaturesLevel;
  bool OwnHeader = DefaultOwnHeader;
  std::array<TChannelEnable, kChannels> ChannelEnable{};
  TStartState StartState;

  // Slot access by the module's own numbering; out-of-range numbers read as
  // absent, so no caller can index outside the slot arrays.
  PSample Sample(int index) const {
    return index >= 1 && index <= kSampleSlots ? SampleSlots[index].get() : nullptr;
  }
  POrnament Ornament(int index) const {
    return index >= 0 && index < kOrnamentSlots ? OrnamentSlots[index].get() : nullptr;
  }
  PPattern Pattern(int index) const {
    return index >= kTestPattern && index <= kMaxPattern ? PatternSlots[index + 1].get() : nullptr;
  }
  std::unique_ptr<TSample>& SampleSlot(int index) { return SampleSlots.at(index); }
  std::unique_ptr<TOrnament>& OrnamentSlot(int index) { return OrnamentSlots.at(index); }
  std::unique_ptr<TPattern>& PatternSlot(int index) { return PatternSlots.at(index + 1); }
};
using PModule = TModule*;
using ModulePtr = std::unique_ptr<TModule>;

// A module with every default and the three-row test pattern in slot -1.
ModulePtr NewModule();
// Releases the module (nothing when it is null) and leaves the pointer null.
void FreeModule(ModulePtr& module);
// A pattern of 64 rows in use; all 256 rows empty.
std::unique_ptr<TPattern> NewPattern();
// Makes sample `index` (1..31) when the slot is empty: length 1, loop 0,
// enabled, every tick zero.
void NewSample(int index, TModule& module);
// Makes pattern `index` (0..84) when the slot is empty.
void EnsurePattern(int index, TModule& module);
// Sets the note table when value < 4; answers whether it did.
bool SetModuleNoteTable(uint32_t value, TModule& module);
