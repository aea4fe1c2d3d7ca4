#!/usr/bin/env bash
# Z80 speed: the zexdoc exerciser run to its end (about 5.8 billion
# instructions) in the optimised build in build-fast/; prints instructions
# per second. An optional argument cuts the run to about that many
# instructions.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j 4 --target bench_z80 >/dev/null
build-fast/bin/bench_z80 tests/z80player/thirdparty/zexdoc.com ${1:+"$1"}
