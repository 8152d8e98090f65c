#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. Runs unattended (as root, or
# through sudo when that is available without a password). `deps.sh web` installs those of the
# WebAssembly build (scripts/web.sh) instead; the native build needs none of them.
set -euo pipefail

web_packages=(
  # The compiler, and the Node.js its tools and our web tests run on.
  emscripten nodejs
  # apt-get source unpacks the platform's libraries with dpkg-source.
  dpkg-dev
  # The browser the web tests drive.
  chromium
)

packages=(
  build-essential cmake pkg-config
  libfreetype-dev libfontconfig-dev libpng-dev libstb-dev libgif-dev libjpeg62-turbo-dev
  nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation fontconfig
  libx11-dev doxygen
  # The real-window tests: an X server of their own, real input, screenshots, and the cursor read
  # back (XFixes).
  xvfb xdotool imagemagick libxfixes-dev
  # The Qt host (hosts/qt), its tests and `larkspur show`; its Qt Designer plugin, QUiLoader and
  # QFormBuilder (the Designer module needs Qt's OpenGL modules), and Qt Designer itself for the
  # test that runs it.
  qt6-base-dev qt6-tools-dev libqt6opengl6-dev designer-qt6
  # The clang build and the fuzz targets (libFuzzer and the sanitizers' runtimes).
  clang libclang-rt-14-dev
  # The shared libraries' binary interface against its baseline (scripts/abi.sh).
  abigail-tools
  # The peer repaints the benchmarks are compared with (a hand-written Cairo button).
  libcairo2-dev
)

case "${1:-}" in
  "") ;;
  web) packages=("${web_packages[@]}") ;;
  *) echo "usage: deps.sh [web]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
  else
    echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq </dev/null
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
