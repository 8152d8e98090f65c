#!/usr/bin/env bash
# Builds the API reference from the public headers into build/docs/api (open index.html there).
# Warnings are errors: an undocumented public member or a broken reference comment fails.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v doxygen >/dev/null || bash scripts/deps.sh
# Configuring generates <larkspur/version.h>, which the reference includes.
cmake -S . -B build/apidocs -DLARKSPUR_BUILD_TESTS=OFF -DLARKSPUR_BUILD_BENCH=OFF >/dev/null
rm -rf build/docs/api
mkdir -p build/docs
version=$(sed -n 's/^#define LARKSPUR_VERSION_STRING "\(.*\)"/\1/p' build/apidocs/include/larkspur/version.h)
LARKSPUR_GENERATED_HEADERS=build/apidocs/include LARKSPUR_VERSION="$version" \
  LARKSPUR_DOXYGEN_WARN_AS_ERROR=FAIL_ON_WARNINGS doxygen Doxyfile
echo "Wrote the API reference in build/docs/api"
