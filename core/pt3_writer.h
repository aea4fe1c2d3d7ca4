// PT3 writer: a module as a PT3 file image (one chip per image). The
// patterns that the position list names are renumbered densely in order of
// number, each of their channels is encoded as a PT3 channel stream,
// identical streams are stored once, and only the samples and ornaments the
// streams use are written (ornament 0 always, as a single zero step), and
// sample 1 when a channel reaches a note before any of its cells names a
// sample (the player's channel reset has chosen sample 1 for it).
// A value the image cannot hold is written as the nearest value it holds and
// counted: an envelope shift of a sample tick beyond -16..15 (a noise tick's
// shift keeps its low five bits, all the noise period uses), a title or
// author beyond 32 bytes, a position count of 256 (the count byte says 255;
// the list holds all 256 with its end mark), and an ornament 0 that moves
// the note. Not modelled: merging equal samples or ornaments.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

// Writes `module` into `buffer` (which the caller has cleared). True: the
// image is buffer[0 .. size-1]. False: the image would outgrow the 65,536
// bytes of the buffer; `size` is unchanged and the buffer holds a partial
// image. The module is only read.
bool SavePT3(TSpeccyModule& buffer, const TModule& module, int32_t& size);
// The same, and `changed` := the number of values that the image cannot
// hold and that were written as the nearest value it holds.
bool SavePT3(TSpeccyModule& buffer, const TModule& module, int32_t& size, int32_t& changed);
