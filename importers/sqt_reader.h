// SQT modules: each position gives every channel a one-channel pattern with
// a transposition, a volume and an effects switch, and the position its own
// delay; one module pattern is made per distinct combination of those
// thirteen values (at most 85, the position list ends at the first position
// whose combination has no slot left). Ornaments are renumbered 1..15 in
// order of first use. The image must already be rebased by the file reader.
#pragma once
#include "core/image.h"
#include "core/model.h"

bool LoadSQT(const TSpeccyModule& image, TModule& module);
