// PT3 channel stream encoder (see pt3_encoder.h).
#include "core/pt3_encoder.h"

#include <algorithm>
#include <cstdlib>

#include "core/notetables.h"
#include "core/pt3_format.h"

namespace {

using namespace pt3;

// Only channel B writes noise codes and compares noise when folding rows.
constexpr int kChannelB = 1;
constexpr uint8_t kNoiseMask = 31;  // the player uses five bits of the noise base
constexpr uint8_t kEnvelopeOffShape = 15;
// No real value equals -1, so the first nonzero sample, ornament, volume or rows-per-entry of a
// stream is always written.
constexpr int kNone = -1;  // "nothing written yet" for the last-value fields

// Unset is kept apart from Off so that the first envelope-off cell of a stream is still written.
enum class EnvelopeState { Unset, On, Off };

// State that lives for one channel of one pattern.
struct TStreamState {
  std::vector<uint8_t> bytes;
  int lastSample = kNone;
  int lastOrnament = kNone;
  EnvelopeState envelope = EnvelopeState::Unset;
  int lastVolume = kNone;
  int lastRowsPerEntry = kNone;
  int32_t distance = 0;  // tone distance of the current entry's portamento
};

// Only the low byte is kept, so a negated step such as -3 becomes 0xFD and a rows-per-entry count
// of 256 becomes 0.
void Emit(TStreamState& s, int value) { s.bytes.push_back(static_cast<uint8_t>(value & 0xFF)); }

void EmitPeriod(TStreamState& s, uint16_t period) {
  Emit(s, period >> 8);  // high byte first inside a stream
  Emit(s, period & 0xFF);
}

void MarkSample(TPT3UsedMarks& used, int sample) {
  if (sample >= 1 && sample <= kSampleSlots) used.Samples[sample] = true;
}

void MarkOrnament(TPT3UsedMarks& used, int ornament) {
  if (ornament >= 0 && ornament < kOrnamentSlots) used.Ornaments[ornament] = true;
}

// EmitCommandByte and EmitCommandParameters both ask this, so a portamento's code byte and its
// parameters are always written or dropped together; a release note drops both.
bool IsPortamentoKept(const TChannelLine& c, int32_t featuresLevel) {
  return c.Note >= 0 || (c.Note == kNoNote && featuresLevel >= 1);
}

// Sample, ornament and envelope codes of one cell.
void EmitSampleOrnamentEnvelope(TStreamState& s, const TChannelLine& c, uint16_t period,
                                TPT3UsedMarks& used) {
  // The ornament is written only when the cell names an envelope or an ornament, and either the
  // ornament changed or a note-less cell returns from a nonzero ornament.
  const bool ornamentFlag =
      (c.Envelope != 0 || c.Ornament != 0) &&
      (c.Ornament != s.lastOrnament || (s.lastOrnament != 0 && c.Note == kNoNote));
  if (ornamentFlag) MarkOrnament(used, c.Ornament);
  // A sample is written only with a note; a sample on a note-less cell is never written.
  const bool sampleFlag = c.Note != kNoNote && c.Sample != 0 && c.Sample != s.lastSample;
  if (sampleFlag) {
    MarkSample(used, c.Sample);
    s.lastSample = c.Sample;
  }
  bool writeSample = sampleFlag;
  bool writeOrnament = ornamentFlag;
  const bool envelopeOff = s.envelope == EnvelopeState::Off;
  // Combined forms: envelope 15 becomes one 0xF0 + ornament code followed by the doubled sample,
  // unless the envelope is already off; shapes 1..14 become 0x10 + shape, the period, the doubled
  // sample and then the ornament code.
  if (sampleFlag && ornamentFlag && c.Envelope != 0) {
    if (c.Envelope == kEnvelopeOffShape) {
      if (!envelopeOff) {
        Emit(s, kCodeOrnamentEnvelopeOff + c.Ornament);
        Emit(s, c.Sample * 2);
        writeSample = writeOrnament = false;
      }
    } else {
      Emit(s, kCodeEnvelopeOffSample + c.Envelope);
      EmitPeriod(s, period);
      Emit(s, c.Sample * 2);
      Emit(s, kCodeOrnament + c.Ornament);
      writeSample = writeOrnament = false;
    }
  }
  if (writeSample) Emit(s, kCodeSample + c.Sample);
  if (writeOrnament) Emit(s, kCodeOrnament + c.Ornament);
  // An envelope code follows the ornament code, or stands alone.
  if (writeOrnament || (!ornamentFlag && c.Envelope != 0)) {
    if (c.Envelope == kEnvelopeOffShape) {
      if (!envelopeOff) Emit(s, kCodeEnvelopeOff);
    } else if (c.Envelope != 0) {
      // Shape 1 gives 0xB2, followed by the period written high byte first.
      Emit(s, kCodeEnvelopeBase + c.Envelope);
      EmitPeriod(s, period);
    }
  }
  if (ornamentFlag) s.lastOrnament = c.Ornament;
  if (c.Envelope != 0) {
    s.envelope = c.Envelope < kEnvelopeOffShape ? EnvelopeState::On : EnvelopeState::Off;
  }
}

// Command byte of a cell, and what it does to the slide state.
void EmitCommandByte(TStreamState& s, const TChannelLine& c, const TModule& module,
                     TPT3SlideState& slide) {
  const TAdditionalCommand& cmd = c.Command;
  switch (cmd.Number) {
    case kCmdSlideDown:
    case kCmdSlideUp:
      // The command byte goes before the note, and its parameters after it, because the reader
      // takes the parameters once the entry's note or row-end byte is read.
      Emit(s, kCodeToneSlide);
      slide.SlideDelay = cmd.Delay;
      slide.SlideCounter = cmd.Delay;
      slide.SlideStep = cmd.Number == kCmdSlideDown ? cmd.Parameter : -cmd.Parameter;
      break;
    case kCmdPortamento:
      if (!IsPortamentoKept(c, module.FeaturesLevel)) break;
      Emit(s, kCodePortamento);
      // A negative delay marks the slide as a portamento for AdvanceSlide.
      slide.SlideDelay = -cmd.Delay;
      slide.SlideCounter = cmd.Delay;
      s.distance = slide.PortamentoDistance;
      if (c.Note >= 0) {
        // The distance is what is still left plus the period gap from the last written note: with
        // 0 left, a last note of period 500 and a new one of 450, it is -50 and the step becomes
        // -Parameter.
        s.distance += NotePeriod(module.NoteTable, c.Note) -
                      NotePeriod(module.NoteTable, slide.LastNote);
      }
      slide.SlideStep = s.distance < 0 ? -cmd.Parameter : cmd.Parameter;
      slide.PortamentoDistance = s.distance;
      break;
    case kCmdSamplePosition:
      Emit(s, kCodeSamplePosition);
      break;
    case kCmdOrnamentPosition:
      Emit(s, kCodeOrnamentPosition);
      break;
    case kCmdOnOff:
      Emit(s, kCodeOnOff);
      break;
    case kCmdEnvelopeSlideUp:
    case kCmdEnvelopeSlideDown:
      Emit(s, kCodeEnvelopeSlide);
      break;
    case kCmdSpeed:
      if (cmd.Parameter != 0) Emit(s, kCodeSpeed);
      break;
    default:
      break;
  }
}

void StopSlideOnNote(TStreamState& s, const TChannelLine& c, TPT3SlideState& slide) {
  const uint8_t n = c.Command.Number;
  const bool slides = n == kCmdSlideDown || n == kCmdSlideUp || n == kCmdPortamento;
  // This runs after EmitCommandByte, so a slide command on the note's own row keeps the state it
  // has just set.
  if (c.Note == kReleaseNote || (c.Note >= 0 && !slides)) {
    s.distance = 0;
    slide.SlideDelay = 0;
    slide.PortamentoDistance = 0;
  }
}

// One slide step per row (the encoder does not model the player's ticks).
void AdvanceSlide(TPT3SlideState& slide) {
  if (slide.SlideDelay == 0) return;
  if (--slide.SlideCounter != 0) return;
  slide.SlideCounter = std::abs(slide.SlideDelay);
  slide.PortamentoDistance -= slide.SlideStep;
  const int32_t d = slide.PortamentoDistance;
  // A portamento ends once the distance reaches or passes zero in the step's direction: distance
  // -50 with step -20 goes to -30, -10, then +10, and stops there.
  const bool arrived = (d >= 0 && slide.SlideStep < 0) || (d <= 0 && slide.SlideStep >= 0);
  if (slide.SlideDelay < 0 && arrived) {
    slide.SlideDelay = 0;
    slide.PortamentoDistance = 0;
  }
}

// A row that adds nothing a PT3 player does not already keep.
bool IsFoldable(const TStreamState& s, const TPatternRow& row, const TPatternRow& first,
                int channel) {
  const TChannelLine& c = row.Channel[channel];
  const bool noCommand = c.Command.Number == kCmdNone ||
                         (c.Command.Number == kCmdSpeed && c.Command.Parameter == 0);
  // An envelope-off cell is foldable when the envelope is already off and the last ornament is 0,
  // because EmitSampleOrnamentEnvelope would then write nothing for it.
  const bool noEnvelope =
      c.Envelope == 0 || (c.Envelope == kEnvelopeOffShape && s.envelope == EnvelopeState::Off &&
                          s.lastOrnament == 0);
  const bool sameNoise = channel != kChannelB || row.Noise == first.Noise;
  return c.Note == kNoNote && c.Volume == 0 && c.Ornament == 0 && noCommand && noEnvelope &&
         sameNoise;
}

// The two bytes form a little-endian word: parameter 3 with negative set gives FD FF, which is -3
// and which the reader turns back into 3.
void EmitSignedStep(TStreamState& s, uint8_t parameter, bool negative) {
  Emit(s, negative ? -parameter : parameter);
  Emit(s, negative ? kPT3NegativeStep : kPT3PositiveStep);
}

void EmitCommandParameters(TStreamState& s, const TChannelLine& c, int32_t featuresLevel) {
  const TAdditionalCommand& cmd = c.Command;
  switch (cmd.Number) {
    case kCmdSlideDown:
    case kCmdSlideUp:
    case kCmdEnvelopeSlideUp:
    case kCmdEnvelopeSlideDown:
      Emit(s, cmd.Delay);
      EmitSignedStep(s, cmd.Parameter,
                     cmd.Number == kCmdSlideUp || cmd.Number == kCmdEnvelopeSlideDown);
      break;
    case kCmdPortamento: {
      if (!IsPortamentoKept(c, featuresLevel)) break;
      // The distance word holds the magnitude; the step word carries the direction.
      const uint32_t magnitude = static_cast<uint32_t>(std::abs(s.distance));
      Emit(s, cmd.Delay);
      Emit(s, static_cast<int>(magnitude & 0xFF));
      Emit(s, static_cast<int>((magnitude >> 8) & 0xFF));
      EmitSignedStep(s, cmd.Parameter, s.distance < 0);
      break;
    }
    case kCmdSamplePosition:
    case kCmdOrnamentPosition:
      Emit(s, cmd.Parameter);
      break;
    case kCmdOnOff:
      // The high nibble is the on time and the low nibble the off time; the reader rebuilds the
      // parameter as on * 16 + off.
      Emit(s, cmd.Parameter >> 4);
      Emit(s, cmd.Parameter & 15);
      break;
    case kCmdSpeed:
      if (cmd.Parameter != 0) Emit(s, cmd.Parameter);
      break;
    default:
      break;
  }
}

void EmitNote(TStreamState& s, int8_t note, TPT3SlideState& slide) {
  if (note == kReleaseNote) {
    Emit(s, kCodeRelease);
  } else if (note < 0) {
    Emit(s, kCodeRowEnd);
  } else {
    Emit(s, kCodeNote + note);
    // The next portamento measures its distance from this note.
    slide.LastNote = note;
  }
}

}  // namespace

std::vector<uint8_t> EncodePT3ChannelStream(const TPattern& pattern, int channel,
                                            const TModule& module, TPT3SlideState& slide,
                                            uint8_t& lastNoise, TPT3UsedMarks& used) {
  TStreamState s;
  // A portamento still running at the end of the previous pattern carries on into this one.
  s.distance = slide.PortamentoDistance;
  const int length = std::clamp<int32_t>(pattern.Length, 0, kMaxPatternRows);
  int r = 0;
  while (r < length) {
    const TPatternRow& row = pattern.Rows[r];
    const TChannelLine& c = row.Channel[channel];
    EmitSampleOrnamentEnvelope(s, c, row.Envelope, used);
    // Volume 0 means no change, so it is never written.
    if (c.Volume != 0 && c.Volume != s.lastVolume) {
      Emit(s, kCodeVolume + c.Volume);
      s.lastVolume = c.Volume;
    }
    if (channel == kChannelB && row.Noise != lastNoise) {
      lastNoise = row.Noise;
      Emit(s, kCodeNoise + (row.Noise & kNoiseMask));
    }
    EmitCommandByte(s, c, module, slide);
    StopSlideOnNote(s, c, slide);
    // Each entry covers at least its own row; every folded row still advances the slide by one
    // step.
    int count = 0;
    do {
      AdvanceSlide(slide);
      ++count;
      ++r;
    } while (r < length && IsFoldable(s, pattern.Rows[r], row, channel));
    if (count != s.lastRowsPerEntry) {
      Emit(s, kCodeRowsPerEntry);
      // A whole 256-row pattern folded into one entry is written as 0, which the reader takes as
      // 256.
      Emit(s, count);  // 256 is written as 0
      s.lastRowsPerEntry = count;
    }
    EmitNote(s, c.Note, slide);
    EmitCommandParameters(s, c, module.FeaturesLevel);
    // The parameters above used the distance set when the command was read, before the folded rows
    // stepped it; from here s.distance follows the slide state again.
    s.distance = slide.PortamentoDistance;
  }
  // The reader ends the pattern when channel A's next byte is this 0x00.
  Emit(s, kEndOfPattern);
  return s.bytes;
}
