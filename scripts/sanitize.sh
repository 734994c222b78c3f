#!/usr/bin/env bash
# Builds the core with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs its GoogleTest suite under them; then the extension modules with
# UndefinedBehaviorSanitizer under the batch tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIN_BUILD_TESTS=ON -DTAVIN_SANITIZE=ON >/dev/null
cmake --build build/sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure

# The extension modules under UndefinedBehaviorSanitizer (which, unlike
# AddressSanitizer, loads into the ordinary interpreter without a preload),
# running the batch tests: the workers lay out every string of the results in
# CPython's own storage forms, where a misaligned store is undefined.
root="$PWD"
ubsan=(-fsanitize=undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
cmake -S . -B build/sanitize-python -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIN_BUILD_PYTHON=ON -DTAVIN_BUILD_TESTS=OFF \
  -DPython_EXECUTABLE="$root/.venv/bin/python" -DCMAKE_CXX_FLAGS="${ubsan[*]}" \
  -DCMAKE_MODULE_LINKER_FLAGS="${ubsan[0]}" -DCMAKE_SHARED_LINKER_FLAGS="${ubsan[0]}" >/dev/null
cmake --build build/sanitize-python
site=build/sanitize-python/site
rm -rf "$site"
mkdir -p "$site"
cp -r python/tavin "$site/"
cmake --install build/sanitize-python --prefix "$site" >/dev/null
cd tests
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 PYTHONPATH="$root/$site" \
  ../.venv/bin/python -m pytest -q -p no:cacheprovider python/test_batch.py python/test_batch_reliability.py
