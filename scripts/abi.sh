#!/usr/bin/env bash
# Compares the binary interface of the installed shared libraries with the baseline kept in abi/
# (one abidw file per library, named by its SONAME), counting only the types of the public
# headers. Added functions and variables are compatible and pass; any other change fails (a
# removed or changed function, a public class whose layout, size or virtual functions changed),
# since programs built against the baseline would break. The major version (the SONAME's number)
# may break the interface: a new major version starts from a new baseline.
#
#   scripts/abi.sh LIBDIR INCLUDEDIR          checks the libraries of LIBDIR against abi/
#   scripts/abi.sh --renew LIBDIR INCLUDEDIR  writes abi/ anew from them
#   scripts/abi.sh --renew                    builds and installs the shared libraries
#                                             (scripts/shared.sh's build), then renews abi/
#
# Renew the baseline when the major version goes up (CHANGELOG.md's note on versions), or while
# the major version's interface is still unreleased. The libraries must carry debug information
# (scripts/shared.sh builds them with it).
set -euo pipefail
cd "$(dirname "$0")/.."

renew=no
if [ "${1:-}" = "--renew" ]; then
  renew=yes
  shift
fi
if [ $# -eq 0 ] && [ "$renew" = yes ]; then
  # One command: the shared build of scripts/shared.sh, then the baseline from it.
  LARKSPUR_SKIP_ABI=1 bash scripts/shared.sh
  set -- "$PWD/build/shared-stage/lib" "$PWD/build/shared-stage/include"
fi
if [ $# -ne 2 ]; then
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
libdir=$1
includes=$2/larkspur

for tool in abidw abidiff; do
  if ! command -v "$tool" >/dev/null; then
    echo "abi: $tool is not installed (scripts/deps.sh installs abigail-tools)" >&2
    exit 1
  fi
done

major=$(sed -n 's/^project(Larkspur VERSION \([0-9]*\)\..*/\1/p' CMakeLists.txt)
libraries=("liblarkspur.so.$major")
[ -e "$libdir/liblarkspur_qt.so.$major" ] && libraries+=("liblarkspur_qt.so.$major")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p abi
failed=0
for library in "${libraries[@]}"; do
  lib="$libdir/$library"
  if [ ! -e "$lib" ]; then
    echo "abi: $lib is missing" >&2
    failed=1
    continue
  fi
  if ! readelf -S "$lib" | grep -q '\.debug_info'; then
    echo "abi: $lib carries no debug information, so its types cannot be compared" >&2
    failed=1
    continue
  fi
  # Only what the library exports, with the types of the public headers; no paths, lines or
  # build folders, so that a baseline written on one machine compares on another and moving a
  # declaration in its header changes nothing.
  abidw --headers-dir "$includes" --drop-private-types --exported-interfaces-only \
    --drop-undefined-syms --no-corpus-path --no-show-locs --no-comp-dir-path \
    --out-file "$work/$library.abi" "$lib"
  # Each translation unit is named by the path it was compiled from: keep it relative to the
  # tree, so that no baseline names the folder it was written in.
  sed -i "s|path='$PWD/|path='|" "$work/$library.abi"
  baseline=abi/$library.abi
  if [ "$renew" = yes ]; then
    cp "$work/$library.abi" "$baseline"
    echo "abi: wrote $baseline"
    continue
  fi
  if [ ! -e "$baseline" ]; then
    echo "abi: there is no baseline $baseline for major version $major: write it with" \
      "scripts/abi.sh --renew" >&2
    failed=1
    continue
  fi
  status=0
  abidiff --no-added-syms "$baseline" "$work/$library.abi" >"$work/$library.diff" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "abi: $library breaks the interface of its baseline $baseline:" >&2
    sed 's/^/  /' "$work/$library.diff" >&2
    echo "abi: a change that breaks the interface needs a new major version, and a new baseline" \
      "with it (scripts/abi.sh --renew)" >&2
    failed=1
    continue
  fi
  # Added functions are fine; say so, so that the baseline can take them in at the next renewal.
  added=$(abidiff "$baseline" "$work/$library.abi" 2>&1 | sed -n 's/^Functions changes summary: .* \([0-9]*\) Added.*/\1/p' || true)
  echo "abi: $library keeps the interface of $baseline${added:+ ($added functions added)}"
done
exit "$failed"
