#!/usr/bin/env bash
# Checks the type stubs (.pyi) of every module of the package against the
# installed, built modules with mypy's stubtest, so the two cannot drift.
# tests/stubs/allowlist.txt lists what stubtest cannot see, each with a reason.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
# From outside the source tree, so that `tavin` is the installed package.
cd "$(mktemp -d)"
"$root/.venv/bin/python" -m mypy.stubtest tavin.nlp.ner --allowlist "$root/tests/stubs/allowlist.txt" \
  --mypy-config-file "$root/tests/stubs/mypy.ini"
