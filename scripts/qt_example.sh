#!/usr/bin/env bash
# Builds examples/qt against an installed Larkspur (with CMake, then with pkg-config) and runs
# each build offscreen with a quit timer; the main-window example (a .ui through AUTOUIC) is
# built with CMake. Usage: scripts/qt_example.sh STAGE_PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."
stage=$1
jobs=${JOBS:-$(nproc)}
if [ ! -f "$stage/include/larkspur/qt/form_widget.h" ] || ! find "$stage" -name larkspur-qt.pc | grep -q .; then
  echo "qt_example: the installed package at $stage has no Qt host" >&2
  exit 1
fi
rm -rf build/qt-example
cmake -S examples/qt -B build/qt-example -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$stage" >/dev/null
cmake --build build/qt-example -j "$jobs"
QT_QPA_PLATFORM=offscreen build/qt-example/qt-dialog examples/dialog.json --quit-after 200
# The window of a form, a .ui toolbar (uic) and a toggle: the toggle turns on before it closes.
out=$(QT_QPA_PLATFORM=offscreen build/qt-example/qt-window examples/dialog.json --quit-after 400)
if ! grep -qx "Bold is on" <<<"$out"; then
  echo "qt_example: qt-window's toggle never said it was on; it printed: $out" >&2
  exit 1
fi

pc_dir=$(dirname "$(find "$stage" -name larkspur-qt.pc | head -n1)")
# shellcheck disable=SC2046
c++ -std=c++20 -O1 examples/qt/main.cpp -o build/qt-example/qt-dialog-pkgconfig \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs larkspur-qt)
QT_QPA_PLATFORM=offscreen build/qt-example/qt-dialog-pkgconfig examples/dialog.json --quit-after 200
