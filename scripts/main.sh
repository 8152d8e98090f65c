#!/usr/bin/env bash
# Builds the library and the larkspur program, then draws the gallery of every style and state
# into gallery.png (extra arguments go to `larkspur gallery`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "${JOBS:-$(nproc)}" --target larkspur_cli
build/release/tools/larkspur gallery -o gallery.png "$@"
echo "Wrote gallery.png"
