#!/usr/bin/env bash
# Instructions per sentence of every recognizer call of the package, called
# from Python on the first N sentences of a corpus, counted by callgrind:
# unlike a timing, the count does not move with the machine's load.
#
#   bash bench/recognizer_instructions.sh [N [corpus file]]   # default: 2000, bench/corpus/everyday.txt
#   RECOGNIZER_PYTHON=/old/.venv/bin/python bash bench/recognizer_instructions.sh   # another build
#
# Each call is counted twice in a fresh interpreter (bench/recognizer_pass.py):
# over N sentences and over none, both after the same start-up, import,
# construction and one warm-up call; the difference over N is the call's own
# cost per sentence, the Python loop and the conversion of its results
# included. Uses the package installed in .venv (scripts/setup.sh builds it in
# Release); installs valgrind with apt when it is missing. Prints one line per call.
set -euo pipefail
cd "$(dirname "$0")/.."
n="${1:-2000}"
corpus="${2:-bench/corpus/everyday.txt}"
python="${RECOGNIZER_PYTHON:-.venv/bin/python}"
if ! command -v valgrind >/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq valgrind
fi
[ -x "$python" ] || scripts/setup.sh >/dev/null
[ -f "$corpus" ] || bash bench/make_corpus.sh >/dev/null
sentences=$("$python" -c 'import itertools, sys
print(sum(1 for _ in itertools.islice(filter(None, map(str.strip, open(sys.argv[1], encoding="utf-8"))), int(sys.argv[2]))))' \
  "$corpus" "$n")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# No address-space randomisation where setarch can turn it off: objects hashed
# by address then fall into the same places in every run.
no_aslr=()
setarch "$(uname -m)" -R true 2>/dev/null && no_aslr=(setarch "$(uname -m)" -R)

count() {  # count CALL SENTENCES: the instructions callgrind counts in the whole process
  # A fixed hash seed: the same dict and set layouts, so the same start-up in every run.
  PYTHONHASHSEED=0 "${no_aslr[@]}" valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
    "$python" bench/recognizer_pass.py "$1" "$corpus" "$n" "$2" >/dev/null 2>"$out/log" \
    || { cat "$out/log" >&2; exit 1; }
  grep -m1 '^summary:' "$out/cg" | awk '{print $2}'
}

echo "# $sentences sentences of $corpus, $("$python" -c 'import sys; print(sys.version.split()[0])')"
printf '%-36s %16s %14s\n' call instructions per_sentence
for call in $("$python" bench/recognizer_pass.py --list); do
  with=$(count "$call" "$sentences")
  without=$(count "$call" 0)
  awk -v c="$call" -v a="$with" -v b="$without" -v n="$sentences" \
    'BEGIN { printf "%-36s %16.0f %14.0f\n", c, a - b, (a - b) / n }'
done
