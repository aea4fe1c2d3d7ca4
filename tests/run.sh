#!/usr/bin/env bash
# The whole test suite: the sanitizer configuration (unit tests), then an
# optimised configuration for the slow exercisers (label "slow").
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAYT_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test -j "$jobs" --output-on-failure -LE slow
cmake -S . -B build-fast -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fast -j "$jobs" --target slow_tests
if ctest --test-dir build-fast -N -L slow | grep -q 'Total Tests: [1-9]'; then
  ctest --test-dir build-fast -j "$jobs" --output-on-failure -L slow
fi
