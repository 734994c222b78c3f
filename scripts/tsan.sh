#!/usr/bin/env bash
# ThreadSanitizer: builds the core's tests and the extension modules with
# -fsanitize=thread (build/tsan), runs the core's tests, then the threaded
# Python tests with the instrumented modules loaded into the ordinary
# interpreter (LD_PRELOAD of libtsan; the interpreter itself is not
# instrumented, its locks are seen through TSan's pthread interceptors).
# Any report fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null  # system libraries, .venv with pybind11 and pytest

root="$PWD"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIN_TSAN=ON \
  -DTAVIN_BUILD_TESTS=ON -DTAVIN_BUILD_PYTHON=ON -DPython_EXECUTABLE="$root/.venv/bin/python" >/dev/null
cmake --build build/tsan -j "${CMAKE_BUILD_PARALLEL_LEVEL:-3}"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
ctest --test-dir build/tsan --output-on-failure

# The package tree with the instrumented modules in place of the installed ones.
site=build/tsan/site
rm -rf "$site"
mkdir -p "$site"
cp -r python/tavin "$site/"
cmake --install build/tsan --prefix "$site" >/dev/null

cd tests
LD_PRELOAD="$(gcc -print-file-name=libtsan.so)" PYTHONPATH="$root/$site" \
  ../.venv/bin/python -m pytest -q -p no:cacheprovider -k "thread" python "$@"
