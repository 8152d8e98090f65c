#!/usr/bin/env bash
# Builds the core tests and the thread stress tests with clang under ThreadSanitizer and runs
# them. Only these: the library's own tables, pools and caches are what threads share, and the
# tests of the drawing platform, the control, the headless host and form files reach all of
# them. The Qt and browser hosts stay on their GUI thread and are left out, which keeps this step
# short. Any report fails the step; scripts/tsan.supp may silence system libraries only.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
suites=(threads platform blit text render layers host interact control formfile pictures)
CC=clang CXX=clang++ cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLARKSPUR_WERROR=ON -DLARKSPUR_TSAN=ON -DLARKSPUR_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target "${suites[@]/#/larkspur_tests_}"
labels=$(IFS='|'; echo "^(${suites[*]})\$")
# halt_on_error: the first race ends the test that found it, which then fails.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L "$labels"
