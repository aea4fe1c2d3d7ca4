// The FXM reader: three channel programs of byte code (a plain ".fxm" file,
// or the "AMAD" kind of ".ay" container) made into a module. Without a
// given play length it traces the song's length and loop; it collects the
// note durations and instruments note by note, shows its parameters in the
// headless FXM import dialog, makes the instruments into samples and
// ornaments, and builds patterns and positions tick by tick.
#pragma once
#include <cstdint>
#include <string>

#include "core/image.h"
#include "core/model.h"

// `loadAddress`: where the data lie in the image (three start words first);
// `playLength`: ticks, 0 to trace them; `containerByte` masks the noise of
// code 0x8D. False when nothing of the song could be played (a program that
// stops at once, or a length of 0); the module is normalised either way.
bool LoadFXM(const TSpeccyModule& image, uint16_t loadAddress, int32_t playLength, uint8_t containerByte,
             const std::string& title, const std::string& author, TModule& module);
