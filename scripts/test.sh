#!/usr/bin/env bash
# Builds and runs every test: once in an optimised build with warnings as errors, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. JOBS sets the number of build jobs (default: the
# processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${JOBS:-$(nproc)}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DLARKSPUR_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# The embedding example, built as a separate project against the installed package.
rm -rf build/stage
cmake --install build/release --prefix "$PWD/build/stage" >/dev/null
bash scripts/embed.sh build/stage build/embed
bash scripts/shared.sh
bash scripts/apidocs.sh
# The Qt example, against the same installed package (CMake and pkg-config).
bash scripts/qt_example.sh "$PWD/build/stage"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DLARKSPUR_WERROR=ON -DLARKSPUR_SANITIZE=ON \
  -DLARKSPUR_BUILD_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

bash scripts/clang.sh
bash scripts/fuzz-smoke.sh
# The WebAssembly build, and its test that it draws what the native build draws.
bash scripts/web.sh
