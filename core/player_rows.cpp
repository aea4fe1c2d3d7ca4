// Row decoding and stepping: counts the ticks of each line, decodes the
// cells of a new line into the channel states, and moves from line to line,
// pattern to pattern and from the last position to the loop position.
#include "core/main.h"
#include "core/notetables.h"
#include "core/player.h"
#include "core/positions.h"
#include "core/wrap.h"

namespace {

// Envelope shape 0 keeps the envelope, 15 switches it off, and any other value selects that shape.
constexpr uint8_t kShapeKeep = 0;
constexpr uint8_t kShapeOff = 15;
constexpr int32_t kLevelPortamentoOnEmpty = 1;   // features level 1 (3.6) and up
constexpr int32_t kLevelSlideDelayZeroSteps = 2; // features level 2 (3.7)
constexpr uint8_t kOnOffMask = 15;
constexpr int kOnTicksShift = 4;

// An absent pattern (or a position naming none) plays as 64 empty rows.
const TPattern& EmptyPattern() {
  static const TPattern empty{};
  return empty;
}

const TPattern& CurrentPatternOf(const TPlayer& p) {
  const PPattern pattern = p.Module->Pattern(p.CurrentPattern);
  return pattern ? *pattern : EmptyPattern();
}

void DecodeNoteAndSample(const TChannelLine& l, TChannelState& c) {
  // A cell with no note ignores its sample too.
  if (l.Note == kNoNote) return;
  // A release silences the channel and keeps its note. A release or a note restarts the channel's
  // positions and slides, and sample 0 keeps the current sample.
  c.SoundOn = l.Note != kReleaseNote;
  if (c.SoundOn) c.Note = static_cast<uint8_t>(l.Note);
  RestartChannel(c);
  if (l.Sample != 0) c.Sample = l.Sample;
}

void SetOrnament(const TChannelLine& l, TChannelState& c) {
  c.Ornament = l.Ornament;
  c.OrnamentPosition = 0;
}

void DecodeEnvelopeAndOrnament(TPlayer& p, const TPatternRow& row, const TChannelLine& l, TChannelState& c) {
  // Under shape 0 the ornament changes only when it is nonzero, so ornament 0 needs shape 15 or a
  // real shape.
  if (l.Envelope == kShapeKeep) {
    if (l.Ornament != 0) SetOrnament(l, c);
  } else if (l.Envelope == kShapeOff) {
    c.EnvelopeOn = 0;
    SetOrnament(l, c);
  } else {
    c.EnvelopeOn = l.Envelope;
    // A new shape takes the row's envelope period as base and clears the envelope slide.
    p.EnvelopeBase = WrapS16(row.Envelope);
    p.Chip->SetEnvelopeShape(l.Envelope);
    SetOrnament(l, c);
    p.EnvelopeSlide = 0;
    p.EnvelopeSlideCounter = 0;
  }
}

void StartToneSlide(const TPlayer& p, const TAdditionalCommand& cmd, int16_t step, TChannelState& c) {
  c.SlideDelay = WrapS8(cmd.Delay);
  c.SlideCounter = WrapS8(cmd.Delay);
  // At level 2 a zero delay still gives one step on the next tick; below that level, counter 0
  // means no slide.
  if (cmd.Delay == 0 && p.Module->FeaturesLevel >= kLevelSlideDelayZeroSteps) c.SlideCounter = 1;
  c.SlideStep = step;
  c.Portamento = 0;
  c.OnOffCounter = 0;
}

void StartPortamento(const TPlayer& p, const TChannelLine& l, uint8_t oldNote, int16_t oldSlide, TChannelState& c) {
  const int32_t level = p.Module->FeaturesLevel;
  // A release never starts portamento; no note does so from level 1.
  const bool onNote = l.Note >= 0 || (l.Note == kNoNote && level >= kLevelPortamentoOnEmpty);
  if (!onNote) return;
  const int32_t table = p.Module->NoteTable;
  c.SlideDelay = WrapS8(l.Command.Delay);
  c.SlideCounter = WrapS8(l.Command.Delay);
  c.SlideStep = l.Command.Parameter;
  // The distance in tone periods from the old note to the target. The channel goes on playing the
  // old note and slides toward the target.
  c.PortamentoDistance = WrapS16(NotePeriod(table, c.Note) - NotePeriod(table, oldNote));
  c.PortamentoTarget = c.Note;
  c.Note = oldNote;
  // From level 1 the slide already in progress continues; below it the slide stays at the 0 that
  // RestartChannel left.
  if (level >= kLevelPortamentoOnEmpty) c.CurrentSlide = oldSlide;
  // The step's sign points from the current slide toward the distance.
  if (c.PortamentoDistance - c.CurrentSlide < 0) c.SlideStep = WrapS16(-c.SlideStep);
  c.Portamento = 1;
  c.OnOffCounter = 0;
}

void StartEnvelopeSlide(TPlayer& p, const TAdditionalCommand& cmd, int16_t step) {
  p.EnvelopeSlideDelay = WrapS8(cmd.Delay);
  p.EnvelopeSlideCounter = WrapS8(cmd.Delay);
  p.EnvelopeSlideStep = step;
}

void DecodeCommand(TPlayer& p, const TChannelLine& l, uint8_t oldNote, int16_t oldSlide, TChannelState& c) {
  const TAdditionalCommand& cmd = l.Command;
  const int16_t up = cmd.Parameter;
  // A positive step raises the tone period.
  const int16_t down = WrapS16(-cmd.Parameter);
  switch (cmd.Number) {
    case kCmdSlideDown: StartToneSlide(p, cmd, up, c); break;
    case kCmdSlideUp: StartToneSlide(p, cmd, down, c); break;
    case kCmdPortamento: StartPortamento(p, l, oldNote, oldSlide, c); break;
    case kCmdSamplePosition: c.SamplePosition = cmd.Parameter; break;
    case kCmdOrnamentPosition: c.OrnamentPosition = cmd.Parameter; break;
    case kCmdOnOff:
      // Parameter 0x32 gives 3 on ticks and 2 off ticks, starting with the on phase.
      c.OffTicks = WrapS8(cmd.Parameter & kOnOffMask);
      c.OnTicks = WrapS8(cmd.Parameter >> kOnTicksShift);
      c.OnOffCounter = c.OnTicks;
      c.SlideCounter = 0;
      c.CurrentSlide = 0;
      break;
    case kCmdEnvelopeSlideUp: StartEnvelopeSlide(p, cmd, up); break;
    case kCmdEnvelopeSlideDown: StartEnvelopeSlide(p, cmd, down); break;
    case kCmdSpeed:
      // Speed 0 is ignored.
      if (cmd.Parameter != 0) p.Delay = WrapS8(cmd.Parameter);
      break;
    default: break;
  }
}

void DecodeChannelCell(TPlayer& p, const TPatternRow& row, const TChannelLine& l, TChannelState& c) {
  // Captured before the note decode, which restarts the slide, for use by portamento.
  const uint8_t oldNote = c.Note;
  const int16_t oldSlide = c.CurrentSlide;
  DecodeNoteAndSample(l, c);
  DecodeEnvelopeAndOrnament(p, row, l, c);
  // Volume 0 keeps the channel volume.
  if (l.Volume > 0) c.Volume = static_cast<uint8_t>(l.Volume);
  DecodeCommand(p, l, oldNote, oldSlide, c);
}

// On every tick, channel 0's cell of the current line is decoded again into the test channel, and
// the line does not advance.
TTickResult TestPatternTick(TPlayer& p, bool applyMutes) {
  const TPattern& pattern = CurrentPatternOf(p);
  const bool inside = p.CurrentLine >= 0 && p.CurrentLine < kMaxPatternRows;
  const TPatternRow& row = inside ? pattern.Rows[p.CurrentLine] : EmptyPattern().Rows[0];
  p.NoiseBase = WrapS8(row.Noise);
  DecodeChannelCell(p, row, row.Channel[0], p.Channels[TestLineChannel]);
  MixChannelsToRegisters(p, applyMutes);
  return kTickMixed;
}

void Silence(TPlayer& p) {
  p.Chip->SetAmplitudeA(0);
  p.Chip->SetAmplitudeB(0);
  p.Chip->SetAmplitudeC(0);
}

void SilenceAndFinish(TPlayer& p) {
  p.Finished = true;
  Silence(p);
}

}  // namespace

TTickResult PatternTick(TPlayer& p, bool applyMutes) {
  if (p.CurrentPattern == kTestPattern) return TestPatternTick(p, applyMutes);
  // With Delay 3 the counter goes 3, 2, 1, 0, so a line lasts 3 ticks; Delay 0 goes to -1 and
  // wraps back to 0 after 256 ticks.
  p.DelayCounter = WrapS8(p.DelayCounter - 1);
  if (p.DelayCounter != 0) {
    MixChannelsToRegisters(p, applyMutes);
    return kTickMixed;
  }
  const TPattern& pattern = CurrentPatternOf(p);
  if (p.CurrentLine < 0 || p.CurrentLine >= PatternRows(pattern)) {
    // Nothing is mixed on this tick. The next PatternTick, run after a new pattern is set, decodes
    // its first line at once.
    p.DelayCounter = 1;
    return kTickPatternEnd;
  }
  const TPatternRow& row = pattern.Rows[p.CurrentLine];
  p.NoiseBase = WrapS8(row.Noise);
  for (int channel = 0; channel < kChannels; ++channel) DecodeChannelCell(p, row, row.Channel[channel], p.Channels[channel]);
  ++p.CurrentLine;
  p.DelayCounter = p.Delay;
  MixChannelsToRegisters(p, applyMutes);
  return kTickNewLine;
}

TTickResult ModuleTick(TPlayer& p, bool applyMutes) {
  const int32_t count = PositionCount(*p.Module);
  // Nothing is mixed when there are no positions.
  if (count == 0) return kTickSongEnd;
  TTickResult result = PatternTick(p, applyMutes);
  if (result != kTickPatternEnd) return result;
  if (p.CurrentPosition >= 0 && p.CurrentPosition < count - 1) {
    ++p.CurrentPosition;
  } else {
    const int32_t loop = p.Module->Positions.Loop;
    // A loop outside the positions goes to position 0.
    p.CurrentPosition = loop >= 0 && loop < count ? loop : 0;
    result = kTickSongEnd;
  }
  SetPlayerPattern(p, PositionPatternNumber(*p.Module, p.CurrentPosition));
  // The second PatternTick plays the new pattern's first line in this same tick, because
  // DelayCounter was left at 1.
  PatternTick(p, applyMutes);
  return result;
}

void PlayerStep(TPlayer& p, bool interactive) {
  if (p.Finished) {
    Silence(p);
    return;
  }
  if (!interactive) {
    // Non-interactive play ignores the mutes. Silencing after ModuleTick overrides the amplitudes
    // that this tick wrote.
    if (ModuleTick(p, false) == kTickSongEnd) SilenceAndFinish(p);
    return;
  }
  switch (PlayMode) {
    case PMPlayModule:
      // Interactive module play finishes only with StopAtModuleEnd set and AlwaysLoop off;
      // otherwise it goes on at the loop.
      if (ModuleTick(p, true) == kTickSongEnd && !AlwaysLoop && MainStub.StopAtModuleEnd) SilenceAndFinish(p);
      break;
    case PMPlayPattern:
      if (PatternTick(p, true) != kTickPatternEnd) break;
      if (!AlwaysLoop && !MainStub.RepeatPattern) {
        SilenceAndFinish(p);
      } else {
        SetPlayerLine(p, 0);
        PatternTick(p, true);
      }
      break;
    // Line mode keeps ticking the current channel state without decoding.
    case PMPlayLine: MixChannelsToRegisters(p, true); break;
  }
}
