#!/usr/bin/env bash
# Checks the layering of the tree: every #include of one of our own headers must point down.
#
#   tools -> hosts -> host base -> control, render, interact -> include/larkspur <- platform
#
# Each folder may include the headers of the folders its row names (and its own); the public
# headers include only public headers, and no public header names a type of the platform's
# internals. The hosts reach everything below them through the public headers only, as a
# host of another program's would. fileio/ and formfile/ keep the places they have: fileio/ below
# the platform, formfile/ beside the hosts, over the platform's picture codecs; common/ is below
# everything. tests/, bench/ and fuzz/ may include anything.
#
#   scripts/layering.sh [ROOT]     ROOT: the tree to check (default: this checkout)
#   scripts/layering.sh --self-test  checks that a small tree with an include of each kind
#                                    against the layering is refused, naming each one
#
# Prints every include against the layering as "file:line: includes X, which FOLDER may not",
# and exits 1 when there is one.
set -euo pipefail

if [ "${1:-}" = "--self-test" ]; then
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' EXIT
  mkdir -p "$tree"/{control,platform,include/larkspur,hosts/qt,hosts/base,formfile,tests}
  printf '#include "platform/objects.h"\n#include "larkspur/host.h"\n' >"$tree/control/a.cpp"
  printf '#include "hosts/headless/form_state.h"\n' >"$tree/platform/b.cpp"
  printf '#include "control/button_record.h"\nplatform::Bitmap* b;\n' \
    >"$tree/include/larkspur/c.h"
  printf '#include <larkspur/pixels.h>\n#include "platform/raster.h"\n' >"$tree/hosts/qt/d.cpp"
  printf '#include "hosts/qt/d.h"\n' >"$tree/hosts/base/e.cpp"
  printf '#include "platform/objects.h"\n#include "fileio/fileio.h"\n' >"$tree/formfile/f.cpp"
  printf '#include "platform/objects.h"\n' >"$tree/tests/g.cpp"
  out=$(bash "$0" "$tree" 2>&1) && { echo "layering: the self-test tree passed" >&2; exit 1; }
  expected=(
    "control/a.cpp:1: includes platform/objects.h, which control/ may not"
    "platform/b.cpp:1: includes hosts/headless/form_state.h, which platform/ may not"
    "include/larkspur/c.h:1: includes control/button_record.h, which include/ may not"
    "include/larkspur/c.h:2: an installed header names the platform's internals"
    "hosts/qt/d.cpp:2: includes platform/raster.h, which hosts/qt/ may not"
    "hosts/base/e.cpp:1: includes hosts/qt/d.h, which hosts/base/ may not"
  )
  for line in "${expected[@]}"; do
    if ! grep -qF -- "$line" <<<"$out"; then
      echo "layering: the self-test expected \"$line\" in:" >&2
      echo "$out" >&2
      exit 1
    fi
  done
  reported=$(grep -c ':[0-9]*: ' <<<"$out")
  if [ "$reported" -ne "${#expected[@]}" ]; then
    echo "layering: the self-test expected ${#expected[@]} reports, got $reported:" >&2
    echo "$out" >&2
    exit 1
  fi
  echo "layering: the self-test tree is refused, every include against the layering named"
  exit 0
fi

root=${1:-"$(dirname "$0")/.."}
cd "$root"

# What each folder may include, besides itself and the C++ and system headers.
allowed() {
  case "$1" in
    include) echo "include" ;;
    common) echo "" ;;
    fileio) echo "common" ;;
    platform) echo "include common fileio" ;;
    control | render | interact) echo "include common control render interact" ;;
    hosts/base) echo "include common" ;;
    hosts/headless | hosts/qt | hosts/web) echo "include common hosts/base" ;;
    formfile) echo "include common fileio platform" ;;
    testing) echo "include common hosts/headless" ;;
    server) echo "include common fileio" ;;
    examples/*) echo "include" ;;
    tools | tools/*) echo "include common fileio platform formfile control render interact \
hosts/base hosts/headless hosts/qt hosts/web tools" ;;
    *) echo "*" ;;
  esac
}

# The folder a file belongs to, as the table names folders.
folder_of() {
  case "$1" in
    include/larkspur/*) echo include ;;
    hosts/*/*) echo "${1%%/*}/$(echo "$1" | cut -d/ -f2)" ;;
    examples/*/*) echo "examples/$(echo "$1" | cut -d/ -f2)" ;;
    tools/*) echo tools ;;
    */*) echo "${1%%/*}" ;;
    *) echo . ;;
  esac
}

# The folder an include names, or nothing for a header that is not ours.
target_of() {
  local file=$1 name=$2 quoted=$3
  case "$name" in
    larkspur/*) echo include ;;
    hosts/*/*) echo "hosts/$(echo "$name" | cut -d/ -f2)" ;;
    common/* | fileio/* | platform/* | control/* | render/* | interact/* | formfile/* | testing/* | \
      server/* | tools/* | tests/* | bench/* | fuzz/*)
      echo "${name%%/*}" ;;
    */*) ;;
    *)
      # A name without a folder: a header beside the file, when it is one.
      if [ "$quoted" = yes ] && [ -e "$(dirname "$file")/$name" ]; then folder_of "$file"; fi
      ;;
  esac
}

failed=0
report() {
  echo "$1" >&2
  failed=1
}

files=$( (find common fileio platform control render interact hosts formfile testing server tools \
  examples include -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null || true) | sort)
for file in $files; do
  from=$(folder_of "$file")
  rules=$(allowed "$from")
  [ "$rules" = "*" ] && continue
  while IFS= read -r line; do
    number=${line%%:*}
    text=${line#*:}
    name=$(echo "$text" | sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/')
    quoted=no
    case "$text" in *\"*) quoted=yes ;; esac
    to=$(target_of "$file" "$name" "$quoted")
    [ -z "$to" ] && continue
    [ "$to" = "$from" ] && continue
    ok=no
    for rule in $rules; do [ "$rule" = "$to" ] && ok=yes; done
    [ "$ok" = yes ] || report "$file:$number: includes $name, which $from/ may not"
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done

# The installed headers name no type of the platform's internals.
while IFS= read -r hit; do
  place=$(cut -d: -f1,2 <<<"$hit")
  report "$place: an installed header names the platform's internals: ${hit#"$place":}"
done < <(grep -rn -E 'platform::' include/larkspur 2>/dev/null || true)

if [ "$failed" -ne 0 ]; then
  echo "layering: includes against the layering (scripts/layering.sh has the table)" >&2
  exit 1
fi
echo "layering: every include points down"
