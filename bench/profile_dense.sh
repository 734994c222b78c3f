#!/usr/bin/env bash
# Where the wall time of a 1M-character text goes, by perf: the date-time
# model's parse (or MomentFinder.recognize) on dense dates and times
# (timing.py's date_digits) or on prose, run a few times in one process so
# that start-up and the text's making weigh little. Call graphs are unwound
# from DWARF (the build keeps no frame pointers).
#
#   bash bench/profile_dense.sh                      # parse, dense text, 3 runs
#   bash bench/profile_dense.sh recognize prose 5    # MomentFinder.recognize on prose
#   perf report -i bench/results/profile_dense.data --children   # afterwards, by caller
set -euo pipefail
cd "$(dirname "$0")/.."
call="${1:-parse}" kind="${2:-dense}" runs="${3:-3}"
if ! command -v perf >/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq linux-perf
fi
[ -x .venv/bin/python ] || scripts/setup.sh
[ -f bench/corpus/sentences.txt ] || bash bench/make_corpus.sh
mkdir -p bench/results
data=bench/results/profile_dense.data
perf record -q --call-graph dwarf,16384 -F 2000 -o "$data" \
  .venv/bin/python - "$call" "$kind" "$runs" <<'PY'
import pathlib, sys, time

sys.path[:0] = ["bench", "tests/peer"]
import engines  # noqa: E402
from timing import date_digits  # noqa: E402
from tavin.nlp.ner.moment_finder.moment_finder import MomentFinder  # noqa: E402

call, kind, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
size = 1_000_000
if kind == "dense":
    text = date_digits(size)
else:
    lines = [s for s in pathlib.Path("bench/corpus/sentences.txt").read_text(encoding="utf-8").splitlines() if s]
    text = "。".join(lines)
    while len(text) < size:
        text += "。" + text
    text = text[:size]
parse = engines.native_models()["DateTimeModel"].parse if call == "parse" else MomentFinder().recognize
for _ in range(runs):
    start = time.perf_counter()
    found = len(parse(text))
    print(f"{call} {kind}: {time.perf_counter() - start:.4f} s, {found} found", file=sys.stderr)
PY
perf report -i "$data" --no-children --percent-limit 0.7 --stdio -g none 2>/dev/null | grep -E '^ +[0-9]' | cut -c1-150
