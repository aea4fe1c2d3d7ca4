#!/usr/bin/env bash
# chipvoice's synthesis speed: seconds of audio per CPU second, from event to
# event (what chipvoice runs) beside tick by tick (the reference) in the same
# run, with their ratio, in ".ay" mode (Z80 music code from the shared test
# data; the Z80's own time counts in both) and in register-frame mode (a
# register-frame file of changing tones, one chip and two), in the optimised
# build in build-fast/. Each figure is the best of five runs; the two forms'
# bytes are compared.
#   bench/chipvoice.sh [frames]   (default 6000 frames = 120 s of audio)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-6000}
testdata=${AYT_TESTDATA_DIR:-../shared/testdata}
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j4 --target bench_chipvoice >/dev/null
bin=build-fast/bin/bench_chipvoice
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

song=$testdata/ay/pinebit_zxmusicfm_matty-batman-cathedral.ay
for rate in 48000 44100 22050 8000; do
  [[ -f $song ]] && "$bin" ay "$song" 0 "$frames" AY "$rate"
  "$bin" frames AY "$rate" "$work/bench.regs"
  "$bin" frames AY "$rate" "$work/bench.regs" "$work/bench.regs"
done
