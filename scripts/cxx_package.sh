#!/usr/bin/env bash
# Installs the core from the build directory scripts/test.sh made (build/core)
# into build/prefix, builds examples/ against that installed package with
# find_package(tavin_ner), and runs the example over the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="$PWD/build/prefix"
rm -rf "$prefix" build/examples
cmake --install build/core --prefix "$prefix" >/dev/null
# Only public headers are installed: nothing internal, no test helper, and
# each one includes only headers installed beside it (or the system's).
include="$prefix/include/tavin_ner"
if find "$include" -path '*internal*' -o -name '*testing.h' | grep -q .; then
  echo "cxx_package: internal headers or test helpers were installed:" >&2
  find "$include" -path '*internal*' -o -name '*testing.h' >&2; exit 1
fi
# A header that only tests, benchmarks or fuzz targets include is theirs: an
# installed one must be included by the core's own sources, the bindings or
# the example (other than by itself).
test_only="$(find "$include" -name '*.h' -printf '%P\n' | while read -r h; do
  grep -rlF --include='*.cc' --include='*.h' "#include \"$h\"" core bindings examples |
    grep -v -e '_test\.cc$' -e 'testing\.h$' -e '^core/tests/' -e "^$h\$" | grep -q . || echo "$h"; done)"
if [ -n "$test_only" ]; then
  echo "cxx_package: installed headers that only tests, benchmarks or fuzz targets include:" >&2
  echo "$test_only" >&2; exit 1
fi
missing="$(grep -rhoP '^#include "\K[^"]+' "$include" | sort -u | while read -r h; do [ -e "$include/$h" ] || echo "$h"; done)"
if [ -n "$missing" ]; then
  echo "cxx_package: installed headers include headers that are not installed:" >&2; echo "$missing" >&2; exit 1
fi
cmake -S examples -B build/examples -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build build/examples
out="$(build/examples/find_entities < samples/sentences.txt)"
# The first sample line holds 约3.5公里 at offset 2, 6 code points long.
grep -qP '^1\tquantity\t约3.5公里\t2\t6\tlength$' <<<"$out" || { echo "cxx_package: unexpected output:" >&2; echo "$out" >&2; exit 1; }
echo "cxx_package: example built against the installed package; $(wc -l <<<"$out") findings on the sample"
