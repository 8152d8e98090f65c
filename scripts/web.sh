#!/usr/bin/env bash
# Builds the WebAssembly build into build/web/ and tests it: the platform's C libraries from
# Debian's source packages (scripts/web-deps.sh, cached in build/web/deps), the libraries, the
# larkspur program and the browser host compiled with emscripten (build/web/cmake, warnings as
# errors), the page files beside them (build/web: larkspur.mjs, the playground, the fonts and
# the example forms), and the tests of tests/web: under Node.js, that the program draws there
# what the native program draws; in headless Chromium, that the browser host draws, raises
# events and tells assistive technology what the headless host does, and that the playground
# and the example page work; and that larkspur.d.ts type-checks. JOBS sets the number of build
# jobs (default: the processor count).
#
# To open the playground afterwards:  python3 -m http.server -d build/web 8000
# and go to http://localhost:8000/playground.html (a module script and WebAssembly do not load
# from a file: page).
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
cmake --build build/release -j "$JOBS" --target larkspur_cli larkspur_web_fixtures

prefix=$(bash scripts/web-deps.sh)
emcmake cmake -S . -B build/web/cmake -DCMAKE_BUILD_TYPE=Release -DLARKSPUR_WERROR=ON \
  -DLARKSPUR_WEB_DEPS="$prefix" "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" \
  -DLARKSPUR_WEB_SITE="$PWD/build/web" >/dev/null 2>&1
cmake --build build/web/cmake -j "$JOBS"

size() {  # raw and gzip -9 bytes of the files given
  local raw=0 packed=0 f
  for f in "$@"; do
    raw=$((raw + $(stat -c %s "$f")))
    packed=$((packed + $(gzip -9c "$f" | wc -c)))
  done
  echo "$raw bytes, $packed gzipped"
}
echo "the larkspur program (Node.js): $(size build/web/cmake/node/larkspur.wasm build/web/cmake/node/larkspur.cjs)"
echo "the browser host (larkspur-core.wasm, larkspur-core.mjs, larkspur.mjs): $(size build/web/larkspur-core.wasm \
  build/web/larkspur-core.mjs build/web/larkspur.mjs)"
echo "fonts: $(size build/web/fonts/*.ttf)"

tsc --noEmit --strict --target es2022 --module es2022 --moduleResolution node --lib es2022,dom \
  tests/web/types/usage.ts

build/release/tests/larkspur_web_fixtures > build/web/cmake/fixtures.json
LARKSPUR_WEB_BUILD=build/web/cmake LARKSPUR_WEB_SITE=build/web LARKSPUR_NATIVE=build/release/tools/larkspur \
  LARKSPUR_WEB_FIXTURES=build/web/cmake/fixtures.json \
  "${node[@]}" --test tests/web/render.test.mjs tests/web/chromium.test.mjs tests/web/pixels.test.mjs \
  tests/web/events.test.mjs tests/web/accessibility.test.mjs tests/web/host.test.mjs tests/web/playground.test.mjs
