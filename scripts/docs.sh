#!/usr/bin/env bash
# Redraws the pictures the README shows (docs/): the gallery, the example forms, the property
# reference page and (after scripts/web.sh) the playground. Look at the pictures before committing them. Then builds the API reference
# into build/docs/api.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target larkspur_cli
larkspur=build/release/tools/larkspur
mkdir -p docs
"$larkspur" gallery -o docs/gallery.png
for form in dialog mac; do
  "$larkspur" render "examples/$form.json" -o "docs/$form.png" --scale 2
done
# The README names the state of each button under these two.
for form in toolbar toggles; do
  "$larkspur" render "examples/$form.json" -o "docs/$form.png" --scale 2 --annotate
done
"$larkspur" describe --html docs/reference.html
"$larkspur" play examples/fading.json examples/fading.play --gif docs/fading.gif >/dev/null
# A real window on a screen of twice the resolution, and the designer, where the build has the
# Qt host.
if "$larkspur" show --help >/dev/null 2>&1; then
  bash scripts/window_shot.sh "$larkspur" examples/dialog.json 192 docs/window-192.png
  bash scripts/designer-shot.sh
fi
# The playground in the browser, where the WebAssembly build is there (bash scripts/web.sh).
if [ -f build/web/playground.html ]; then
  node scripts/playground_shot.mjs docs/playground.png
fi
echo "Wrote the pictures in docs/"
bash scripts/apidocs.sh
