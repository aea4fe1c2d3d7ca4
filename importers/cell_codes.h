// What the ornament and envelope codes of the channel streams do to a cell
// in most formats. An ornament code switches the envelope off unless a code
// before it in the same row chose a shape; an envelope code sets the shape,
// repeats the channel's current ornament in the cell and gives the row its
// envelope period.
#pragma once
#include <cstdint>

#include "core/model.h"

constexpr uint8_t kCellEnvelopeOff = 15;   // the envelope shape that means "off"

inline void SetCellOrnament(TChannelLine& cell, uint8_t ornament) {
  cell.Ornament = ornament;
  if (cell.Envelope == 0) cell.Envelope = kCellEnvelopeOff;
}

inline void SetCellEnvelope(TPatternRow& row, TChannelLine& cell, uint8_t shape, uint8_t ornament,
                            uint16_t period) {
  cell.Envelope = shape;
  cell.Ornament = ornament;
  row.Envelope = period;
}

inline void SetCellEnvelopeOff(TChannelLine& cell, uint8_t ornament) {
  cell.Envelope = kCellEnvelopeOff;
  cell.Ornament = ornament;
}
