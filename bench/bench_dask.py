#!/usr/bin/env python3
"""Throughput of tavin.nlp.ner.dask.recognize on a LocalCluster, by worker processes.

    bash bench/run.sh dask                         # sets everything up, then runs this
    .venv/bin/python bench/bench_dask.py --workers 1,2,4 --repeat 5

The corpus (repeated --repeat times) becomes a Bag of 8 partitions per worker; the
time is that of computing the number of findings on the cluster (the findings
themselves stay on the workers), best of --rounds, after one warm-up run that
also builds every worker's finders. Each worker is one process with one thread.
"""
from __future__ import annotations

import argparse
import json
import os
import pathlib
import sys
import time

from timing import load_lines

BENCH_DIR = pathlib.Path(__file__).resolve().parent


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", type=pathlib.Path, default=BENCH_DIR / "corpus" / "sentences.txt")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--workers", default="1,2,4")
    parser.add_argument("--recognizers", default="quantities,numerals")
    parser.add_argument("--json", type=pathlib.Path, help="also write the figures here")
    args = parser.parse_args()

    import dask.bag as db
    from dask.distributed import Client, LocalCluster
    from tavin.nlp.ner import dask as ner_dask

    texts = load_lines(args.corpus, None) * args.repeat
    names = args.recognizers.split(",")
    print(f"{len(texts):,} sentences, recognizers {','.join(names)}, {os.cpu_count()} cores, "
          f"load average {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print(f"  {'workers':>7}  {'sentences/s':>12}  {'findings':>9}")
    figures = []
    for workers in (int(w) for w in args.workers.split(",")):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            bag = client.persist(db.from_sequence(texts, npartitions=8 * workers))
            count = ner_dask.recognize(bag, recognizers=names).count()
            found = count.compute()
            best = float("inf")
            for _ in range(args.rounds):
                start = time.perf_counter()
                count.compute()
                best = min(best, time.perf_counter() - start)
            print(f"  {workers:>7}  {len(texts) / best:12,.0f}  {found:9,}")
            figures.append({"workers": workers, "sentences_per_s": len(texts) / best, "findings": found})
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    if args.json:
        args.json.write_text(json.dumps({"sentences": len(texts), "recognizers": names, "runs": figures}, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
