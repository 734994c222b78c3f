#!/usr/bin/env bash
# Installs the Python port of the reference recognizers into its own virtual
# environment, bench/.venv-peers (git-ignored), apart from the engine's .venv so that
# its old pins (emoji<1.0) never meet the package's own tools:
#
#   bash bench/setup_peers.sh
#
# bench/bench_differential.py runs it there as a black box (bench/py_port_driver.py), and
# bench/bench_compare.py runs it, jionlp and cn2an there (bench/compare_driver.py).
# The JavaScript port is installed by bench/setup_js.sh.
set -euo pipefail

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python="${PYTHON:-python3}"
venv="$bench_dir/.venv-peers"
if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv "$venv"
fi
"$venv/bin/python" -m pip install -q --upgrade pip
"$venv/bin/python" -m pip install -q -r "$bench_dir/requirements-peers.txt"
"$venv/bin/python" -c 'import recognizers_suite, recognizers_date_time, recognizers_number, recognizers_number_with_unit, cn2an'
echo "setup_peers: $("$venv/bin/python" --version), recognizers-text-suite $("$venv/bin/python" -m pip show recognizers-text-suite 2>/dev/null | sed -n 's/^Version: //p') in $venv"
