// STC modules (and the ST1 and ST3 images rewritten into STC form). The
// position list pairs a pattern with a transposition, and each distinct
// pair becomes one module pattern with the transposition applied to its
// notes (at most 85: the list ends before the position of an 86th pair).
// Only the samples and ornaments that decoded patterns use are made; their
// 32-entry repeat is rewritten by the repeat rule, an ornament's from its
// companion sample's. Patterns whose number the pattern table lacks stay
// empty; a sample record the ornament's companion lacks gives no repeat.
#pragma once
#include <cstdint>

#include "core/image.h"
#include "core/model.h"

// Fills `module` from the STC image holding `length` bytes. False when a
// channel row never ends (the module is then incomplete).
bool LoadSTC(const TSpeccyModule& image, int32_t length, TModule& module);
