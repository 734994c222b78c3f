#!/usr/bin/env python3
"""Cost of the quantity pipeline from Python: QuantityFinder.recognize and QuantityCanonizer.normalize.

    bash bench/run.sh quantity                   # sets everything up, then runs this
    .venv/bin/python bench/bench_quantity.py --only sentences --limit 5000

Measures, single-threaded unless said otherwise:
  build      construction of a QuantityFinder and of a QuantityCanonizer: the first one in a
             fresh interpreter (after the module import, timed apart) and the median of
             later ones (target: a finder under 5 ms);
  sentences  microseconds per corpus sentence for recognize and for normalize, overall and
             by sentence length (target: under 10 us for a sentence of about 40 characters);
  linearity  one call on texts of 1k to 1M characters: joined corpus sentences and a run of
             digits (cost should grow in proportion to length);
  threads    four threads calling recognize on one finder give the serial results.
"""

from __future__ import annotations

import argparse
import json
import pathlib
import statistics
import subprocess
import sys
import time

from timing import load_lines, outputs_in_threads, seconds_per_pass

BENCH_DIR = pathlib.Path(__file__).resolve().parent
CORPUS = BENCH_DIR / "corpus" / "sentences.txt"
FINDER_MODULE = "tavin.nlp.ner.measure_recognizer.quantity_finder"
CANONIZER_MODULE = "tavin.nlp.ner.measure_recognizer.quantity_canonizer"
SECTIONS = ("build", "sentences", "linearity", "threads")
# Length buckets of the per-sentence table: (lowest, highest) characters.
BUCKETS = ((1, 10), (11, 20), (21, 32), (33, 48), (49, 80), (81, 160), (161, 10**9))
FINDING_FIELDS = ("word", "offset", "length", "type_", "normalized", "unit", "normalized_value", "normalized_unit")


def load_pipeline():
    """Returns (QuantityFinder, QuantityCanonizer), or exits saying which module is missing."""
    try:
        from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder
        from tavin.nlp.ner.measure_recognizer.quantity_canonizer import QuantityCanonizer
    except ImportError as e:
        print(f"bench_quantity: the quantity pipeline is not available ({type(e).__name__}: {e}).\n"
              f"It needs {FINDER_MODULE} and {CANONIZER_MODULE} built and installed "
              "(scripts/setup.sh), then: .venv/bin/python bench/bench_quantity.py", file=sys.stderr)
        sys.exit(2)
    return QuantityFinder, QuantityCanonizer


def load_corpus(path: pathlib.Path, limit: int | None) -> list[str]:
    if not path.exists() and path == CORPUS:
        subprocess.run(["bash", str(BENCH_DIR / "make_corpus.sh")], check=True)
    return load_lines(path, limit)



BUILD_PROBE = r"""
import json, statistics, sys, time
t0 = time.perf_counter()
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder
from tavin.nlp.ner.measure_recognizer.quantity_canonizer import QuantityCanonizer
t1 = time.perf_counter()
QuantityFinder()
t2 = time.perf_counter()
QuantityCanonizer()
t3 = time.perf_counter()
def median_build(cls, n=int(sys.argv[1])):
    times = []
    for _ in range(n):
        start = time.perf_counter(); cls(); times.append(time.perf_counter() - start)
    return statistics.median(times)
print(json.dumps({"import_s": t1 - t0, "first_finder_s": t2 - t1, "first_canonizer_s": t3 - t2,
                  "finder_s": median_build(QuantityFinder), "canonizer_s": median_build(QuantityCanonizer)}))
"""


def bench_build(args) -> dict:
    runs = []
    for _ in range(args.build_runs):
        out = subprocess.run([sys.executable, "-c", BUILD_PROBE, "20"], check=True, capture_output=True, text=True)
        runs.append(json.loads(out.stdout))
    result = {key: statistics.median(r[key] for r in runs) for key in runs[0]}
    print(f"\nbuild, median over {len(runs)} fresh interpreters (target: a finder under 5 ms)")
    print(f"  import of both modules      {1e3 * result['import_s']:8.2f} ms  (builds the class-level recognizers)")
    print(f"  first QuantityFinder()      {1e3 * result['first_finder_s']:8.2f} ms")
    print(f"  later QuantityFinder()      {1e3 * result['finder_s']:8.2f} ms")
    print(f"  first QuantityCanonizer()   {1e3 * result['first_canonizer_s']:8.2f} ms")
    print(f"  later QuantityCanonizer()   {1e3 * result['canonizer_s']:8.2f} ms")
    return result


def bench_sentences(finder, canonizer, corpus: list[str], args) -> dict:
    chars = sum(map(len, corpus))
    print(f"\nper sentence on the corpus: {len(corpus)} sentences, {chars / len(corpus):.1f} characters each "
          "(target: under 10 us at about 40 characters)")
    result = {}
    for name, call in (("recognize", finder.recognize), ("normalize", canonizer.normalize)):
        seconds = seconds_per_pass(call, corpus, args.rounds, args.min_seconds)
        result[name] = {"us_per_sentence": 1e6 * seconds / len(corpus), "ns_per_char": 1e9 * seconds / chars}
        print(f"  {name:<10} {result[name]['us_per_sentence']:8.2f} us per sentence, "
              f"{result[name]['ns_per_char']:7.1f} ns per character", flush=True)

    print(f"\n  {'characters':<12}{'sentences':>10}{'mean len':>9}{'recognize us':>14}{'normalize us':>14}"
          f"{'ns/char':>9}")
    result["buckets"] = []
    for low, high in BUCKETS:
        bucket = [s for s in corpus if low <= len(s) <= high]
        if not bucket:
            continue
        mean_len = sum(map(len, bucket)) / len(bucket)
        rec = seconds_per_pass(finder.recognize, bucket, args.rounds, args.min_seconds / 3) / len(bucket)
        nor = seconds_per_pass(canonizer.normalize, bucket, args.rounds, args.min_seconds / 3) / len(bucket)
        label = f"{low}-{high}" if high < 10**9 else f"{low}+"
        print(f"  {label:<12}{len(bucket):>10}{mean_len:>9.1f}{1e6 * rec:>14.2f}{1e6 * nor:>14.2f}"
              f"{1e9 * rec / mean_len:>9.1f}", flush=True)
        result["buckets"].append({"chars": label, "sentences": len(bucket), "mean_len": mean_len,
                                  "recognize_us": 1e6 * rec, "normalize_us": 1e6 * nor})
    return result


def bench_linearity(finder, canonizer, corpus: list[str], args) -> list[dict]:
    sizes = [1_000, 10_000, 100_000, 1_000_000]
    prose = "，".join(corpus)
    while len(prose) < sizes[-1]:
        prose += "，" + prose
    texts = {"prose": lambda n: prose[:n], "digits": lambda n: "7" * n}
    print("\nlinearity: seconds for one call on one text")
    print(f"  {'call':<10}{'text':<8}" + "".join(f"{s:>11,}" for s in sizes) + f"{'1M/100k':>9}")
    rows = []
    for name, call in (("recognize", finder.recognize), ("normalize", canonizer.normalize)):
        for kind, make in texts.items():
            times: list[float] = []
            for size in sizes:
                if times:
                    growth = times[-1] / times[-2] if len(times) > 1 and times[-2] > 0 else 10.0
                    if times[-1] * max(growth, 10.0) > args.linearity_stop:
                        break
                text = make(size)
                start = time.perf_counter()
                call(text)
                times.append(time.perf_counter() - start)
            cells = "".join(f"{t:>11.5f}" for t in times) + "".join(f"{'skipped':>11}" for _ in sizes[len(times):])
            growth_text = f"{times[3] / times[2]:>8.1f}x" if len(times) == 4 and times[2] > 0 else ""
            print(f"  {name:<10}{kind:<8}{cells}{growth_text}", flush=True)
            rows.append({"call": name, "text": kind, "seconds": dict(zip(map(str, sizes), times))})
    if any(len(r["seconds"]) < len(sizes) for r in rows):
        print(f"  skipped: time grew so fast that the next size was expected to take over {args.linearity_stop:g} s")
    return rows


def fields(records) -> list[tuple]:
    return [tuple(repr(getattr(r, f, None)) for f in FINDING_FIELDS) for r in records]


def bench_threads(finder, corpus: list[str], threads: int = 4) -> dict:
    texts = corpus[:5000]
    serial = [fields(finder.recognize(t)) for t in texts]
    outputs = outputs_in_threads(lambda: [fields(finder.recognize(t)) for t in texts], threads)
    same = all(out == serial for out in outputs)
    print(f"\nthreads: {threads} threads on one finder, {len(texts)} sentences each: "
          f"{'same as serial' if same else 'DIFFERENT FROM SERIAL'}")
    return {"same": same}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", action="append", choices=SECTIONS, help="run only this section (repeatable)")
    parser.add_argument("--corpus", type=pathlib.Path, default=CORPUS)
    parser.add_argument("--limit", type=int, help="use only the first N corpus sentences")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--min-seconds", type=float, default=0.5, help="least time of one timed round")
    parser.add_argument("--build-runs", type=int, default=5)
    parser.add_argument("--linearity-stop", type=float, default=10.0,
                        help="skip a longer text when its call is expected to take more seconds than this")
    parser.add_argument("--json", type=pathlib.Path, help="also write the figures to this file")
    args = parser.parse_args()
    sections = args.only or list(SECTIONS)

    quantity_finder, quantity_canonizer = load_pipeline()
    corpus = load_corpus(args.corpus, args.limit)
    finder, canonizer = quantity_finder(), quantity_canonizer()
    figures: dict[str, object] = {"python": sys.version.split()[0], "sentences": len(corpus)}
    if "build" in sections:
        figures["build"] = bench_build(args)
    if "sentences" in sections:
        figures["sentences"] = bench_sentences(finder, canonizer, corpus, args)
    if "linearity" in sections:
        figures["linearity"] = bench_linearity(finder, canonizer, corpus, args)
    if "threads" in sections:
        figures["threads"] = bench_threads(finder, corpus)
    if args.json:
        args.json.parent.mkdir(parents=True, exist_ok=True)
        args.json.write_text(json.dumps(figures, ensure_ascii=False, indent=1), encoding="utf-8")
    return 0 if figures.get("threads", {"same": True})["same"] else 1


if __name__ == "__main__":
    sys.exit(main())
