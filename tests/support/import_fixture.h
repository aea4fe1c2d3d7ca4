// Running an importer on an image built in a test, reading back what it
// made, and the two kinds of case table the importers' tests share: one
// byte code in a channel stream with the cell it must give, and a fixture
// with what must hold of its module.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "core/image.h"
#include "core/model.h"
#include "devkit/image_builder.h"

struct TImported {
  ModulePtr Module;
  bool Converted = false;
};

// `load(image, module)` on a fresh module.
template <typename TLoad>
TImported Import(TLoad load, const TSpeccyModule& image) {
  TImported imported{NewModule()};
  imported.Converted = load(image, *imported.Module);
  return imported;
}

// The cell of `channel` in `row` of pattern `pattern` (which must exist).
inline const TChannelLine& CellAt(const TModule& m, int pattern, int row, int channel) {
  return m.Pattern(pattern)->Rows[static_cast<size_t>(row)].Channel[static_cast<size_t>(channel)];
}

// A sample tick as the importers make them: no accumulation, no volume slide.
inline TSampleTick SampleTick(uint8_t volume, int16_t toneShift, int8_t noiseShift, bool toneOn, bool noiseOn,
                              bool envelopeOn) {
  TSampleTick tick = EmptySampleTick;
  tick.Volume = volume;
  tick.ToneShift = toneShift;
  tick.NoiseEnvelopeShift = noiseShift;
  tick.ToneOn = toneOn;
  tick.NoiseOn = noiseOn;
  tick.EnvelopeOn = envelopeOn;
  return tick;
}

// A cell with `note` and whatever `set` changes.
inline TChannelLine CellWith(int8_t note, const std::function<void(TChannelLine&)>& set = nullptr) {
  TChannelLine cell;
  cell.Note = note;
  if (set) set(cell);
  return cell;
}

// One code with its operands in channel A's first row, ending that row;
// the cell and the row's envelope period and noise it must give.
struct TCodeCase {
  const char* name;
  TBytes stream;
  TChannelLine cell;
  uint16_t envelope = 0;
  uint8_t noise = 0;
};

// The row a code case made (pattern `p` of `m`), checked; the pattern must
// have one row, which it has only when every code took exactly its
// operands and the stream's end code followed.
inline void ExpectCodeCase(const TModule& m, int p, const TCodeCase& c) {
  SCOPED_TRACE(c.name);
  const TPattern& pattern = *m.Pattern(p);
  EXPECT_EQ(pattern.Length, 1);
  EXPECT_EQ(pattern.Rows[0].Channel[0], c.cell);
  EXPECT_EQ(pattern.Rows[0].Envelope, c.envelope);
  EXPECT_EQ(pattern.Rows[0].Noise, c.noise);
}

// A fixture of one format and what must hold of the module read from it.
template <typename TImage>
struct TGoldenCase {
  const char* name;
  std::function<void(TImage&)> build;
  std::function<void(const TModule&)> check;
};

// Builds each case on a fresh image, reads it with `load` (which must
// answer true) and checks the module.
template <typename TImage, typename TLoad, size_t N>
void ExpectGoldenCases(const TGoldenCase<TImage> (&cases)[N], TLoad load) {
  for (const TGoldenCase<TImage>& c : cases) {
    SCOPED_TRACE(c.name);
    TImage image;
    c.build(image);
    const TImported r = Import(load, image.Image());
    ASSERT_TRUE(r.Converted);
    c.check(*r.Module);
  }
}
