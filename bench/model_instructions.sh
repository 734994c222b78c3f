#!/usr/bin/env bash
# Instructions per sentence of every number and unit model (and the unit
# models with their interval readings) on a corpus, counted by callgrind:
# unlike a timing, the count does not move with the machine's load.
#
#   bash bench/model_instructions.sh [corpus file]   # default: bench/corpus/everyday.txt
#   MODEL_INSTRUCTIONS=/tmp/old/model_instructions bash bench/model_instructions.sh   # a saved build
#
# Builds bench's model_instructions in Release under build/bench; installs
# valgrind with apt when it is missing. Prints one line per model.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus="${1:-bench/corpus/everyday.txt}"
source bench/callgrind_program.sh
sentences=$(grep -c . "$corpus")
out=$(mktemp -d)
printf '%-22s %16s %14s\n' model instructions per_sentence
for model in number ordinal percentage numberrange currency age temperature dimension \
            "currency ranges" "age ranges" "temperature ranges" "dimension ranges"; do
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='*parse_all*' \
    "$program" $model < "$corpus" >/dev/null 2>"$out/log"
  ir=$(grep -m1 '^summary:' "$out/cg" | awk '{print $2}')
  awk -v s="$model" -v ir="$ir" -v n="$sentences" 'BEGIN { printf "%-22s %16.0f %14.0f\n", s, ir, ir / n }'
done
rm -rf "$out"
