#!/usr/bin/env bash
# Builds the shared libraries, installs them, and checks what they offer: a SONAME with the major
# version, only the public API exported (nothing of the drawing platform's
# internals, the repaint code, FreeType, libpng or the JSON library), everything the Qt host's
# library needs from the core one exported by it, a binary interface that keeps the baseline of
# abi/ (scripts/abi.sh; LARKSPUR_SKIP_ABI=1 leaves that out), and the embedding example (and the
# Qt example, when Qt was found) built and run against them. JOBS sets the number of build jobs
# (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=build/shared
stage=$PWD/build/shared-stage

# Debug information lets the interface check see the public types, not only the symbols.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -g" \
  -DLARKSPUR_WERROR=ON -DLARKSPUR_SHARED=ON -DLARKSPUR_BUILD_TESTS=OFF -DLARKSPUR_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null

major=$(sed -n 's/^project(Larkspur VERSION \([0-9]*\)\..*/\1/p' CMakeLists.txt)
libdir=$(dirname "$(find "$stage" -name liblarkspur.so | head -n1)")
failed=0
# The headless host and form files live in the control's library when it is shared (they share the
# drawing platform's object tables with it); the Qt host has a library of its own.
names=(larkspur)
[ -e "$libdir/liblarkspur_qt.so.$major" ] && names+=(larkspur_qt)
core_exports=$(nm -D --defined-only "$libdir/liblarkspur.so.$major" | awk '{ print $3 }' | sort -u)
for name in "${names[@]}"; do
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
  # Exported: names of ours (with their thunks and type records), the weak copies of
  # standard-library templates and their type records that every C++ shared library carries
  # (V, W, u), and the linker's own markers.
  unexpected=$(nm -D --defined-only -C "$lib" | awk '{ kind = $2; $1 = ""; $2 = ""; sub(/^  /, ""); print kind "\t" $0 }' |
    grep -v 'larkspur::' |
    grep -Ev $'^[VWu]\t((typeinfo (name )?|vtable |VTT |guard variable )for )?(std|__gnu_cxx)::' |
    grep -Ev $'^[BD]\t(__bss_start|_edata|_end)$' || true)
  # Below larkspur::, only the public headers' namespaces; nothing anonymous or of a detail.
  internal=$(nm -D --defined-only -C "$lib" | grep -oE 'larkspur::[a-z_]+::' | sort -u |
    grep -vxE 'larkspur::(gdi|dispatch|typelib|resources|headless|formfile|qt)::' || true)
  internal+=$(nm -D --defined-only -C "$lib" |
    grep -E '::detail::|\(anonymous namespace\)|nlohmann|Button::Record' || true)
  if [ -n "$unexpected$internal" ]; then
    echo "shared: lib$name exports more than the public API:" >&2
    printf '%s\n%s\n' "$unexpected" "$internal" | sed '/^$/d' | head -n 40 >&2
    failed=1
  fi
  if [ "$name" != larkspur ]; then
    # What it takes from the core library must be part of the core library's public API.
    missing=$(nm -D --undefined-only "$lib" | awk '{ print $2 }' | grep '^_ZN8larkspur' | sort -u |
      comm -23 - <(printf '%s\n' "$core_exports") | c++filt || true)
    if [ -n "$missing" ]; then
      echo "shared: lib$name needs symbols liblarkspur does not export:" >&2
      printf '%s\n' "$missing" | head -n 40 >&2
      failed=1
    fi
  fi
done
[ "$failed" -eq 0 ]

if [ "${LARKSPUR_SKIP_ABI:-0}" != 1 ]; then
  bash scripts/abi.sh "$libdir" "$stage/include"
fi

bash scripts/embed.sh "$stage" build/shared-embed
# The example really runs on the shared library, not a static copy.
if ! readelf -d build/shared-embed/embed | grep -q "liblarkspur.so.$major"; then
  echo "shared: the embedding example does not load liblarkspur.so.$major" >&2
  exit 1
fi
if [ -e "$libdir/liblarkspur_qt.so.$major" ]; then
  LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" bash scripts/qt_example.sh "$stage"
fi
# The installed Qt Designer plugin, when Qt's Designer module was found, loads the installed
# Qt library wherever the prefix is.
plugin="$libdir/qt6/plugins/designer/liblarkspur_designer.so"
if [ -e "$plugin" ]; then
  if ! ldd "$plugin" | grep -q "liblarkspur_qt.so.$major => $libdir/"; then
    echo "shared: the Designer plugin does not find the installed liblarkspur_qt.so.$major:" >&2
    ldd "$plugin" | grep larkspur >&2
    exit 1
  fi
fi

# A plugin of a plugin-loading program, on the shared library: unloading the plugin unloads the
# library too (no symbol of it is marked unique, which would keep it loaded for good).
unload=build/shared-unload
rm -rf "$unload" && mkdir -p "$unload"
pc_dir=$(dirname "$(find "$stage" -name larkspur.pc | head -n1)")
# shellcheck disable=SC2046
c++ -std=c++20 -O1 -shared -fPIC -fvisibility=hidden tests/unload/plugin/render_plugin.cpp \
  -o "$unload/plugin.so" -Wl,-rpath,"$libdir" $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs larkspur)
c++ -std=c++20 -O1 -I. tests/unload/unload_test.cpp -o "$unload/unload_test" \
  -DLARKSPUR_UNLOAD_PLUGIN='""' -DLARKSPUR_SOURCE_DIR="\"$PWD\"" -lgtest -lgtest_main -pthread -ldl
LARKSPUR_UNLOAD_PLUGIN="$PWD/$unload/plugin.so" LARKSPUR_UNLOAD_LIBRARY="liblarkspur.so.$major" \
  "$unload/unload_test"
echo "shared: $(printf "lib%s.so.$major " "${names[@]}")export only the public API"
