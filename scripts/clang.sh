#!/usr/bin/env bash
# Builds the libraries, the program, the tests and the benchmarks with clang (optimised, warnings
# as errors) and runs the tests, so that the project stays portable between the two compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build/clang -DCMAKE_BUILD_TYPE=Release -DLARKSPUR_WERROR=ON \
  -DLARKSPUR_BUILD_BENCH=ON >/dev/null
cmake --build build/clang -j "$jobs"
ctest --test-dir build/clang --output-on-failure -j "$jobs"
