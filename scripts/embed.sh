#!/usr/bin/env bash
# Builds the embedding example as a user's own program against an installed Larkspur, through its
# CMake package and through pkg-config, and runs both builds. The example is compiled with the
# warnings users turn on and with X11's header included first, so our headers must stay quiet and
# clear of its macros.
#   scripts/embed.sh PREFIX BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath "$1")
out=$2
jobs=${JOBS:-$(nproc)}
flags="-Wall -Wextra -Wshadow -Wconversion -Werror -include X11/Xlib.h"

rm -rf "$out"
# The flags go to the Release configuration only: CMake's own compiler checks must not see them.
cmake -S examples/embed -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG $flags" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$out" -j "$jobs"
# A shared install is found at run time without being installed system-wide.
export LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# The package's include folder is a system folder for its users.
if ! grep -q -- "-isystem $prefix/include" "$out/compile_commands.json"; then
  echo "embed: the CMake package does not give its include folder as a system folder" >&2
  exit 1
fi
"$out/embed" "$out/embed.png"

pc_dir=$(dirname "$(find "$prefix" -name larkspur.pc | head -n1)")
cflags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags larkspur)
libs=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --libs larkspur)
case " $cflags " in
  *" -std="*)
    echo "embed: pkg-config's Cflags choose a language standard: $cflags" >&2
    exit 1
    ;;
esac
# shellcheck disable=SC2086
c++ -std=c++20 -O1 $flags examples/embed/main.cpp -o "$out/embed-pkgconfig" $cflags $libs
"$out/embed-pkgconfig" "$out/embed-pkgconfig.png"
