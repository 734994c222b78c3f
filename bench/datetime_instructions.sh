#!/usr/bin/env bash
# Instructions per 100,000 characters of the date-time model on dense text
# (dates and times back to back, timing.py's date_digits, as bench_engine.py) and on prose
# (corpus sentences joined by 。), counted by callgrind, with the cost of a
# one-character text (the model's first-use set-up) taken off both. The ratio
# is what a character of dense text costs against one of prose.
#
#   bash bench/datetime_instructions.sh
#   MODEL_INSTRUCTIONS=/tmp/old/model_instructions bash bench/datetime_instructions.sh   # a saved build
set -euo pipefail
cd "$(dirname "$0")/.."
size=100000
source bench/callgrind_program.sh
[ -f bench/corpus/sentences.txt ] || bash bench/make_corpus.sh
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$out" "$size" <<'PY'
import pathlib, sys

sys.path.insert(0, "bench")
from timing import date_digits  # timing imports no package

out, size = pathlib.Path(sys.argv[1]), int(sys.argv[2])


corpus = [line for line in pathlib.Path("bench/corpus/sentences.txt").read_text(encoding="utf-8").splitlines() if line]
prose = "。".join(corpus)
(out / "dense.txt").write_text(date_digits(size) + "\n", encoding="utf-8")
(out / "prose.txt").write_text(prose[:size] + "\n", encoding="utf-8")
(out / "start.txt").write_text("。\n", encoding="utf-8")
PY
count() {
  setarch "$(uname -m)" -R true 2>/dev/null && norandom=(setarch "$(uname -m)" -R) || norandom=()
  "${norandom[@]}" valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='*parse_all*' \
    "$program" datetime < "$out/$1.txt" >/dev/null 2>"$out/log"
  grep -m1 '^summary:' "$out/cg" | awk '{print $2}'
}
start=$(count start)
dense=$(count dense)
prose=$(count prose)
awk -v s="$start" -v d="$dense" -v p="$prose" 'BEGIN {
  printf "start-up %.1fM; per 100k characters: dense %.1fM, prose %.1fM, dense/prose %.2f\n",
         s / 1e6, (d - s) / 1e6, (p - s) / 1e6, (d - s) / (p - s) }'
