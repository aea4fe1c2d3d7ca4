// The PSG register log: a 16-byte header ("PSG", 0x1A, twelve zeros), then
// only the registers that change, each as the pair (register, value), with
// frame marks between them (0xFF one frame, 0xFE n four times n frames).
// The marks of frames without a change are gathered and written before the
// next change or at the end of the file.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "core/model.h"

// Plays the module once from its start and writes the log to `fileName`
// (created or replaced). A file that cannot be written throws TRunError.
void SavePSG(const std::string& fileName, TModule& module);
// The same log written to a stream.
void WritePSG(std::ostream& out, TModule& module);
// Writes `count` frame marks: 0xFE n for each 4 × n (n at most 255), then
// 0xFF for each one left over.
void WriteFrameMarks(std::ostream& out, uint32_t count);
