#!/usr/bin/env bash
# Runs one fuzz target: `scripts/fuzz.sh TARGET [SECONDS]` (default 600 seconds), or a fixed
# number of runs with `scripts/fuzz.sh --runs N TARGET`. TARGET is form, picture, play or
# dispatch. The targets are built with clang under libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz. New inputs go to build/fuzz-corpus/TARGET; an input
# that crashes or breaks a rule is written to build/fuzz-artifacts/TARGET/ — keep it under
# tests/corpus/TARGET/ so that the test suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=""
if [[ "${1:-}" == "--runs" ]]; then
  runs=$2
  shift 2
fi
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS] | scripts/fuzz.sh --runs N TARGET}
seconds=${2:-600}
case "$target" in
  form | picture | play | dispatch) ;;
  *) echo "fuzz.sh: unknown target \"$target\" (form, picture, play or dispatch)" >&2; exit 2 ;;
esac

jobs=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Release -DLARKSPUR_WERROR=ON \
  -DLARKSPUR_FUZZ=ON -DLARKSPUR_BUILD_TESTS=OFF -DLARKSPUR_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target "larkspur_fuzz_$target"

corpus=build/fuzz-corpus/$target
artifacts=build/fuzz-artifacts/$target
mkdir -p "$corpus" "$artifacts" "tests/corpus/$target"
if [[ -n "$runs" ]]; then
  limit=(-runs="$runs" -seed=1)
else
  limit=(-max_total_time="$seconds")
fi
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# -timeout: one input may take seconds under the sanitizers, but not more.
"build/fuzz/fuzz/larkspur_fuzz_$target" "${limit[@]}" -timeout=20 -rss_limit_mb=2048 \
  -max_len=16384 -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$corpus" "fuzz/corpus/$target" "tests/corpus/$target"
