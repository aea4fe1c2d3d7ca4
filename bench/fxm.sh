#!/usr/bin/env bash
# FXM reader: milliseconds per load of an 800-byte song whose loop search
# runs the whole trace, beside a song of the same size whose loop is found
# (optimised build in build-fast/).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j 4 --target bench_fxm >/dev/null
build-fast/bin/bench_fxm "${1:-20}"
