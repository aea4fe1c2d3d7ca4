#!/usr/bin/env bash
# transposecheck speed: 10,000 test lines (table, delta, shapes and notes
# varied), timed in the optimised build in build-fast/; prints the time.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-10000}
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j 4 --target transposecheck >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shapes=(0 8 10 12 14 15 1 9)
for ((i = 0; i < lines; i++)); do
  echo "$((i % 4)) $((i % 25 - 12)) $((i % 300)) ${shapes[i % 8]} ${shapes[(i / 8) % 8]} ${shapes[(i / 64) % 8]} $((i % 98 - 2)) $((i * 7 % 96)) $((i * 13 % 97 - 1)) $((i % 2)) $((i % 8))"
done >"$work/in.txt"
start=$(date +%s%N)
build-fast/bin/transposecheck "$work/in.txt" "$work/out.txt"
end=$(date +%s%N)
us=$(((end - start) / 1000))
printf 'transposecheck: %d test lines in %d.%06d s (%d output lines)\n' \
  "$lines" $((us / 1000000)) $((us % 1000000)) "$(wc -l <"$work/out.txt")"
