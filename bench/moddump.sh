#!/usr/bin/env bash
# moddump over every test PT3 file, repeated; prints files per second.
#   bench/moddump.sh [rounds]   (default 20; builds build-fast/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
data=${AYT_TESTDATA_DIR:-../shared/testdata}/modules/pt3
files=("$data"/*)
if [[ ! -f ${files[0]} ]]; then
  echo "bench/moddump.sh needs the test PT3 files in $data (set AYT_TESTDATA_DIR to the test-data folder)" >&2
  exit 1
fi
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j 4 --target moddump >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$(date +%s.%N)
for ((r = 0; r < rounds; r++)); do
  for f in "${files[@]}"; do
    build-fast/bin/moddump "$f" "$out/dump" >/dev/null
  done
done
end=$(date +%s.%N)
n=$((rounds * ${#files[@]}))
awk -v n="$n" -v s="$start" -v e="$end" \
  'BEGIN { t = e - s; printf "moddump: %d files in %.2f s, %.1f files/s\n", n, t, n / t }'
