#!/usr/bin/env bash
# Installs the JavaScript port of the reference recognizers under bench/node_modules
# (versions pinned by bench/package-lock.json), for comparison runs only:
#
#   bash bench/setup_js.sh
#
# Then `python3 tests/peer/run_peer.py --engine js` and bench/bench_engine.py can use it.
set -euo pipefail

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  command -v apt-get >/dev/null || { echo "setup_js: needs node and npm" >&2; exit 1; }
  apt-get update -qq && apt-get install -y -qq nodejs npm
fi
cd "$bench_dir"
npm ci --no-audit --no-fund --loglevel=error
echo "setup_js: $(node --version), packages in $bench_dir/node_modules:"
npm ls --depth=0 2>/dev/null | tail -n +2
