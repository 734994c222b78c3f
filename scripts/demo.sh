#!/usr/bin/env bash
# Sets the package up and runs the recognizers over the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd samples && ../.venv/bin/python -m tavin.nlp.ner sentences.txt "$@"
