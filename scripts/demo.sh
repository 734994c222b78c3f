#!/usr/bin/env bash
# Sets the package up and runs the command-line tool over the bundled sample:
# prints the summary, writes the entities as JSON Lines and the HTML view.
#
#   scripts/demo.sh                          # the entities
#   scripts/demo.sh --recognizers quantities # options go to tavin-ner
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
mkdir -p build/demo
.venv/bin/tavin-ner samples/sentences.txt --html build/demo/view.html "$@" > build/demo/findings.jsonl
head -n 1 build/demo/findings.jsonl | cut -c 1-300
echo "..."
echo "findings: build/demo/findings.jsonl (one JSON object per input line)"
echo "view:     build/demo/view.html (open it in a browser; docs/view.png shows one)"
