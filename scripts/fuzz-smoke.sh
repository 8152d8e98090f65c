#!/usr/bin/env bash
# A short run of every fuzz target on top of its seeds and kept inputs: a fixed number of runs
# with a fixed seed (about a minute in all), so that the test suite's run is repeatable.
set -euo pipefail
cd "$(dirname "$0")/.."
# Runs per target, chosen for roughly fifteen seconds each.
declare -A runs=([form]=100000 [picture]=40000 [play]=12000 [dispatch]=15000)
for target in form picture play dispatch; do
  bash scripts/fuzz.sh --runs "${runs[$target]}" "$target"
  echo "fuzz target $target: ${runs[$target]} runs, nothing found"
done
