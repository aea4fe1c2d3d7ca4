// A minimal CP/M machine for running the instruction exercisers: the program
// is loaded at 0x0100, BDOS calls at 0x0005 (functions 2 and 9) print into a
// string, and a jump to 0x0000 ends the run. Both addresses hold short
// stubs that reach the harness through an OUT, so the processor loop needs
// no address checks. Frames start past the interrupt window, so the
// interrupt is never accepted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TCpmRun {
  std::string Output;
  bool Finished = false;       // the program jumped to 0x0000
  uint64_t Instructions = 0;   // steps run
};

// Runs the program until it ends or maxInstructions steps have run.
TCpmRun RunCpmProgram(const std::vector<uint8_t>& program, uint64_t maxInstructions);

// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadBinaryFile(const std::string& path);
