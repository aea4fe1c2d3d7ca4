#!/usr/bin/env bash
# Build the fuzz targets with clang and run one of them.
#   fuzz/run.sh <target> <seconds> [seed folder...]
# e.g. fuzz/run.sh fuzz_pt3 600 ../shared/testdata/modules/pt3
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target}; seconds=${2:?seconds}; shift 2
cmake -S . -B build-fuzz -DAYT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "$target"
corpus=fuzz/corpus-$target
mkdir -p "$corpus"
exec build-fuzz/bin/"$target" -artifact_prefix=fuzz/ -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$@"
