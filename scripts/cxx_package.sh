#!/usr/bin/env bash
# Installs the core from the build directory scripts/test.sh made (build/core)
# into build/prefix, builds examples/ against that installed package with
# find_package(tavin_ner), and runs the example over the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="$PWD/build/prefix"
rm -rf "$prefix" build/examples
cmake --install build/core --prefix "$prefix" >/dev/null
# Nothing internal is installed.
if find "$prefix/include" -path '*internal*' | grep -q .; then
  echo "cxx_package: internal headers were installed" >&2; exit 1
fi
cmake -S examples -B build/examples -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build build/examples
out="$(build/examples/find_entities < samples/sentences.txt)"
# The first sample line holds 约3.5公里 at offset 2, 6 code points long.
grep -qP '^1\tquantity\t约3.5公里\t2\t6\tlength$' <<<"$out" || { echo "cxx_package: unexpected output:" >&2; echo "$out" >&2; exit 1; }
echo "cxx_package: example built against the installed package; $(wc -l <<<"$out") findings on the sample"
