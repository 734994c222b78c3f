#!/usr/bin/env python3
"""Memory of the HTML view by corpus size: display.PageWriter, which writes
the page as texts are added, beside display.page, which builds it whole.

    bash bench/run.sh view                          # sets everything up, then runs this
    .venv/bin/python bench/bench_view.py --lines 5000,20000,80000

Each size runs in a process of its own, so one run's peak cannot hide
another's: the corpus lines are recognized in chunks of 4,096 (the entities),
each chunk's findings go to the page and are let go, and the page goes to a
file. The figures are the process's peak RSS (ru_maxrss) after the finders
are built and the corpus is read, its growth over the run, and the page's size.
"""
from __future__ import annotations

import argparse
import json
import pathlib
import subprocess
import sys

BENCH_DIR = pathlib.Path(__file__).resolve().parent

CHILD = r"""
import json, os, resource, sys, tempfile
sys.path.insert(0, sys.argv[1])
from timing import load_lines
from tavin.nlp.ner import display, entities_many

mode, n, corpus = sys.argv[2], int(sys.argv[3]), sys.argv[4]
lines = load_lines(corpus, None)
lines = (lines * (n // len(lines) + 1))[:n]
entities_many(lines[:100])                                  # finders built before the baseline
base = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
path = tempfile.mktemp(suffix=".html")
if mode == "writer":
    with open(path, "w", encoding="utf-8") as f, display.PageWriter(f, ["entities"]) as w:
        for i in range(0, n, 4096):
            chunk = lines[i:i + 4096]
            for text, found in zip(chunk, entities_many(chunk)):
                w.add(text, {"entities": found})
else:
    documents = []
    for i in range(0, n, 4096):
        chunk = lines[i:i + 4096]
        documents += [(t, {"entities": f}) for t, f in zip(chunk, entities_many(chunk))]
    display.page(documents, ["entities"]).save(path)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
size = os.path.getsize(path)
os.remove(path)
print(json.dumps({"base_mb": base / 1024, "growth_mb": (peak - base) / 1024, "page_mb": size / 2**20}))
"""


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", type=pathlib.Path, default=BENCH_DIR / "corpus" / "everyday.txt")
    parser.add_argument("--lines", default="5000,20000,80000")
    parser.add_argument("--json", type=pathlib.Path)
    args = parser.parse_args()
    results = []
    print(f"  {'lines':>7}  {'mode':>7}  {'RSS before':>10}  {'RSS growth':>10}  {'page':>8}")
    for n in (int(x) for x in args.lines.split(",")):
        for mode in ("writer", "whole"):
            done = subprocess.run([sys.executable, "-c", CHILD, str(BENCH_DIR), mode, str(n), str(args.corpus)],
                                  capture_output=True, text=True, check=True)
            r = json.loads(done.stdout)
            results.append({"lines": n, "mode": mode, **r})
            print(f"  {n:>7,}  {mode:>7}  {r['base_mb']:>7.0f} MB  {r['growth_mb']:>7.0f} MB  "
                  f"{r['page_mb']:>5.1f} MB")
    if args.json:
        args.json.write_text(json.dumps(results, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
