#!/usr/bin/env bash
# Player speed: a 64-pattern module played for 45,000 frames, repeated;
# prints frames per second (optimised build in build-fast/).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j 4 --target bench_player >/dev/null
build-fast/bin/bench_player "${1:-200}"
