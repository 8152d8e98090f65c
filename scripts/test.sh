#!/usr/bin/env bash
# Builds and runs every test: once in an optimised build with warnings as errors, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, once with clang, and the core tests with the
# thread stress tests under ThreadSanitizer; then the examples against the installed package,
# the shared libraries' checks, the API reference, the fuzz targets' short runs and the
# WebAssembly build. JOBS sets the number of build jobs (default: the processor count).
#
# Each step prints one line with its time (and a test step its summary); its whole output goes to
# a log of its own under build/logs. A failing step prints the output of its failing tests (or the
# end of its log), says where the log is, and ends the run.
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-$(nproc)}
source scripts/steps.sh

step "install missing packages" bash scripts/deps.sh

step "release: configure" cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DLARKSPUR_WERROR=ON
step "release: build" cmake --build build/release -j "$JOBS"
step "release: tests" ctest --test-dir build/release --output-on-failure -j "$JOBS"

# The embedding example, built as a separate project against the installed package.
step "install into build/stage" bash -c 'rm -rf build/stage && cmake --install build/release --prefix "$PWD/build/stage"'
step "embedding example" bash scripts/embed.sh build/stage build/embed
step "shared libraries" bash scripts/shared.sh
step "API reference" bash scripts/apidocs.sh
# The Qt example, against the same installed package (CMake and pkg-config).
step "Qt example" bash scripts/qt_example.sh "$PWD/build/stage"

step "sanitize: configure" cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DLARKSPUR_WERROR=ON \
  -DLARKSPUR_SANITIZE=ON -DLARKSPUR_BUILD_BENCH=OFF
step "sanitize: build" cmake --build build/sanitize -j "$JOBS"
step "sanitize: tests" env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  ctest --test-dir build/sanitize --output-on-failure -j "$JOBS"

step "clang: build and tests" bash scripts/clang.sh
step "thread sanitizer: core tests" bash scripts/tsan.sh
step "fuzz targets, short runs" bash scripts/fuzz-smoke.sh
# The WebAssembly build, and its test that it draws what the native build draws.
step "web: build and tests" bash scripts/web.sh

finish
