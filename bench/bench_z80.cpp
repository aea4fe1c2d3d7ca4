// Z80 speed: runs the zexdoc exerciser (or its first N instructions) through
// the CP/M harness the tests use and prints instructions per second, by wall
// clock and by processor time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "devkit/cpm_harness.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_z80 zexdoc.com [instructions]\n");
    return 1;
  }
  const std::vector<uint8_t> program = ReadBinaryFile(argv[1]);
  if (program.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const uint64_t limit = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : UINT64_MAX;
  const auto wallStart = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  const TCpmRun run = RunCpmProgram(program, limit);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const double n = static_cast<double>(run.Instructions);
  std::printf("z80: zexdoc %s, %.0f instructions in %.2f s (processor time %.2f s)\n",
              run.Finished ? "to its end" : "cut short", n, wall, cpu);
  std::printf("z80: %.1f million instructions per second (%.1f by processor time)\n", n / wall / 1e6,
              n / cpu / 1e6);
  return 0;
}
