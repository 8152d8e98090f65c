#!/usr/bin/env bash
# Builds the shared library, installs it, and checks what it offers: a SONAME with the major
# version, only the public API exported (nothing of the drawing platform's
# internals, the repaint code, FreeType, libpng or the JSON library), and the embedding example
# built and run against them. JOBS sets the number of build jobs (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=build/shared
stage=$PWD/build/shared-stage

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLARKSPUR_WERROR=ON -DLARKSPUR_SHARED=ON \
  -DLARKSPUR_BUILD_TESTS=OFF -DLARKSPUR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null

major=$(sed -n 's/^project(Larkspur VERSION \([0-9]*\)\..*/\1/p' CMakeLists.txt)
libdir=$(dirname "$(find "$stage" -name liblarkspur.so | head -n1)")
failed=0
# The headless host and form files live in the control's library when it is shared (they share the
# drawing platform's object tables with it), so there is one library to check.
for name in larkspur; do
  lib="$libdir/lib$name.so.$major"
  if [ ! -e "$lib" ]; then
    echo "shared: $lib was not installed" >&2
    failed=1
    continue
  fi
  soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  if [ "$soname" != "lib$name.so.$major" ]; then
    echo "shared: lib$name has SONAME '$soname', not lib$name.so.$major" >&2
    failed=1
  fi
  # Exported: our public namespaces (member templates demangle with their return type first),
  # and the weak copies of standard-library templates and their type records that every C++
  # shared library carries (V, W, u).
  unexpected=$(nm -D --defined-only -C "$lib" | awk '{ kind = $2; $1 = ""; $2 = ""; sub(/^  /, ""); print kind "\t" $0 }' |
    grep -Ev $'^[TDBRVWu]\t((typeinfo (name )?|vtable |VTT |guard variable )for |void )?larkspur::' |
    grep -Ev $'^[VWu]\t((typeinfo (name )?|vtable |VTT |guard variable )for )?(std|__gnu_cxx)::' || true)
  internal=$(nm -D --defined-only -C "$lib" |
    grep -E 'larkspur::(platform|render|interact|detail)::|::detail::|\(anonymous namespace\)|nlohmann' || true)
  if [ -n "$unexpected$internal" ]; then
    echo "shared: lib$name exports more than the public API:" >&2
    printf '%s\n%s\n' "$unexpected" "$internal" | sed '/^$/d' | head -n 40 >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ]

bash scripts/embed.sh "$stage" build/shared-embed
# The example really runs on the shared library, not a static copy.
if ! readelf -d build/shared-embed/embed | grep -q "liblarkspur.so.$major"; then
  echo "shared: the embedding example does not load liblarkspur.so.$major" >&2
  exit 1
fi
echo "shared: liblarkspur.so.$major exports only the public API"
