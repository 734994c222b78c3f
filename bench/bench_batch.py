#!/usr/bin/env python3
"""Throughput of the batch calls (recognize_many, normalize_many) by thread count.

    bash bench/run.sh batch                          # sets everything up, then runs this
    .venv/bin/python bench/bench_batch.py --threads 1,2,4 --repeat 5

For each batch call, the corpus (repeated --repeat times, so each pass is long enough to
time) goes through one call at 1, 2, 4 and the machine's threads; the best of --rounds
passes is reported as sentences per second, with the speed-up over one thread. Every
pass's results must equal the one-by-one results (the script exits 1 otherwise). For
comparison, the same sentences are also run through the single call from four Python
threads sharing one finder, which is what a caller without the batch call would do.
Targets: 2 threads at least 1.8x one, near-linear up to the machine's cores.
"""

from __future__ import annotations

import argparse
import json
import os
import pathlib
import resource
import sys
import time

from timing import load_lines, outputs_in_threads

BENCH_DIR = pathlib.Path(__file__).resolve().parent
CORPUS = BENCH_DIR / "corpus" / "sentences.txt"
FIELDS = ("word", "offset", "length", "type_", "normalized", "unit", "normalized_value", "normalized_unit",
          "resolution")


def comparable(results: list[list]) -> list:
    return [[tuple(repr(getattr(r, f, None)) for f in FIELDS) for r in found] for found in results]


def cpu_seconds() -> float:
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def best_pass(run, rounds: int, cpu: list | None = None, caller: list | None = None) -> float:
    """Returns the best wall time of `rounds` passes; appends each pass's CPU time (all threads) to `cpu`
    and that of the calling thread alone to `caller`."""
    run()  # warm-up
    best = float("inf")
    for _ in range(rounds):
        start, start_cpu, start_caller = time.perf_counter(), cpu_seconds(), time.thread_time()
        run()
        best = min(best, time.perf_counter() - start)
        if cpu is not None:
            cpu.append(cpu_seconds() - start_cpu)
        if caller is not None:
            caller.append(time.thread_time() - start_caller)
    return best


def python_threads(single, texts: list[str], threads: int) -> list:
    """Runs `single` over texts split among Python threads; returns the results in order."""
    share = (len(texts) + threads - 1) // threads
    parts = [texts[i * share:(i + 1) * share] for i in range(threads)]
    it = iter(range(threads))
    outputs = outputs_in_threads(lambda: [single(t) for t in parts[next(it)]], threads)
    return [r for part in outputs for r in part]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", type=pathlib.Path, default=CORPUS)
    parser.add_argument("--limit", type=int, default=None, help="first N corpus sentences")
    parser.add_argument("--repeat", type=int, default=3, help="corpus copies per pass")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--threads", default=None, help="comma-separated counts (default 1,2,4,<cores>)")
    parser.add_argument("--json", type=pathlib.Path, default=None)
    args = parser.parse_args()

    import datetime

    from tavin.nlp.ner import MomentFinder, NumeralFinder, QuantityCanonizer, QuantityFinder

    cores = os.cpu_count() or 1
    counts = [int(c) for c in args.threads.split(",")] if args.threads else sorted({1, 2, 4, cores})
    texts = load_lines(args.corpus, args.limit) * args.repeat
    print(f"{len(texts)} sentences per pass ({args.repeat} x corpus), {cores} cores, "
          f"load average {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    calls = {
        "QuantityFinder.recognize_many": (QuantityFinder().recognize, QuantityFinder().recognize_many),
        "QuantityCanonizer.normalize_many": (QuantityCanonizer().normalize, QuantityCanonizer().normalize_many),
        "NumeralFinder.recognize_many": (NumeralFinder().recognize, NumeralFinder().recognize_many),
        "MomentFinder.recognize_many": (
            lambda t, r=datetime.datetime(2026, 12, 19, 9, 0): MomentFinder().recognize(t, reference=r),
            lambda ts, threads, r=datetime.datetime(2026, 12, 19, 9, 0):
                MomentFinder().recognize_many(ts, threads, reference=r)),
    }
    report: dict = {"sentences": len(texts), "cores": cores, "load_before": os.getloadavg(), "calls": {}}
    failed = False
    for name, (single, many) in calls.items():
        expected = comparable([single(t) for t in texts])
        rows, cpu_rows, caller_rows = {}, {}, {}
        for n in counts:
            got: list = []
            cpu: list = []
            caller: list = []
            seconds = best_pass(lambda: got.append(many(texts, threads=n)), args.rounds, cpu, caller)
            cpu_rows[n] = min(cpu)
            caller_rows[n] = min(caller)
            if any(comparable(g) != expected for g in got):
                print(f"{name}: {n} threads differ from the single calls", file=sys.stderr)
                failed = True
            rows[n] = seconds
        one = rows[counts[0]] if counts[0] == 1 else None
        print(f"\n{name}")
        # CPU time per sentence summed over all threads: flat when the threads
        # add no work of their own, so the wall-clock speed-up is then bounded
        # only by the cores the machine has free.
        # The calling thread's own CPU time per sentence: it reads the texts and
        # builds every record under the GIL (computing only when nothing is
        # ready to build), so at many threads it is the part that cannot run in
        # parallel, and the one-thread time over it bounds the speed-up.
        print(f"  {'threads':>7}  {'sentences/s':>12}  {'speed-up':>8}  {'CPU us/sentence':>15}  "
              f"{'caller CPU us':>13}")
        for n, s in rows.items():
            up = f"{one / s:7.2f}x" if one else ""
            print(f"  {n:>7}  {len(texts) / s:12,.0f}  {up:>8}  {cpu_rows[n] / len(texts) * 1e6:15.2f}  "
                  f"{caller_rows[n] / len(texts) * 1e6:13.2f}")
        most = max(counts)
        # With few threads the calling thread computes a good share itself, so
        # its time says little of the serial part; with many it is that part.
        if one and most >= 4:
            serial = caller_rows[most] / len(texts)
            print(f"  (calling thread at {most} threads: {serial * 1e6:.2f} us/sentence, "
                  f"{serial / one * len(texts):.0%} of one thread's time: speed-up bound "
                  f"{one / len(texts) / serial:.1f}x)")
        py4 = best_pass(lambda: python_threads(single, texts, 4), args.rounds)
        if one:
            print(f"  (single call from 4 Python threads: {len(texts) / py4:,.0f}/s, {one / py4:.2f}x)")
        report["calls"][name] = {"seconds": rows, "cpu_seconds": cpu_rows, "caller_cpu_seconds": caller_rows,
                                 "python_threads_4": py4}
    report["load_after"] = os.getloadavg()
    print(f"\nload average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    if args.json:
        args.json.write_text(json.dumps(report, indent=2) + "\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
