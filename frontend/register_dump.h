// Register-frame files: no header, one 14-byte frame per player tick
// (registers R0..R13 in order, words low byte first, R13 = 255 in a frame
// that wrote no envelope shape), at most 45,000 frames (15 minutes at 50 Hz).
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "core/model.h"

constexpr uint32_t kMaxRegisterFrames = 45000;

// Plays the module once from its start and writes its frames to `out`;
// answers how many.
uint32_t WriteRegisterFrames(TModule& module, std::ostream& out);
