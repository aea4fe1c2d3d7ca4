/*
 * Checks the resampler that turns chip ticks into output samples, running each case through both
 * synthesis forms, tick by tick and by runs, which must agree. Sources add their level for the
 * ticks they cover to the caller's sums and return how many ticks that was. Prepared sets the
 * sample step, clears the filter history and resets the resampler. Render then fills a fixed
 * buffer frame by frame, finishing any frame a full buffer cut short before starting the next, and
 * collects the bytes. The checks cover samples per frame, cut frames, first-sample timing,
 * fractional ticks, repeated averages, buffer-length independence and clipping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chip/fir.h"
#include "chip/output_formats.h"
#include "chip/resampler.h"
#include "chip/resampler_runs.h"
#include "devkit/reference_synthesis.h"

using namespace ay;

namespace {

constexpr int32_t kClock = 1773400;
constexpr uint32_t kTicksPerFrame = 4434;

// A tick source whose values follow the tick number: square waves of a few
// periods plus a pseudo-random part, so filtering and averaging both matter.
// With a spike, every 101st tick also carries that much on each side.
struct TPatternSource {
  // Tick counts the ticks given so far; Seed is the state of a linear congruential generator;
  // Spike is the extra level put on every 101st tick, tick 0 included.
  uint32_t Tick = 0;
  uint32_t Seed = 1;
  int32_t Spike = 0;
  uint32_t TickStereo(int32_t& left, int32_t& right, uint32_t /*most*/) {
    // Steps the generator with the common LCG multiplier and increment; bits 16 to 27 then give
    // noise from 0 to 4095.
    Seed = Seed * 1103515245u + 12345u;
    const int32_t noise = static_cast<int32_t>((Seed >> 16) & 0x0FFF);
    const int32_t spike = Tick % 101 == 0 ? Spike : 0;
    // Left is a square of 74 ticks (37 at 0, 37 at 9000) plus noise; right is a 10-tick square
    // between -3000 and 12000 plus a 602-tick square of 0 or 7000, with the spike taken off
    // instead of added. Both add to the sums rather than set them.
    left += ((Tick / 37) & 1 ? 9000 : 0) + noise + spike;
    right += ((Tick / 5) & 1 ? 12000 : -3000) + ((Tick / 301) & 1 ? 7000 : 0) - spike;
    ++Tick;
    // Every call covers exactly one tick whatever `most` allows, so the runs form only ever sees
    // runs of one tick from this source.
    return 1;
  }
  // Mono is the left side alone: the right sum goes to a scratch value, while Tick and Seed still
  // advance once, exactly as in stereo.
  uint32_t TickMono(int32_t& sum, uint32_t most) {
    int32_t unused = 0;
    return TickStereo(sum, unused, most);
  }
};

struct TConstantSource {
  int32_t Value = 0;
  // A constant lasts as long as the run allows.
  uint32_t TickStereo(int32_t& left, int32_t& right, uint32_t most) {
    left += Value;
    // Right gets the negated value, so a level of 500 reads 500 on the left and -500 on the right.
    right -= Value;
    return most;
  }
  uint32_t TickMono(int32_t& sum, uint32_t most) {
    sum += Value;
    return most;
  }
};

// Both forms of the synthesis: tick by tick, and by runs (here of one tick
// each, as the test sources give them).
enum class TForm { TickByTick, ByRuns };
// Every test below loops over both forms and expects the same counts or bytes from each.
constexpr TForm kForms[] = {TForm::TickByTick, TForm::ByRuns};

// A resampler with the tick-by-tick form's filter window beside it.
struct TTestResampler : TResampler {
  // Filter window used only by the tick-by-tick form; Reference.Filter points at a filter the
  // caller owns, which must outlive this resampler.
  TReferenceSynthesis Reference;
};

// Runs one synthesis call in the chosen form on the same resampler state: the tick-by-tick form
// uses the reference window beside it, the runs form gets the source wrapped in a TTicksAsRuns
// built for this call.
template <class Source>
void SynthesizeForm(TForm form, TOutputFormat format, TFilterMode mode, TTestResampler& r, Source& source,
                    void* buffer) {
  if (form == TForm::TickByTick) {
    SynthesizeTickByTick(r.Reference, format, mode, r, source, buffer);
  } else {
    TTicksAsRuns<Source> runs{source};
    Synthesize(format, mode, r, runs, buffer);
  }
}

// Step in 16.16 fixed-point ticks per sample, a tick being an eighth of the clock: 8192 / 48000 *
// 1773400 = 302,660.27 rounds to 302,660, about 4.62 ticks per sample.
int32_t SampleStepFor(int32_t rate) {
  return static_cast<int32_t>(std::llrint((8192.0 / rate) * kClock));
}

// Returned by value with Reference.Filter pointing at `filter`, so that filter must stay alive
// while the copy is used.
TTestResampler Prepared(int32_t rate, const TFilter& filter, int32_t bufferLength) {
  TTestResampler r;
  r.Reference.Filter = &filter;
  r.SampleStep = SampleStepFor(rate);
  ResetFilterHistory(filter, r);
  ResetResampler(r);
  r.BufferLength = bufferLength;
  return r;
}

// Renders `frames` frames of the pattern source with the given buffer
// length and returns every byte written.
std::vector<uint8_t> Render(TForm form, int32_t rate, TOutputFormat format, int32_t bufferLength, int frames,
                            int32_t spike = 0) {
  TFilter filter;
  SetupFilter(true, rate, kClock, filter);
  TTestResampler r = Prepared(rate, filter, bufferLength);
  TPatternSource source;
  source.Spike = spike;
  // Bytes per sample: 4 for Stereo16, 1 for Mono8, and 2 for Mono16 and Stereo8.
  const int bytes = format == TOutputFormat::Stereo16 ? 4 : format == TOutputFormat::Mono8 ? 1 : 2;
  std::vector<uint8_t> buffer(static_cast<size_t>(bufferLength) * bytes), out;
  int framesStarted = 0;
  // Each pass stands for one buffer handed out: SamplesMade restarts at 0, so writing begins again
  // at the buffer's start.
  while (true) {
    r.SamplesMade = 0;
    // A frame cut short by a full buffer is finished first, from where TicksDone left it, before
    // any new frame is loaded.
    if (r.FrameInterrupted) {
      r.FrameInterrupted = false;
      SynthesizeForm(form, format, filter.FilterMode, r, source, buffer.data());
    }
    while (!r.FrameInterrupted && r.SamplesMade < r.BufferLength && framesStarted < frames) {
      // Frame ticks are 32.32 fixed point: whole ticks in the upper half, a fraction of a tick in
      // the lower.
      r.FrameTicks = uint64_t{kTicksPerFrame} << 32;
      ++framesStarted;
      SynthesizeForm(form, format, filter.FilterMode, r, source, buffer.data());
    }
    // Only the samples made in this pass are kept; with a buffer length of 1 each pass adds a
    // single sample.
    out.insert(out.end(), buffer.begin(), buffer.begin() + r.SamplesMade * bytes);
    // Stops only when every frame has started and none is left half done, so a last frame cut
    // short still gets its continuation pass.
    if (!r.FrameInterrupted && framesStarted == frames) break;
  }
  return out;
}

}  // namespace

TEST(Resampler, SampleStepAt48000) { EXPECT_EQ(SampleStepFor(48000), 302660); }

TEST(Resampler, A48000FrameGives960Or961Samples) {
  for (TForm form : kForms) {
    TFilter filter;
    SetupFilter(true, 48000, kClock, filter);
    TTestResampler r = Prepared(48000, filter, 1 << 20);
    // A buffer of 2^20 Stereo16 samples is never filled here, so no frame is interrupted.
    std::vector<uint8_t> buffer(4u << 20);
    TConstantSource source{1000};
    int32_t before = 0;
    // At about 960.11 samples per frame, most frames give 960 and roughly every ninth gives 961 as
    // the fractions add up.
    for (int frame = 0; frame < 50; ++frame) {
      r.FrameTicks = uint64_t{kTicksPerFrame} << 32;
      SynthesizeForm(form, TOutputFormat::Stereo16, filter.FilterMode, r, source, buffer.data());
      const int32_t made = r.SamplesMade - before;
      before = r.SamplesMade;
      // The first frame ends before its 960th sample falls due.
      if (frame == 0) EXPECT_EQ(made, 959);
      else EXPECT_TRUE(made == 960 || made == 961) << frame << ": " << made;
      // A finished frame leaves no ticks over, since 4434 is whole, and no count of ticks done in
      // a cut frame.
      EXPECT_EQ(r.FrameTicks, 0u);
      EXPECT_EQ(r.TicksDone, 0u);
    }
    // 50 frames of 4434 ticks at 302,660 / 65,536 ticks per sample.
    EXPECT_EQ(r.SamplesMade, static_cast<int32_t>(int64_t{50} * kTicksPerFrame * 65536 / 302660));
  }
}

TEST(Resampler, A8192SampleBufferCutsTheNinthFrame) {
  for (TForm form : kForms) {
    TFilter filter;
    SetupFilter(true, 48000, kClock, filter);
    TTestResampler r = Prepared(48000, filter, 8192);
    std::vector<uint8_t> buffer(4 * 8192);
    TConstantSource source{1000};
    int frames = 0;
    // Eight frames make about 959 + 7 * 960.11 ≈ 7680 samples, under 8192; the ninth would reach
    // about 8640, so the buffer fills part way through it and the loop stops on FrameInterrupted.
    while (!r.FrameInterrupted && r.SamplesMade < r.BufferLength) {
      r.FrameTicks = uint64_t{kTicksPerFrame} << 32;
      ++frames;
      SynthesizeForm(form, TOutputFormat::Stereo16, filter.FilterMode, r, source, buffer.data());
    }
    EXPECT_EQ(frames, 9);
    EXPECT_TRUE(r.FrameInterrupted);
    EXPECT_EQ(r.SamplesMade, 8192);
    // TicksDone holds how many of the ninth frame's ticks were used before the buffer filled.
    EXPECT_GT(r.TicksDone, 0u);
    // The continuation finishes the frame's ticks and no more.
    const uint32_t left = kTicksPerFrame - r.TicksDone;
    // Next buffer: the count and the flag are cleared as Render does, and FrameTicks is not
    // reloaded, so only the rest of the cut frame runs.
    r.SamplesMade = 0;
    r.FrameInterrupted = false;
    SynthesizeForm(form, TOutputFormat::Stereo16, filter.FilterMode, r, source, buffer.data());
    EXPECT_FALSE(r.FrameInterrupted);
    // The remaining ticks give their share of samples, to within one sample of rounding.
    EXPECT_NEAR(r.SamplesMade, left * 65536.0 / 302660, 1.0);
  }
}

TEST(Resampler, FirstSampleAfterSampleStepTicks) {
  for (TForm form : kForms) {
    TFilter filter;
    // Filtering off, so the constant comes out as exactly 500, as checked below.
    SetupFilter(false, 48000, kClock, filter);
    TTestResampler r = Prepared(48000, filter, 100);
    std::vector<uint8_t> buffer(400);
    TConstantSource source{500};
    r.FrameTicks = uint64_t{4} << 32;  // 4 ticks: 302,660 needs 5
    SynthesizeForm(form, TOutputFormat::Stereo16, filter.FilterMode, r, source, buffer.data());
    EXPECT_EQ(r.SamplesMade, 0);
    // The fifth tick brings the total to 5 * 65536 = 327,680, past 302,660, yet the sample is
    // written only when the following call starts.
    r.FrameTicks = uint64_t{1} << 32;
    SynthesizeForm(form, TOutputFormat::Stereo16, filter.FilterMode, r, source, buffer.data());
    EXPECT_EQ(r.SamplesMade, 0);  // the sample is taken before the next tick
    r.FrameTicks = uint64_t{1} << 32;
    SynthesizeForm(form, TOutputFormat::Stereo16, filter.FilterMode, r, source, buffer.data());
    ASSERT_EQ(r.SamplesMade, 1);
    // Left reads back as little-endian 500; the right side, negated by the source, reads -500 once
    // the two bytes are taken as int16.
    EXPECT_EQ(buffer[0] | (buffer[1] << 8), 500);
    EXPECT_EQ(static_cast<int16_t>(buffer[2] | (buffer[3] << 8)), -500);
  }
}

TEST(Resampler, FractionOfATickCarriesOver) {
  for (TForm form : kForms) {
    TFilter filter;
    SetupFilter(false, 48000, kClock, filter);
    TTestResampler r = Prepared(48000, filter, 100);
    std::vector<uint8_t> buffer(400);
    TConstantSource source{0};
    // 3.5 ticks: 3 in the upper half, and 0x80000000 as half a tick in the lower.
    r.FrameTicks = (uint64_t{3} << 32) | 0x80000000u;
    SynthesizeForm(form, TOutputFormat::Stereo16, filter.FilterMode, r, source, buffer.data());
    // The three whole ticks are spent and the half tick stays in FrameTicks for the next frame.
    EXPECT_EQ(r.FrameTicks, 0x80000000u);
  }
}

TEST(Resampler, HighRatesRepeatTheAverage) {
  for (TForm form : kForms) {
    // 1 MHz clock: 125,000 ticks per second below a 192,000 Hz output.
    TFilter filter;
    SetupFilter(true, 192000, 1000000, filter);
    // With fewer ticks than samples per second, SetupFilter chooses averaging instead of the
    // filter.
    ASSERT_EQ(filter.FilterMode, kFilterAverage);
    TTestResampler r;
    r.Reference.Filter = &filter;
    // Step 8192 / 192000 * 1000000 ≈ 42,667, under 65,536: samples fall due more often than ticks,
    // so samples between the same two ticks repeat one average.
    r.SampleStep = static_cast<int32_t>(std::llrint((8192.0 / 192000) * 1000000));
    ResetResampler(r);
    r.BufferLength = 1000;
    std::vector<uint8_t> buffer(4000);
    TPatternSource source;
    r.FrameTicks = uint64_t{400} << 32;
    SynthesizeForm(form, TOutputFormat::Stereo16, filter.FilterMode, r, source, buffer.data());
    int repeats = 0;
    for (int32_t i = 1; i < r.SamplesMade; ++i) {
      if (std::equal(buffer.begin() + 4 * i, buffer.begin() + 4 * i + 4, buffer.begin() + 4 * (i - 1))) ++repeats;
    }
    // 400 ticks give about 400 * 65536 / 42667 ≈ 614 samples but only 400 new tick values, so
    // about 214 samples must repeat their neighbour; 100 leaves a margin.
    EXPECT_GT(repeats, 100);
  }
}

TEST(Resampler, OutputDoesNotDependOnTheBufferLength) {
  struct Case { int32_t Rate; TOutputFormat Format; };
  const Case cases[] = {
      {48000, TOutputFormat::Stereo16}, {22050, TOutputFormat::Stereo16},
      {8000, TOutputFormat::Stereo16},  {22050, TOutputFormat::Mono16},
      {48000, TOutputFormat::Stereo8},  {11025, TOutputFormat::Mono8},
  };
  for (const Case& c : cases) {
    // Both forms give the same bytes, whatever the buffer length.
    const std::vector<uint8_t> whole = Render(TForm::TickByTick, c.Rate, c.Format, 1 << 16, 12);
    ASSERT_FALSE(whole.empty());
    for (TForm form : kForms) {
      // A length of 1 cuts every frame after each sample, 3 cuts at odd points, 8192 cuts only now
      // and then; each pieced-together result must match byte for byte.
      for (int32_t length : {1, 3, 1000, 8192, 1 << 16}) {
        EXPECT_EQ(Render(form, c.Rate, c.Format, length, 12), whole) << c.Rate << " buffer " << length;
      }
    }
  }
}

// Values and steps of 2^18 and more are summed in 64-bit integers rather
// than in doubles (which would no longer be exact): the forms still agree.
TEST(Resampler, WideValuesGiveTheSameBytesInBothForms) {
  for (int32_t rate : {48000, 44100, 22050}) {
    // A spike of 400,000 on every 101st tick pushes the sums past 2^18 = 262,144.
    const std::vector<uint8_t> whole = Render(TForm::TickByTick, rate, TOutputFormat::Stereo16, 1 << 16, 6, 400000);
    ASSERT_FALSE(whole.empty());
    for (int32_t length : {7, 8192}) {
      EXPECT_EQ(Render(TForm::ByRuns, rate, TOutputFormat::Stereo16, length, 6, 400000), whole) << rate;
    }
  }
}

TEST(Resampler, OutputArithmetic) {
  // The third argument is a 16-bit fraction with 65536 as whole: 100 at 32768 gives 50, and -3 at
  // 32768 gives -1.5, cut to -1.
  EXPECT_EQ(InterpolateClip16(100, 0, 65536), 100);
  EXPECT_EQ(InterpolateClip16(100, 0, 32768), 50);
  EXPECT_EQ(InterpolateClip16(-3, 0, 32768), -1);  // truncated toward zero
  // Results beyond the 16-bit range are clipped: 70000 gives 32767, and further down -100000 gives
  // -32768.
  EXPECT_EQ(InterpolateClip16(70000, 0, 65536), 32767);
  EXPECT_EQ(InterpolateClip8(-1000, 0, 65536), 0);
  // 8-bit output is offset by 128: 10 gives 138, and -1000 clips to 0.
  EXPECT_EQ(InterpolateClip8(10, 0, 65536), 138);
  // Averages divide the sum by the count, truncating toward zero: -7 / 2 = -3.5 gives -3, which in
  // 8 bits is 128 - 3 = 125.
  EXPECT_EQ(AverageClip16(-7, 2), -3);
  EXPECT_EQ(AverageClip16(-100000, 1), -32768);
  EXPECT_EQ(AverageClip8(300, 1), 255);
  EXPECT_EQ(AverageClip8(-7, 2), 125);
}
