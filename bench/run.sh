#!/usr/bin/env bash
# Sets up what the benchmarks need, then runs one of them:
#
#   bash bench/run.sh engine   [bench_engine.py options]    # number engine beside the JS port
#   bash bench/run.sh quantity [bench_quantity.py options]  # QuantityFinder / QuantityCanonizer
#   bash bench/run.sh memory   [bench_memory.py options]    # RSS over a million calls of each entry point
#   bash bench/run.sh linearity [bench_linearity.py options] # time against length, adversarial texts
#   bash bench/run.sh batch    [bench_batch.py options]     # recognize_many / normalize_many by threads
#   bash bench/run.sh dask     [bench_dask.py options]      # tavin.nlp.ner.dask on a LocalCluster
#   bash bench/run.sh findings [bench_findings.py options] # what each model finds in the corpus, against a saved run
#   bash bench/run.sh differential [bench_differential.py options] # ours beside the JS and Python ports, sentence by sentence
#   bash bench/run.sh compare  [bench_compare.py options]   # accuracy and speed beside the ports, jionlp and cn2an
#   bash bench/run.sh cli      [bench_cli.py options]       # tavin-ner lines/s by threads, beside another build
#   bash bench/run.sh view     [bench_view.py options]      # the HTML view's memory by corpus size
#
# Setup: scripts/setup.sh (system packages, .venv, the package built in Release), the
# corpus (bench/make_corpus.sh), the JS port (bench/setup_js.sh) and, for differential and
# compare, the Python port, jionlp and cn2an (bench/setup_peers.sh) when missing.
# Figures are also written to bench/results/<name>.json.
set -euo pipefail
cd "$(dirname "$0")/.."

which_bench="${1:-}"
case "$which_bench" in
  ""|-*) echo "usage: bash bench/run.sh NAME [options], NAME one of: $(cd bench && ls bench_*.py | sed 's/^bench_//; s/\.py$//' | tr '\n' ' ')" >&2; exit 2 ;;
  *) [ -f "bench/bench_$which_bench.py" ] || { echo "run.sh: no benchmark bench/bench_$which_bench.py" >&2; exit 2; }; shift ;;
esac

scripts/setup.sh
{ [ -s bench/corpus/sentences.txt ] && [ -s bench/corpus/everyday.txt ]; } || bash bench/make_corpus.sh
if [ "$which_bench" = engine ] && [ ! -f bench/node_modules/@microsoft/recognizers-text-number/package.json ]; then
  bash bench/setup_js.sh || echo "run.sh: no JS port, timing ours alone" >&2
fi
if [ "$which_bench" = differential ] || [ "$which_bench" = compare ]; then
  [ -f bench/node_modules/@microsoft/recognizers-text-date-time/package.json ] || bash bench/setup_js.sh
  [ -x bench/.venv-peers/bin/python ] || bash bench/setup_peers.sh
fi
if [ "$which_bench" = compare ]; then
  bench/.venv-peers/bin/python -c 'import jionlp, cn2an' >/dev/null 2>&1 || bash bench/setup_peers.sh
fi

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores; $(git log -1 --format='%h %s')"
mkdir -p bench/results
exec .venv/bin/python "bench/bench_$which_bench.py" --json "bench/results/$which_bench.json" "$@"
