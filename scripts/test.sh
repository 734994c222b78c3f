#!/usr/bin/env bash
# Runs every test: the core's GoogleTest suite, then the Python contract
# suite and the peer-suite floors against the installed package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build/core -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIN_BUILD_TESTS=ON >/dev/null
cmake --build build/core
ctest --test-dir build/core --output-on-failure
# A C++ program built against the installed core (find_package(tavin_ner)).
scripts/cxx_package.sh

# Run from outside the source tree so `tavin` is the installed package.
cd tests
suites=()
for d in python peer; do [ -d "$d" ] && suites+=("$d"); done
../.venv/bin/python -m pytest -q -p no:cacheprovider "$@" "${suites[@]}"
cd ..

# The stubs against the built modules.
scripts/stubtest.sh
