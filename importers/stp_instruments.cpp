// STP sample ticks (volume, tone/noise switches, envelope switch, a 5-bit
// noise or envelope shift and a 16-bit tone shift) and ornament steps.
#include "importers/stp_instruments.h"

#include <algorithm>
#include <memory>

#include "importers/fields.h"
#include "importers/instruments.h"

namespace {

using namespace stp;

constexpr uint32_t kTickToneShift = 2;

TSampleTick ReadSTPTick(const TSpeccyModule& image, uint32_t offset) {
  const uint8_t b0 = image.Byte(offset);
  const uint8_t b1 = image.Byte(offset + 1);
  TSampleTick tick = EmptySampleTick;
  tick.ToneShift = static_cast<int16_t>(image.Word(offset + kTickToneShift));
  tick.Volume = static_cast<uint8_t>(b0 & kTickVolumeMask);
  tick.EnvelopeOn = (b1 & kTickEnvelopeOn) != 0;
  tick.ToneOn = (b0 & kTickToneOff) == 0;
  tick.NoiseOn = (b0 & kTickNoiseOff) == 0;
  if (tick.EnvelopeOn || tick.NoiseOn) tick.NoiseEnvelopeShift = SignExtend5(b1 >> 1);
  return tick;
}

// A negative loop byte: no loop. The sample ends on a silent tick that
// then repeats, at tick 63 when the ticks fill the model.
std::unique_ptr<TSample> ReadSTPSample(const TSpeccyModule& image, uint32_t offset) {
  const int8_t loop = image.SignedByte(offset);
  const uint8_t length = image.Byte(offset + 1);
  auto sample = ReadSample(image, offset + kRecordHeaderSize, kTickSize, length, static_cast<uint8_t>(loop), ReadSTPTick);
  if (loop < 0) {
    const int32_t silent = std::min<int32_t>(length, kSampleTicks - 1);
    sample->Ticks[static_cast<size_t>(silent)] = EmptySampleTick;
    sample->Loop = static_cast<uint8_t>(silent);
    sample->Length = static_cast<uint8_t>(silent + 1);
  }
  return sample;
}

}  // namespace

void ReadSTPInstruments(const TSpeccyModule& image, const TSTPUsed& used, TModule& module) {
  const uint16_t ornaments = image.Word(kOrnamentsOffset);
  for (int i = 1; i < kOrnaments; ++i) {
    if (!used.Ornaments[static_cast<size_t>(i)]) continue;
    const uint16_t at = image.Word(ornaments + 2u * static_cast<uint32_t>(i));
    module.OrnamentSlot(i) = ReadOrnament(image, at + kRecordHeaderSize, image.Byte(at + 1u), image.Byte(at));
  }
  const uint16_t samples = image.Word(kSamplesOffset);
  for (int i = 1; i <= kSamples; ++i) {
    if (!used.Samples[static_cast<size_t>(i)]) continue;
    const uint16_t at = image.Word(samples + 2u * static_cast<uint32_t>(i - 1));
    module.SampleSlot(i) = ReadSTPSample(image, at);
  }
}
