#!/usr/bin/env bash
# The whole test suite: the sanitizer configuration (unit tests), then an
# optimised configuration for the slow exercisers (label "slow"). Both build
# with warnings as errors.
# Tests whose third-party test data is absent are skipped and listed with the
# path they looked for; with AYT_NO_SKIPS=1 (as CI runs it) a skip fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# ctest in one build folder, then the skipped tests with their reasons.
run_ctest() {
  local dir=$1
  shift
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@" | tee "$dir/ctest.out"
  local skipped
  skipped=$(grep -c '(Skipped)$' "$dir/ctest.out" || true)
  [ "$skipped" -gt 0 ] || return 0
  echo "Skipped tests and why:"
  # Each test's section of the log opens with "N/M Test: <ctest's name>"
  # (a parameterised test's value where gtest prints its index).
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
       /: Skipped$/ { getline; print "  " name ": " $0 }' \
    "$dir/Testing/Temporary/LastTest.log" | sort
  if [ "${AYT_NO_SKIPS:-0}" = 1 ]; then
    echo "error: $skipped test(s) skipped, but every test must run here" >&2
    return 1
  fi
}

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Sanitize -DAYT_SANITIZE=ON -DAYT_WERROR=ON >/dev/null
cmake --build build-test -j "$jobs"
run_ctest build-test -LE slow
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release -DAYT_WERROR=ON >/dev/null
cmake --build build-fast -j "$jobs" --target slow_tests
if ctest --test-dir build-fast -N -L slow | grep -q 'Total Tests: [1-9]'; then
  run_ctest build-fast -L slow
fi
