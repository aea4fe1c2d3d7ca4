#!/usr/bin/env bash
# Speed of chipvoice at 48,000 Hz: seconds of audio rendered per CPU second,
# in ".ay" mode (Z80 music code from the shared test data) and in
# register-frame mode (a register-frame file of changing tones).
#   bench/chipvoice.sh [frames]   (default 15000 frames = 300 s of audio)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-15000}
testdata=${AYT_TESTDATA_DIR:-../shared/testdata}
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j4 --target chipvoice >/dev/null
bin=build-fast/bin/chipvoice
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A register-frame file: tone, noise and envelope values that change every
# frame, the envelope shape rewritten every 16 frames.
python3 - "$work/bench.regs" "$frames" <<'PY'
import sys
out, n = sys.argv[1], int(sys.argv[2])
rec = bytearray()
for f in range(n):
    a, b, c = 100 + f % 300, 200 + (3 * f) % 500, 50 + (7 * f) % 900
    rec += bytes([a & 255, a >> 8, b & 255, b >> 8, c & 255, c >> 8,
                  f % 32, 0x30, 15, 12, 16, (f * 5) & 255, 0,
                  10 if f % 16 == 0 else 255])
open(out, "wb").write(rec)
PY

cpu_seconds() {  # runs the command, prints user + system CPU seconds
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null; } 2>&1 )
  awk '{ printf "%.3f", $1 + $2 }' <<<"$t"
}
report() {  # label, cpu seconds, output file
  local seconds
  seconds=$(awk -v b="$(stat -c %s "$3")" 'BEGIN { printf "%.1f", b / 4 / 48000 }')
  awk -v l="$1" -v c="$2" -v s="$seconds" \
    'BEGIN { printf "%-34s %7.1f s audio in %6.3f CPU s: %7.1f s audio per CPU s\n", l, s, c, s / c }'
}

song=$testdata/ay/pinebit_zxmusicfm_matty-batman-cathedral.ay
t=$(cpu_seconds "$bin" ay AY 48000 "$song" 0 "$frames" "$work/ay.raw")
report ".ay mode (AY, 48000 Hz)" "$t" "$work/ay.raw"
t=$(cpu_seconds "$bin" frames AY 48000 1773400 "$work/frames.raw" "$work/bench.regs")
report "frame mode (AY, 48000 Hz)" "$t" "$work/frames.raw"
t=$(cpu_seconds "$bin" frames AY 48000 1773400 "$work/frames2.raw" "$work/bench.regs" "$work/bench.regs")
report "frame mode, two chips (48000 Hz)" "$t" "$work/frames2.raw"
