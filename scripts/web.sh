#!/usr/bin/env bash
# Builds the WebAssembly build into build/web/ and tests it under Node.js: the platform's C
# libraries from Debian's source packages (scripts/web-deps.sh, cached in build/web/deps), the
# libraries and the larkspur program compiled with emscripten (build/web/cmake, warnings as
# errors), and the tests of tests/web: that the program draws there what the native program
# draws, and that the DevTools client the browser tests use drives headless Chromium. JOBS sets
# the number of build jobs (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-$(nproc)}
# Debian's emscripten runs its JavaScript optimiser on the system's Node.js, which finds the
# optimiser's parser (acorn) only there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Node.js 20 has fetch, which the runtime would try on the .wasm file's path before reading it.
node=(node --no-experimental-fetch)

bash scripts/deps.sh      # the native program draws the reference pictures; its fonts are bundled
bash scripts/deps.sh web

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DLARKSPUR_WERROR=ON >/dev/null
cmake --build build/release -j "$JOBS" --target larkspur_cli

prefix=$(bash scripts/web-deps.sh)
emcmake cmake -S . -B build/web/cmake -DCMAKE_BUILD_TYPE=Release -DLARKSPUR_WERROR=ON \
  -DLARKSPUR_WEB_DEPS="$prefix" "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" \
  >/dev/null 2>&1
cmake --build build/web/cmake -j "$JOBS"

size() {  # raw and gzip -9 bytes of the files given
  local raw=0 packed=0 f
  for f in "$@"; do
    raw=$((raw + $(stat -c %s "$f")))
    packed=$((packed + $(gzip -9c "$f" | wc -c)))
  done
  echo "$raw bytes, $packed gzipped"
}
echo "larkspur.wasm: $(size build/web/cmake/node/larkspur.wasm)"
echo "larkspur.cjs: $(size build/web/cmake/node/larkspur.cjs)"
echo "fonts: $(size build/web/cmake/fonts/*.ttf)"

LARKSPUR_WEB_BUILD=build/web/cmake LARKSPUR_NATIVE=build/release/tools/larkspur \
  "${node[@]}" --test tests/web/render.test.mjs tests/web/chromium.test.mjs
