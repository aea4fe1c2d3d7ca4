// FXM pattern builder: BuildFXMRow fills a buffer of ticks, the assembly
// folds it into rows and patterns.
#include "importers/fxm_patterns.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "core/wrap.h"
#include "importers/fxm_program.h"

namespace fxm {

namespace {

constexpr int32_t kPatternSlots = kMaxPattern + 1;
constexpr int32_t kNothingWritten = INT32_MIN;
constexpr uint8_t kEnvelopeOff = 15;

// What a channel last wrote into a cell.
struct TWritten {
  int32_t Note = kNothingWritten;
  int32_t Sample = kNothingWritten;
  int32_t Ornament = kNothingWritten;
};

struct TBuilder {
  TBuilder(TPass pass, const TCombinationTable& combinations, const TBuildParameters& params)
      : Pass(std::move(pass)), Combinations(combinations), Params(params) {}

  TPass Pass;
  const TCombinationTable& Combinations;
  const TBuildParameters& Params;
  std::array<TWritten, kChannels> Written{};
  std::vector<TPatternRow> Ticks;   // the buffer: one entry per tick
  int32_t End = 0;                  // ticks that play
};

// A note code's pitch: transposed in 8 bits, shifted, then 0..95 (a sum of
// 128 or more reads as negative and gives 0). A rest is a release.
int8_t Pitch(uint8_t code, uint8_t transposition, int32_t noteShift) {
  if (code == kRest) return kReleaseNote;
  const auto v = static_cast<uint8_t>(code - 1 + transposition);
  return static_cast<int8_t>(std::clamp<int32_t>(WrapS8(v + noteShift), 0, kNoteCount - 1));
}

// One tick of channel `c`; a new note writes `cell`.
TStep BuildFXMRow(TBuilder& b, int c, TChannelLine& cell) {
  TNote note;
  const TStep step = StepChannel(b.Pass, c, note);
  if (step != TStep::NewNote) return step;
  TChannel& channel = b.Pass.Channels[static_cast<size_t>(c)];
  TWritten& written = b.Written[static_cast<size_t>(c)];
  const int8_t pitch = Pitch(note.Code, channel.Transposition, b.Params.NoteShift);
  if (!channel.Latch || pitch == kReleaseNote || pitch != written.Note) {
    cell.Note = pitch;
    written.Note = pitch;
  }
  const TInstrumentKey key{channel.SampleAddress, channel.OrnamentAddress, channel.Mixer};
  if (const TCombination* instrument = b.Combinations.Find(key)) {
    if (instrument->Sample != written.Sample) {
      written.Sample = instrument->Sample;
      cell.Sample = instrument->Sample;
      cell.Note = pitch;
    }
    if (instrument->Ornament != written.Ornament) {
      written.Ornament = instrument->Ornament;
      cell.Ornament = instrument->Ornament;
      if (instrument->Ornament == 0) cell.Envelope = kEnvelopeOff;
    }
  }
  if (!channel.Latch) channel.Latch = channel.RepeatSuppression;
  return step;
}

// The buffer of ticks from `firstTick`; a program that stops ends the song
// there.
void FillTicks(TBuilder& b, int32_t firstTick) {
  std::fill(b.Ticks.begin(), b.Ticks.end(), TPatternRow{});
  for (size_t e = 0; e < b.Ticks.size(); ++e) {
    TPatternRow& entry = b.Ticks[e];
    for (int c = 0; c < kChannels && !b.Pass.Stopped; ++c) {
      if (BuildFXMRow(b, c, entry.Channel[static_cast<size_t>(c)]) == TStep::Stopped) {
        b.End = std::min(b.End, firstTick + static_cast<int32_t>(e));
      }
    }
    entry.Noise = b.Pass.Noise;
  }
}

bool IsEvent(const TPatternRow& entry, uint8_t rowNoise) {
  if (entry.Noise != rowNoise) return true;
  return std::any_of(entry.Channel.begin(), entry.Channel.end(), [](const TChannelLine& cell) {
    return cell.Note != kNoNote || cell.Envelope == kEnvelopeOff || cell.Ornament != 0;
  });
}

class TAssembly {
 public:
  TAssembly(TBuilder& b, TModule& module)
      : b_(b), module_(module), rows_(b.Params.PatternLength), delay_(b.Params.Delay),
        loopTick_(b.Params.LoopTick), k_(rows_), speed_(delay_) {}

  void Run() {
    const auto perFill = static_cast<int32_t>(b_.Ticks.size());
    while (c_ < kPatternSlots) {
      if (t_ >= b_.End) {
        if (c_ >= 0) Current().Length = k_;
        ++c_;
        break;
      }
      FillTicks(b_, t_);
      r_ = 0;
      while (c_ < kPatternSlots && r_ < perFill && t_ < b_.End) {
        if (!MakeRow(perFill)) break;
      }
    }
    TPosition& positions = module_.Positions;
    positions.Length = c_;
    for (int32_t i = 0; i < c_; ++i) positions.Value[static_cast<size_t>(i)] = i;
  }

 private:
  TPattern& Current() { return *module_.Pattern(c_); }

  // Starts pattern c + 1; false when the model has no slot for it.
  bool NextPattern() {
    if (++c_ == kPatternSlots) return false;
    module_.PatternSlot(c_) = NewPattern();
    Current().Length = rows_;
    return true;
  }

  // One row from tick t; false when the patterns ran out.
  bool MakeRow(int32_t perFill) {
    while (k_ >= rows_) {
      k_ -= rows_;
      if (!NextPattern()) return false;
    }
    if (t_ != 0 && t_ == loopTick_) {
      if (k_ != 0) {
        Current().Length = k_;
        k_ = 0;
        if (!NextPattern()) return false;
      }
      module_.Positions.Loop = c_;
    }
    TPatternRow& row = Current().Rows[static_cast<size_t>(k_)];
    const TPatternRow& entry = b_.Ticks[static_cast<size_t>(r_)];
    row.Channel = entry.Channel;
    row.Noise = entry.Noise;
    const int32_t d = CountRowTicks(perFill, entry.Noise);
    if (d != speed_ || k_ == 0) {
      speed_ = d;
      row.Channel[0].Command = TAdditionalCommand{kCmdSpeed, 0, static_cast<uint8_t>(d)};
    }
    ++k_;
    return true;
  }

  // The row lasts until the next event, the buffer's end or the loop tick;
  // a row of the delay or longer is cut on the delay's grid. Answers its ticks.
  int32_t CountRowTicks(int32_t perFill, uint8_t rowNoise) {
    int32_t j = 0;
    do {
      ++r_;
      ++t_;
      ++j;
    } while (r_ < perFill && !IsEvent(b_.Ticks[static_cast<size_t>(r_)], rowNoise) && t_ != loopTick_);
    if (j < delay_) return j;
    int32_t d = t_ % delay_;
    if (d == 0) d = delay_;
    r_ -= j - d;
    t_ -= j - d;
    return d;
  }

  TBuilder& b_;
  TModule& module_;
  const int32_t rows_;
  const int32_t delay_;
  const int32_t loopTick_;
  int32_t c_ = -1;   // current pattern
  int32_t k_;        // rows in it
  int32_t speed_;    // last speed written
  int32_t t_ = 0;    // song tick
  int32_t r_ = 0;    // buffer entry
};

}  // namespace

void BuildFXMPatterns(const TSpeccyModule& image, uint16_t loadAddress, const TCombinationTable& combinations,
                      const TBuildParameters& params, TModule& module) {
  TBuilder b(StartPass(image, loadAddress, TMode::Build, params.ContainerByte), combinations, params);
  b.Ticks.resize(static_cast<size_t>(params.PatternLength) * static_cast<size_t>(params.Delay));
  b.End = params.PlayLength;
  TAssembly(b, module).Run();
}

}  // namespace fxm
