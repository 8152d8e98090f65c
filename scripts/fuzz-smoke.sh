#!/usr/bin/env bash
# A short run of every fuzz target on top of its seeds and kept inputs: a fixed number of runs
# with a fixed seed (about a minute in all), so that the test suite's run is repeatable.
set -euo pipefail
cd "$(dirname "$0")/.."
# Runs per target, chosen for roughly fifteen seconds each.
declare -A runs=([form]=100000 [picture]=40000 [play]=12000 [dispatch]=15000)
# Two faults of form files are known and not yet fixed: a number beyond the range of a double
# escapes loading as the JSON library's own error, and a Boolean holding a value other than -1
# or 0 does not survive a save and a load. Until they are fixed, this run does not stop at them
# (scripts/fuzz.sh and the replayed corpus still do).
export LARKSPUR_FUZZ_LENIENT=errors,resave
for target in form picture play dispatch; do
  bash scripts/fuzz.sh --runs "${runs[$target]}" "$target"
done
