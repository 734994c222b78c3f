#!/usr/bin/env bash
# Instructions per 100,000 characters of the date-time model on dense text
# (dates and times back to back, bench_engine.py's date_digits) and on prose
# (corpus sentences joined by 。), counted by callgrind, with the cost of a
# one-character text (the model's first-use set-up) taken off both. The ratio
# is what a character of dense text costs against one of prose.
#
#   bash bench/datetime_instructions.sh
#   MODEL_INSTRUCTIONS=/tmp/old/model_instructions bash bench/datetime_instructions.sh   # a saved build
set -euo pipefail
cd "$(dirname "$0")/.."
size=100000
if ! command -v valgrind >/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq valgrind
fi
program="${MODEL_INSTRUCTIONS:-build/bench/bench/model_instructions}"
if [ -z "${MODEL_INSTRUCTIONS:-}" ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIN_BUILD_TESTS=OFF -DTAVIN_BUILD_BENCH=ON >/dev/null
  cmake --build build/bench --target model_instructions >/dev/null
fi
[ -f bench/corpus/sentences.txt ] || bash bench/make_corpus.sh
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$out" "$size" <<'PY'
import pathlib, sys
out, size = pathlib.Path(sys.argv[1]), int(sys.argv[2])


def date_digits(size):  # bench_engine.py's dense text, without importing the package it needs
    parts, length, day = [], 0, 0
    while length < size:
        day += 1
        parts.append(f"{2000 + day % 30}年{1 + day % 12}月{1 + day % 28}日{day % 24}点")
        length += len(parts[-1])
    return "".join(parts)[:size]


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
