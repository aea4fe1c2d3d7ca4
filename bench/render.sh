#!/usr/bin/env bash
# chiprender speed: seconds of audio rendered per CPU second (user + system),
# one chip and two chips, at 48,000 Hz and 22,050 Hz, in the optimised build
# in build-fast/. Each figure is the best of five runs. The one-chip song is
# a long test module (the demo tune when the test data is absent); the
# two-chip file is made from the two halves of a Turbosound song.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
data=${AYT_TESTDATA_DIR:-../shared/testdata}/modules/pt3
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j 4 --target chiprender >/dev/null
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

TIMEFORMAT='%U %S'
measure() {  # module, chips, rate
  local best="" line cpu
  for _ in 1 2 3 4 5; do
    { time build-fast/bin/chiprender "$1" "$work/out.raw" "$seconds" AY "$3" 1 >"$work/line"; } 2>"$work/time"
    cpu=$(awk '{print $1 + $2}' "$work/time")
    if [[ -z $best ]] || awk -v a="$cpu" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$cpu; fi
  done
  line=$(cat "$work/line")
  local samples=${line#OK }
  samples=${samples%% *}
  awk -v s="$samples" -v r="$3" -v c="$best" -v n="$2" -v l="$line" \
    'BEGIN{printf "%d chip(s) at %6d Hz: %7.1f s of audio per CPU second (%.1f s of audio in %.3f s; %s)\n", n, r, (s / r) / c, s / r, c, l}'
}

for rate in 48000 22050; do
  measure "$one" 1 "$rate"
  [[ -n $two ]] && measure "$two" 2 "$rate"
done
