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
rm -rf build/stage build/embed
cmake --install build/release --prefix "$PWD/build/stage" >/dev/null
cmake -S examples/embed -B build/embed -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$PWD/build/stage" >/dev/null
cmake --build build/embed -j "$jobs"
build/embed/embed build/embed/embed.png
# ...and once more through pkg-config.
pc_dir=$(dirname "$(find build/stage -name larkspur.pc | head -n1)")
# shellcheck disable=SC2046
c++ -std=c++20 -O1 examples/embed/main.cpp -o build/embed/embed-pkgconfig \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs larkspur)
build/embed/embed-pkgconfig build/embed/embed-pkgconfig.png

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DLARKSPUR_WERROR=ON -DLARKSPUR_SANITIZE=ON \
  -DLARKSPUR_BUILD_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

bash scripts/clang.sh
bash scripts/fuzz-smoke.sh
