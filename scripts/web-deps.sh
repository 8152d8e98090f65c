#!/usr/bin/env bash
# Builds the C libraries of the drawing platform (FreeType, zlib, libpng, libjpeg-turbo, giflib)
# for WebAssembly from Debian's source packages and prints the prefix they are installed in.
#
# The sources are the versions the native libraries on this machine were built from (or, where the
# archive has moved on, the newest revision of the same upstream version), so the two builds draw
# the same pixels. They are fetched with apt-get through a source list of our own under
# build/web/apt, made from the system's own package sources (the deb lines as deb-src); the system's
# apt configuration is left as it is. apt checks every downloaded file against the signed Release
# files of the archive, with the keyrings the system's sources name.
#
# The result is cached in build/web/deps/<key>, the key made from the source versions, the
# compiler's version and this script, so a second build neither downloads nor compiles anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$root/build/web
jobs=${JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emscripten's JavaScript optimiser needs acorn

# Source package, and the binary package whose installed version says which source to build.
sources=(freetype:libfreetype6 zlib:zlib1g libpng1.6:libpng16-16 libjpeg-turbo:libjpeg62-turbo
         giflib:libgif7)

apt_dir=$web/apt
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  # apt's defaults, spelt out: nothing unsigned is used.
  -o Acquire::AllowInsecureRepositories=false -o Acquire::AllowDowngradeToInsecureRepositories=false
  -o APT::Get::AllowUnauthenticated=false
)

# The system's deb sources as deb-src sources, everything else as it is (signed-by among it): the
# one-line entries of sources.list and *.list into our sources.list, the deb822 stanzas of
# *.sources, Types changed, into our sources.list.d. A source the system trusts without a
# signature is left out: what is built here is checked against the archive's signature or not
# fetched at all.
unchecked='(trusted|allow-insecure|allow-weak|allow-downgrade-to-insecure)'
write_source_lists() {
  local list=$1 parts=$2 f
  : >"$list"
  rm -f "$parts"/*.sources
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "$f" |
      grep -viE "\[[^]]*$unchecked=yes" >>"$list" || true
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # One stanza a paragraph; continuation lines (an inline key, say) stay with their field.
    awk -v unchecked="^$unchecked:\$" '
      function flush() {
        if (keep && !insecure) printf "%s\n", stanza
        stanza = ""; keep = 0; insecure = 0
      }
      /^#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      tolower($1) == "types:" {
        for (i = 2; i <= NF; i++) if ($i == "deb") keep = 1
        stanza = stanza "Types: deb-src\n"
        next
      }
      tolower($1) ~ unchecked && tolower($2) == "yes" { insecure = 1 }
      { stanza = stanza $0 "\n" }
      END { flush() }
    ' "$f" >"$parts/$(basename "$f")"
  done
  if ! [ -s "$list" ] && ! grep -qs . "$parts"/*.sources; then
    echo "web-deps: no deb sources found in the system's apt configuration" >&2
    exit 1
  fi
}

update_lists() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  write_source_lists "$apt_dir/sources.list" "$apt_dir/sources.list.d"
  # apt downloads as the unprivileged _apt user when it runs as root; let that user write here.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chown _apt "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  fi
  echo "web-deps: updating the source lists" >&2
  apt-get "${apt_opts[@]}" -qq update </dev/null >&2
  if ! compgen -G "$apt_dir/lists/*InRelease" >/dev/null &&
     ! compgen -G "$apt_dir/lists/*Release.gpg" >/dev/null; then
    echo "web-deps: no signed Release file was fetched; refusing to use the source lists" >&2
    exit 1
  fi
}

# The installed version when the archive still has it; else the newest revision of the same
# upstream version (a later security fix of the same release), which draws the same.
available_version() {
  local src=$1 wanted=$2 upstream listed
  listed=$(apt-cache "${apt_opts[@]}" showsrc --only-source "$src" 2>/dev/null |
           sed -n 's/^Version: //p' | sort -u)
  if grep -qxF -- "$wanted" <<<"$listed"; then echo "$wanted"; return; fi
  upstream=${wanted%-*}
  local best=""
  while read -r v; do
    [ "${v%-*}" = "$upstream" ] || continue
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done <<<"$listed"
  if [ -z "$best" ]; then
    echo "web-deps: the archive has no $src of upstream version $upstream (installed: $wanted)" >&2
    exit 1
  fi
  echo "web-deps: $src $wanted is no longer in the archive; using $best" >&2
  echo "$best"
}

source_dir() {  # the unpacked tree of a source package
  local d
  d=$(find "$out/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
  [ -n "$d" ] || { echo "web-deps: $1 did not unpack" >&2; exit 1; }
  echo "$d"
}

# The version of each source package to build: the installed native library's source version.
declare -A version
for entry in "${sources[@]}"; do
  src=${entry%%:*} bin=${entry#*:}
  v=$(dpkg-query -W -f='${source:Version}' "$bin" 2>/dev/null || true)
  if [ -z "$v" ]; then
    echo "web-deps: $bin is not installed (scripts/deps.sh installs it)" >&2
    exit 1
  fi
  version[$src]=$v
done

emcc_version=$(emcc --version | head -n 1)
key=$( { for entry in "${sources[@]}"; do src=${entry%%:*}; echo "$src=${version[$src]}"; done
         echo "$emcc_version"; cat "$0"; } | sha256sum | cut -c1-16)
out=$web/deps/$key
prefix=$out/prefix
if [ -f "$out/done" ]; then
  echo "$prefix"
  exit 0
fi

rm -rf "$out"
mkdir -p "$out/src" "$prefix/include" "$prefix/lib"
update_lists
(
  cd "$out/src"
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt .; fi
  for entry in "${sources[@]}"; do
    src=${entry%%:*}
    v=$(available_version "$src" "${version[$src]}")
    echo "web-deps: fetching $src $v" >&2
    apt-get "${apt_opts[@]}" -qq source --only-source "$src=$v" </dev/null >&2
    echo "$src $v" >>"$out/versions"
  done
)
# Configure checks run their test programs under Node; emcmake's own choice of flags is one that
# Node 20 refuses, which turns every such check into garbage.
node_emulator="$(command -v node);--no-experimental-fetch"

cmake_build() {  # cmake_build NAME SOURCE TARGET CMAKE-ARGS...; an empty TARGET builds and installs all
  local name=$1 srcdir=$2 target=$3
  shift 3
  emcmake cmake -S "$srcdir" -B "$out/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$node_emulator" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "$@" >"$out/build-$name.log" 2>&1 || { cat "$out/build-$name.log" >&2; exit 1; }
  if [ -n "$target" ]; then
    cmake --build "$out/build/$name" -j "$jobs" --target "$target" >>"$out/build-$name.log" 2>&1
  else
    cmake --build "$out/build/$name" -j "$jobs" >>"$out/build-$name.log" 2>&1 &&
      cmake --install "$out/build/$name" >>"$out/build-$name.log" 2>&1
  fi || { tail -n 40 "$out/build-$name.log" >&2; exit 1; }
}

echo "web-deps: building zlib" >&2
zlib=$(source_dir zlib)
(cd "$zlib" && emconfigure ./configure --static --prefix="$prefix" >"$out/build-zlib.log" 2>&1 &&
   emmake make -j "$jobs" libz.a >>"$out/build-zlib.log" 2>&1 &&
   emmake make install >>"$out/build-zlib.log" 2>&1) || { tail -n 40 "$out/build-zlib.log" >&2; exit 1; }

echo "web-deps: building libpng" >&2
cmake_build libpng "$(source_dir libpng1.6)" "" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include"

echo "web-deps: building FreeType" >&2
# With zlib, as Debian builds it. Debian's also reads Brotli-compressed and colour-bitmap fonts;
# outline fonts, all we draw, render the same without those libraries.
cmake_build freetype "$(source_dir freetype)" "" -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

echo "web-deps: building libjpeg-turbo" >&2
# Only the library: the command-line programs are of no use here.
jpeg=$(source_dir libjpeg-turbo)
cmake_build jpeg "$jpeg" jpeg-static -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
cp "$out/build/jpeg/libjpeg.a" "$prefix/lib/"
cp "$jpeg/jpeglib.h" "$jpeg/jerror.h" "$jpeg/jmorecfg.h" "$out/build/jpeg/jconfig.h" "$prefix/include/"

echo "web-deps: building giflib" >&2
# giflib comes with a plain Makefile; its library is these files.
gif=$(source_dir giflib)
mkdir -p "$out/build/giflib"
(
  cd "$out/build/giflib"
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    emcc -O2 -c "$gif/$f.c" -o "$f.o"
  done
  emar rcs "$prefix/lib/libgif.a" ./*.o
) >"$out/build-giflib.log" 2>&1 || { cat "$out/build-giflib.log" >&2; exit 1; }
cp "$gif/gif_lib.h" "$prefix/include/"

# What was built, for the record; then the sources go, the libraries stay.
echo "$emcc_version" >>"$out/versions"
rm -rf "$out/src" "$out/build"
# Older keys are of no further use.
find "$web/deps" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
touch "$out/done"
echo "$prefix"
