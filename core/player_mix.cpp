// Channel tick and register mix: one tick of the three channels, then the
// tone, noise, mixer, amplitude and envelope-period registers.
#include <algorithm>

#include "core/notetables.h"
#include "core/player.h"
#include "core/wrap.h"

namespace {

constexpr int kMaxVolume = 15;
constexpr int kMaxVolumeSlide = 15;
constexpr uint8_t kEnvelopeAmplitude = 16;
constexpr int kLowestNote = 0;
constexpr int kHighestNote = kNoteCount - 1;
// Tone periods are 12 bits wide and the noise period 5 bits.
constexpr uint16_t kTonePeriodMask = 0xFFF;
constexpr uint8_t kNoiseMask = 31;

// Mixer bits of the channel being ticked; each channel shifts them right once,
// so after channel C they stand where register 7 wants them.
constexpr uint32_t kToneOffBit = 8;
constexpr uint32_t kNoiseOffBit = 64;
constexpr uint32_t kMutedToneBit = 4;    // the channel's bits after its shift
constexpr uint32_t kMutedNoiseBit = 32;

// (2va + 15) / 30 rounds va / 15 to the nearest value: v = a = 8 gives 143 / 30 = 4, for 64 / 15 ≈
// 4.27.
constexpr TVolumeTable MakeVolumeTable() {
  TVolumeTable table{};
  for (int v = 0; v < kVolumeLevels; ++v) {
    for (int a = 0; a < kVolumeLevels; ++a) {
      table[v][a] = static_cast<uint8_t>((2 * v * a + kMaxVolume) / (2 * kMaxVolume));
    }
  }
  return table;
}

// The running values that the three channels of one tick add to.
struct TTickMix {
  // The register 7 image, built up bit by bit over the three channels.
  uint32_t MixerBits = 0;
  // The envelope offsets of the channels whose tick has noise off, summed.
  int8_t EnvelopeAdd = 0;
};

// The tick of the sample at the channel's position, null when there is none.
const TSampleTick* CurrentSampleTick(const TSample* sample, const TChannelState& c) {
  if (!sample) return nullptr;
  // A position past the sample's length or its tick array gives null: no tone shift and amplitude
  // 0.
  const int length = std::min<int>(sample->Length, kSampleTicks);
  return c.SamplePosition < length ? &sample->Ticks[c.SamplePosition] : nullptr;
}

int OrnamentLength(const TOrnament& ornament) { return std::clamp<int32_t>(ornament.Length, 0, kOrnamentSteps); }

// Channel note plus the ornament step, as a signed 8-bit sum, kept to 0..95.
int OrnamentedNote(const TOrnament* ornament, const TChannelState& c) {
  int32_t n = c.Note;
  if (ornament && c.OrnamentPosition < OrnamentLength(*ornament)) n += ornament->Steps[c.OrnamentPosition];
  // Note 2 with step -5 gives -3, which plays as note 0.
  return std::clamp<int>(WrapS8(n), kLowestNote, kHighestNote);
}

bool PortamentoReached(const TChannelState& c) {
  // The step's sign tells from which side the target distance is reached.
  return c.SlideStep < 0 ? c.CurrentSlide <= c.PortamentoDistance : c.CurrentSlide >= c.PortamentoDistance;
}

void StepToneSlide(TChannelState& c) {
  // A counter of 0 or below means no slide. When it reaches 0, the step is added and the counter
  // reloads from SlideDelay; a delay of 0 leaves it at 0, so the slide stops after that step.
  if (c.SlideCounter <= 0) return;
  c.SlideCounter = WrapS8(c.SlideCounter - 1);
  if (c.SlideCounter != 0) return;
  c.CurrentSlide = WrapS16(c.CurrentSlide + c.SlideStep);
  c.SlideCounter = c.SlideDelay;
  // Portamento ends on the target note with the slide cleared.
  if (c.Portamento == 1 && PortamentoReached(c)) {
    c.Note = c.PortamentoTarget;
    c.SlideCounter = 0;
    c.CurrentSlide = 0;
  }
}

void StepVolumeSlide(const TSampleTick& k, TChannelState& c) {
  if (!k.VolumeSlide) return;
  if (k.VolumeSlideUp) {
    if (c.VolumeSlide < kMaxVolumeSlide) ++c.VolumeSlide;
  } else if (c.VolumeSlide > -kMaxVolumeSlide) {
    --c.VolumeSlide;
  }
}

uint8_t SampleAmplitude(const TSampleTick& k, TChannelState& c) {
  StepVolumeSlide(k, c);
  // Sample volume plus the volume slide, clamped to 0..15, then scaled by the channel volume
  // through the table.
  const int a = std::clamp<int>(k.Volume + c.VolumeSlide, 0, kMaxVolume);
  const int volume = std::min<int>(c.Volume, kMaxVolume);
  uint8_t amplitude = ChannelVolumeTable[volume][a];
  // Bit 16 selects envelope mode, only when both the tick and the channel have the envelope on.
  if (k.EnvelopeOn && c.EnvelopeOn > 0) amplitude |= kEnvelopeAmplitude;
  return amplitude;
}

// The tick's noise offset (one for the chip) or its envelope offset, then
// the channel's tone-off and noise-off bits.
void MixNoiseAndEnvelope(const TSampleTick& k, TChannelState& c, TPlayer& p, TTickMix& mix) {
  // With noise off, the shift goes to the envelope offset that all channels share. With noise on,
  // it sets the player's noise offset, so the last channel with noise on in a tick decides it.
  if (!k.NoiseOn) {
    const int8_t v = WrapS8(c.EnvelopeAccumulator + k.NoiseEnvelopeShift);
    if (k.NoiseEnvelopeAccumulate) c.EnvelopeAccumulator = v;
    mix.EnvelopeAdd = WrapS8(mix.EnvelopeAdd + v);
  } else {
    p.NoiseAdd = WrapU8(c.NoiseAccumulator + k.NoiseEnvelopeShift);
    if (k.NoiseEnvelopeAccumulate) c.NoiseAccumulator = static_cast<int8_t>(p.NoiseAdd);
  }
  // Bits 3 and 6, set before this channel's shift.
  if (!k.ToneOn) mix.MixerBits |= kToneOffBit;
  if (!k.NoiseOn) mix.MixerBits |= kNoiseOffBit;
}

void AdvancePositions(const TSample* sample, const TOrnament* ornament, TChannelState& c) {
  if (sample) {
    const int next = c.SamplePosition + 1;
    // The sample goes to its loop position when it reaches its length.
    c.SamplePosition = next >= sample->Length ? sample->Loop : WrapU8(next);
  }
  if (ornament) {
    const int next = c.OrnamentPosition + 1;
    c.OrnamentPosition = next >= OrnamentLength(*ornament) ? WrapU8(ornament->Loop) : WrapU8(next);
  }
}

void StepOnOff(TChannelState& c) {
  // When the counter runs out, the sound toggles and the counter reloads with the on ticks after
  // switching on and the off ticks after switching off; a zero reload ends the gating.
  if (c.OnOffCounter <= 0) return;
  c.OnOffCounter = WrapS8(c.OnOffCounter - 1);
  if (c.OnOffCounter != 0) return;
  c.SoundOn = !c.SoundOn;
  c.OnOffCounter = c.SoundOn ? c.OnTicks : c.OffTicks;
}

void ApplyChannelMutes(const TChannelEnable& enable, const TSample* sample, TChannelState& c, TTickMix& mix) {
  // A disabled sample mutes the tone, noise and envelope of its channel.
  const bool sampleOn = !sample || sample->Enabled;
  const bool toneOn = enable.ToneEnabled && sampleOn;
  const bool noiseOn = enable.NoiseEnabled && sampleOn;
  const bool envelopeOn = enable.EnvelopeEnabled && sampleOn;
  if (!toneOn) mix.MixerBits |= kMutedToneBit;
  if (!noiseOn) mix.MixerBits |= kMutedNoiseBit;
  if (!envelopeOn) c.Amplitude &= kMaxVolume;
  const uint32_t both = kMutedToneBit | kMutedNoiseBit;
  // Bits 4 and 32 hold only this channel's off bits after its shift. When tone and noise are both
  // off, at least one of them by a mute, and there is no envelope, the amplitude is cleared.
  if ((!toneOn || !noiseOn) && (c.Amplitude & kEnvelopeAmplitude) == 0 && (mix.MixerBits & both) == both) {
    c.Amplitude = 0;
  }
}

void ChannelTick(TPlayer& p, int channel, bool applyMutes, TTickMix& mix) {
  TChannelState& c = p.Channels[channel];
  const TModule& m = *p.Module;
  const TSample* sample = m.Sample(c.Sample);
  const TOrnament* ornament = m.Ornament(c.Ornament);
  // A silent channel keeps its positions and slide; only the gating and the mixer shift go on.
  if (!c.SoundOn) {
    c.Amplitude = 0;
  } else {
    const TSampleTick* k = CurrentSampleTick(sample, c);
    c.OutputTone = 0;
    if (k) {
      c.OutputTone = WrapU16(c.ToneAccumulator + k->ToneShift);
      if (k->ToneAccumulate) c.ToneAccumulator = c.OutputTone;
    }
    const int note = OrnamentedNote(ornament, c);
    // The tone period is the ornamented note's period plus the sample shift plus the slide, masked
    // to 12 bits.
    c.OutputTone = static_cast<uint16_t>((NotePeriod(m.NoteTable, note) + c.OutputTone + c.CurrentSlide) & kTonePeriodMask);
    // Stepped after use, so a slide step is heard from the next tick on.
    StepToneSlide(c);
    c.Amplitude = 0;
    if (k) {
      c.Amplitude = SampleAmplitude(*k, c);
      MixNoiseAndEnvelope(*k, c, p, mix);
    }
    AdvancePositions(sample, ornament, c);
  }
  // Each channel shifts once: channel A's off bits 8 and 64 move three times, to 1 and 8, and
  // channel C's move once, to 4 and 32, the places register 7 uses.
  mix.MixerBits >>= 1;
  StepOnOff(c);
  // The test pattern ignores the mutes.
  if (applyMutes && p.CurrentPattern != kTestPattern) ApplyChannelMutes(m.ChannelEnable[channel], sample, c, mix);
}

void StepEnvelopeSlide(TPlayer& p) {
  // Works like the tone slide: the counter reloads from the delay, and a zero delay stops the
  // slide after one step.
  if (p.EnvelopeSlideCounter <= 0) return;
  p.EnvelopeSlideCounter = WrapS8(p.EnvelopeSlideCounter - 1);
  if (p.EnvelopeSlideCounter != 0) return;
  p.EnvelopeSlideCounter = p.EnvelopeSlideDelay;
  p.EnvelopeSlide = WrapS16(p.EnvelopeSlide + p.EnvelopeSlideStep);
}

}  // namespace

const TVolumeTable ChannelVolumeTable = MakeVolumeTable();

void MixChannelsToRegisters(TPlayer& p, bool applyMutes) {
  // Counts through unsigned arithmetic, so it wraps instead of overflowing.
  p.TickCount = static_cast<int32_t>(static_cast<uint32_t>(p.TickCount) + 1);
  TTickMix mix;
  for (int channel = 0; channel < kChannels; ++channel) ChannelTick(p, channel, applyMutes, mix);
  TSoundChip& chip = *p.Chip;
  TRegisterAY& regs = chip.Registers();
  // The mixer and amplitudes go through the chip's setters; tone, noise and envelope period go
  // straight into its register image.
  chip.SetMixer(static_cast<uint8_t>(mix.MixerBits & 0xFF));
  for (int channel = 0; channel < kChannels; ++channel) regs.SetTone(channel, p.Channels[channel].OutputTone);
  chip.SetAmplitudeA(p.Channels[0].Amplitude);
  chip.SetAmplitudeB(p.Channels[1].Amplitude);
  chip.SetAmplitudeC(p.Channels[2].Amplitude);
  // The noise period is the line's noise base plus the tick's noise offset, kept to 5 bits.
  regs.Index[ay::kRegNoise] = static_cast<uint8_t>((p.NoiseBase + p.NoiseAdd) & kNoiseMask);
  regs.SetEnvelopePeriod(WrapU16(p.EnvelopeBase + p.EnvelopeSlide + mix.EnvelopeAdd));
  // Stepped after the register write, so a slide step takes effect on the next tick.
  StepEnvelopeSlide(p);
}
