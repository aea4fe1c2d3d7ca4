#!/usr/bin/env bash
# chiprender's synthesis speed: seconds of audio per CPU second, from event to
# event (what chiprender runs) beside tick by tick (the reference) in the same
# run, with their ratio; one chip and two chips, at 48,000, 44,100, 22,050 and
# 8,000 Hz, in the optimised build in build-fast/. Each figure is the best of
# five runs; the two forms' bytes are compared. The one-chip song is a long
# test module (the demo tune when the test data is absent); the two-chip file
# is made from the two halves of a Turbosound song.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
data=${AYT_TESTDATA_DIR:-../shared/testdata}/modules/pt3
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j 4 --target bench_render >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

one=examples/demo.pt3
two=""
if [[ -d $data ]]; then
  one=$data/zxwanderer_zx-engine-xl_keyjee.pt3
  a=$data/deater_dos33fsprogs_dance_of_the_dead_Turbosound_module_1.pt3
  b=$data/deater_dos33fsprogs_dance_of_the_dead_Turbosound_module_2.pt3
  # Two PT3 images and the footer: ids, little-endian sizes, "02TS".
  le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }
  two=$work/two.pt3
  { cat "$a" "$b"; printf 'PT3!'; le16 "$(stat -c %s "$a")"; printf 'PT3!'; le16 "$(stat -c %s "$b")"; printf '02TS'; } >"$two"
fi

for rate in 48000 44100 22050 8000; do
  build-fast/bin/bench_render "$one" "$seconds" AY "$rate"
  if [[ -n $two ]]; then build-fast/bin/bench_render "$two" "$seconds" AY "$rate"; fi
done
