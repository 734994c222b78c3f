#!/usr/bin/env python3
"""Speed and memory of the engine (tavin.nlp.ner.engine), beside the JavaScript port.

    bash bench/run.sh engine                     # sets everything up, then runs this
    .venv/bin/python bench/bench_engine.py --only throughput --limit 5000

Measures, all single-threaded unless said otherwise:
  throughput  sentences per second per model (numbers, units, date-times) on the corpus and
              on the peer-suite inputs, ours timed from Python, the JS port timed inside node
              on the same list in the same run, and the ratio ours/JS (target: at least 30x
              on every model the port has; it has no number range model, which is timed alone);
  build       time and resident memory of the first construction of the recognizers and
              all their models, in a fresh interpreter (targets: < 20 ms, < 30 MB);
  linearity   parse time of 1k to 1M-character texts: prose, a run of one digit,
              a run of one numeral, a run of number-and-unit phrases, a run of dates and
              times written with digits and 年月日点 only, a run of 大于 and a run of
              range phrases (target: 1M well under 1 s);
  threads     four threads parsing at once give the serial results, and how much faster
              they finish than one thread doing the same work (the GIL is released in parse);
  moment      MomentFinder().recognize per corpus sentence beside the date-time model's own
              parse, and one call on 1M characters of prose and of dates and times.
"""

from __future__ import annotations

import argparse
import json
import pathlib
import statistics
import subprocess
import sys
import threading
import time

from timing import date_digits, load_lines, outputs_in_threads, seconds_per_pass

BENCH_DIR = pathlib.Path(__file__).resolve().parent
REPO_ROOT = BENCH_DIR.parent
sys.path.insert(0, str(REPO_ROOT / "tests" / "peer"))

import engines  # noqa: E402
import js_port  # noqa: E402
import peer_suite  # noqa: E402

MODELS = list(peer_suite.SUITE_FILES)
CORPUS = BENCH_DIR / "corpus" / "sentences.txt"
RATIO_TARGET = 30.0
SECTIONS = ("throughput", "build", "linearity", "threads", "moment")



def peer_inputs(suites_dir: pathlib.Path) -> list[str]:
    """Returns the distinct inputs of the suites both engines have, in suite order.

    The same sentences for every model, so the range model's cost compares with the others'.
    """
    seen: dict[str, None] = {}
    for model in engines.JS_MODELS:
        for case in peer_suite.load_suite(suites_dir, model):
            seen.setdefault(case.input, None)
    return list(seen)



def js_seconds_per_pass(port: js_port.JsPort, model: str, texts: list[str], rounds: int, budget: float) -> float:
    """As seconds_per_pass, timed inside node; slow models get fewer rounds to stay within budget."""
    probe = port.time(model, texts[: max(1, len(texts) // 20)], rounds=1, min_seconds=0)
    estimate = min(probe["round_seconds"]) * len(texts) / max(1, len(texts) // 20)
    rounds = max(1, min(rounds, int(budget / max(estimate, 1e-9))))
    return min(port.time(model, texts, rounds=rounds, min_seconds=0)["round_seconds"])


def ranged_models() -> dict[str, object]:
    """Returns "<unit model> ranges" -> the model of NumberWithUnitRecognizer(..., ranges=True), for the
    unit models, or nothing on a build without the keyword."""
    from tavin.nlp.ner import engine

    try:
        recognizer = engine.NumberWithUnitRecognizer(engine.Culture.Chinese, ranges=True)
    except TypeError:
        return {}
    return {f"{name} ranges": getattr(recognizer, getter)()
            for name, (owner, getter) in engines.NATIVE_GETTERS.items() if owner == "NumberWithUnitRecognizer"}


def bench_throughput(models, port, corpora, args) -> list[dict]:
    rows = []
    ranged = ranged_models()
    for corpus_name, texts in corpora.items():
        chars = sum(map(len, texts))
        print(f"\nthroughput on {corpus_name}: {len(texts)} sentences, {chars / len(texts):.1f} characters each",
              flush=True)
        print(f"{'model':<18}{'ours sent/s':>14}{'us/sent':>9}{'JS sent/s':>12}{'ours/JS':>9}  target {RATIO_TARGET:.0f}x")
        for name in MODELS:
            ours = seconds_per_pass(models[name].parse, texts, args.rounds, args.min_seconds)
            row = {"corpus": corpus_name, "model": name, "sentences": len(texts),
                   "ours_sent_per_s": len(texts) / ours}
            line = f"{name:<18}{row['ours_sent_per_s']:>14,.0f}{1e6 * ours / len(texts):>9.2f}"
            if port is not None and name in engines.JS_MODELS:
                theirs = js_seconds_per_pass(port, name, texts, args.rounds, args.js_budget)
                row["js_sent_per_s"] = len(texts) / theirs
                row["ratio"] = theirs / ours
                verdict = "ok" if row["ratio"] >= RATIO_TARGET else "BELOW"
                line += f"{row['js_sent_per_s']:>12,.0f}{row['ratio']:>8.1f}x  {verdict}"
            elif port is not None:
                line += f"{'-':>12}{'-':>9}  (no JS model)"
            print(line, flush=True)
            rows.append(row)
        # The interval readings of the unit models, timed beside their defaults.
        for name, model in ranged.items():
            ours = seconds_per_pass(model.parse, texts, args.rounds, args.min_seconds)
            row = {"corpus": corpus_name, "model": name, "sentences": len(texts),
                   "ours_sent_per_s": len(texts) / ours}
            print(f"{name:<18}{row['ours_sent_per_s']:>14,.0f}{1e6 * ours / len(texts):>9.2f}", flush=True)
            rows.append(row)
    return rows


BUILD_PROBE = r"""
import json, sys, time
sys.path.insert(0, sys.argv[1])
import engines  # the adapters only; the engine module itself loads below

def memory():
    fields = {}
    with open("/proc/self/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                fields[key] = int(value.split()[0]) * 1024
    return fields

m0 = memory(); t0 = time.perf_counter()
import tavin.nlp.ner.engine
t1 = time.perf_counter(); m1 = memory()
models = engines.native_models()
t2 = time.perf_counter(); m2 = memory()
for model in models.values():
    model.parse("他花了一千二百五十元，今年25岁，第三名，百分之五十，气温30摄氏度，全长3.5公里")
t3 = time.perf_counter(); m3 = memory()
again = engines.native_models()
t4 = time.perf_counter()
print(json.dumps({"import_s": t1 - t0, "build_s": t2 - t1, "first_parse_s": t3 - t2, "second_build_s": t4 - t3,
                  "import_rss": m1["VmRSS"] - m0["VmRSS"], "build_rss": m2["VmRSS"] - m1["VmRSS"],
                  "build_hwm": m2["VmHWM"] - m1["VmHWM"], "first_parse_rss": m3["VmRSS"] - m2["VmRSS"],
                  "total_rss": m3["VmRSS"]}))
"""


def bench_build(port, args) -> dict:
    """Runs the construction probe in fresh interpreters and reports the median of the runs."""
    runs = []
    for _ in range(args.build_runs):
        out = subprocess.run([sys.executable, "-c", BUILD_PROBE, str(REPO_ROOT / "tests" / "peer")],
                             check=True, capture_output=True, text=True).stdout
        runs.append(json.loads(out))
    result = {key: statistics.median(r[key] for r in runs) for key in runs[0]}
    mb = 1 / (1024 * 1024)
    print(f"\nbuild, fresh interpreter, median of {len(runs)} runs (targets: < 20 ms, < 30 MB)")
    print(f"  import of the module       {1e3 * result['import_s']:8.2f} ms  {result['import_rss'] * mb:7.2f} MB RSS")
    print(f"  recognizers + {len(MODELS)} models     {1e3 * result['build_s']:8.2f} ms  {result['build_rss'] * mb:7.2f} MB RSS"
          f"  (peak +{result['build_hwm'] * mb:.2f} MB)")
    print(f"  first parse on each model  {1e3 * result['first_parse_s']:8.2f} ms  "
          f"{result['first_parse_rss'] * mb:7.2f} MB RSS")
    ready = result["import_s"] + result["build_s"] + result["first_parse_s"]
    ready_rss = result["import_rss"] + result["build_rss"] + result["first_parse_rss"]
    print(f"  all three: ready to parse  {1e3 * ready:8.2f} ms  {ready_rss * mb:7.2f} MB RSS")
    print(f"  a second construction      {1e3 * result['second_build_s']:8.2f} ms")
    print(f"  interpreter total RSS      {result['total_rss'] * mb:8.2f} MB")
    if port is not None:
        info = port.info()
        result["js_build_s"] = info["build_seconds"]
        print(f"  JS port: require + recognizers {1e3 * info['build_seconds']:.1f} ms, "
              f"node RSS {info['rss_bytes'] * mb:.1f} MB")
    return result


def long_texts(corpus: list[str], size: int) -> dict[str, str]:
    """Returns texts of exactly size characters: prose, one digit, one numeral, number-and-unit phrases,
    dates and times of digits and 年月日点 alone, a comparison word with no number, and dense ranges."""
    prose = "。".join(corpus)
    while len(prose) < size:
        prose += "。" + prose
    return {
        "prose": prose[:size],
        "digit 1": "1" * size,
        "numeral 一": "一" * size,
        "phrases": ("共3.5公里，价格1.5亿元，百分之五十，第三名，25岁，30摄氏度；" * (size // 30 + 1))[:size],
        "dates": date_digits(size),
        "comparisons": ("大于" * (size // 2 + 1))[:size],
        "ranges": ("大于10小于20，一到五个，1000以上，比三十大；" * (size // 25 + 1))[:size],
    }


def predicted_seconds(times: list[float]) -> float:
    """Returns the expected time of a text ten times longer, from the growth seen so far."""
    growth = times[-1] / times[-2] if len(times) > 1 and times[-2] > 0 else 10.0
    return times[-1] * max(growth, 10.0)


def bench_linearity(models, corpus, args) -> list[dict]:
    print("\nlinearity: seconds per parse of one text (target: 1M characters well under 1 s)")
    sizes = [1_000, 10_000, 100_000, 1_000_000]
    print(f"{'model':<18}{'text':<12}" + "".join(f"{s:>11,}" for s in sizes) + f"{'1M/100k':>9}{'found':>8}")
    texts_by_size = {size: long_texts(corpus, size) for size in sizes}
    rows = []
    for name in MODELS:
        for kind in texts_by_size[sizes[0]]:
            times, found = [], 0
            for size in sizes:
                if times and predicted_seconds(times) > args.linearity_stop:
                    break  # growing faster than linear: the next size would take minutes
                start = time.perf_counter()
                found = len(models[name].parse(texts_by_size[size][kind]))
                times.append(time.perf_counter() - start)
            cells = "".join(f"{t:>11.5f}" for t in times) + "".join(f"{'skipped':>11}" for _ in sizes[len(times):])
            growth = f"{times[3] / times[2]:>8.1f}x" if len(times) == 4 and times[2] > 0 else f"{'':>9}"
            print(f"{name:<18}{kind:<12}{cells}{growth}{found:>8}", flush=True)
            rows.append({"model": name, "text": kind, "seconds": dict(zip(map(str, sizes), times)), "found": found})
    if any(len(row["seconds"]) < len(sizes) for row in rows):
        print(f"  skipped: time grew so fast that the next size was expected to take over {args.linearity_stop:g} s")
    return rows


def bench_moment(models, corpus: list[str], args) -> dict:
    """MomentFinder().recognize per sentence beside the date-time model, and on 1M-character texts."""
    from tavin.nlp.ner.moment_finder.moment_finder import MomentFinder

    finder = MomentFinder()
    model = models["DateTimeModel"]
    per_sentence = {
        "MomentFinder().recognize": seconds_per_pass(lambda t: MomentFinder().recognize(t), corpus, args.rounds,
                                                     args.min_seconds),
        "finder.recognize (held)": seconds_per_pass(finder.recognize, corpus, args.rounds, args.min_seconds),
        "date-time model parse": seconds_per_pass(model.parse, corpus, args.rounds, args.min_seconds),
    }
    found = sum(len(finder.recognize(t)) for t in corpus)
    print(f"\nmoment: {len(corpus)} corpus sentences, {found} findings")
    print(f"{'call':<34}{'us/sent':>10}{'sent/s':>12}")
    for name, seconds in per_sentence.items():
        print(f"{name:<34}{1e6 * seconds / len(corpus):>10.2f}{len(corpus) / seconds:>12,.0f}")
    texts = long_texts(corpus, 1_000_000)
    long_rows = {}
    # Steady state, as a corpus job sees it: one untimed call first (the allocator's first
    # growth), then the best of a few; the two texts alternate so load drifts hit both.
    rounds = max(3, args.rounds)
    print(f"{'1M characters, best of ' + str(rounds):<34}{'seconds':>10}{'found':>8}")
    for name, call in (("finder.recognize", finder.recognize), ("date-time model parse", model.parse)):
        best = {kind: float("inf") for kind in ("prose", "dates")}
        found_in = {kind: len(call(texts[kind])) for kind in best}
        for _ in range(rounds):
            for kind in best:
                start = time.perf_counter()
                call(texts[kind])
                best[kind] = min(best[kind], time.perf_counter() - start)
        for kind in best:
            long_rows[f"{name} {kind}"] = {"seconds": best[kind], "found": found_in[kind]}
            print(f"{name + ', ' + kind:<34}{best[kind]:>10.4f}{found_in[kind]:>8}")
        long_rows[f"{name} dates/prose"] = {"ratio": best["dates"] / best["prose"]}
        print(f"{name + ', dates / prose':<34}{best['dates'] / best['prose']:>10.2f}", flush=True)
    return {"us_per_sentence": {k: 1e6 * v / len(corpus) for k, v in per_sentence.items()},
            "found": found, "long_texts": long_rows}


def rendered(model, texts: list[str]) -> list[str]:
    return [peer_suite.canonical([engines.native_result(r) for r in model.parse(t)]) for t in texts]


def parallel_speedup(parse, texts: list[str], threads: int) -> float:
    """Returns how much faster `threads` threads run `threads` passes of parse over texts than one thread."""
    def one_pass() -> None:
        for text in texts:
            parse(text)

    one_pass()
    start = time.perf_counter()
    for _ in range(threads):
        one_pass()
    serial_seconds = time.perf_counter() - start
    barrier = threading.Barrier(threads)

    def work() -> None:
        barrier.wait()
        one_pass()

    workers = [threading.Thread(target=work) for _ in range(threads)]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    return serial_seconds / (time.perf_counter() - start)


def bench_threads(models, texts: list[str], long_text: str, threads: int = 4) -> list[dict]:
    """Checks concurrent results against serial ones, and times parse-only loops on many threads."""
    print(f"\nthreads: {threads} threads at once on one shared model; 'same' compares the results of "
          f"{len(texts)} sentences with serial ones;")
    print(f"speed-up = serial time / {threads}-thread time for the same work, on those sentences and on "
          f"{len(long_text):,}-character texts (> 1 only when parse runs without the GIL)")
    print(f"{'model':<18}{'same':>6}{'sentences':>11}{'long texts':>12}")
    rows = []
    for name in MODELS:
        model = models[name]
        serial = rendered(model, texts)
        outputs = outputs_in_threads(lambda: rendered(model, texts), threads)
        same = all(out == serial for out in outputs)
        short_speedup = parallel_speedup(model.parse, texts, threads)
        long_speedup = parallel_speedup(model.parse, [long_text] * 20, threads)
        print(f"{name:<18}{'yes' if same else 'NO':>6}{short_speedup:>10.1f}x{long_speedup:>11.1f}x", flush=True)
        rows.append({"model": name, "same": same, "speedup_sentences": short_speedup,
                     "speedup_long": long_speedup})
    return rows


def set_up(args) -> tuple[list[str], js_port.JsPort | None]:
    """Makes the corpus and the JS port when missing; returns the corpus and the port (or None)."""
    if not args.corpus.exists() and args.corpus == CORPUS:
        subprocess.run(["bash", str(BENCH_DIR / "make_corpus.sh")], check=True)
    corpus = load_lines(args.corpus, args.limit)
    port = None
    if not args.no_js:
        if js_port.missing_reason():
            subprocess.run(["bash", str(BENCH_DIR / "setup_js.sh")], check=False)
        reason = js_port.missing_reason()
        if reason:
            print(f"bench_engine: no JS comparison: {reason}", file=sys.stderr)
        else:
            port = js_port.JsPort()
    return corpus, port


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", action="append", choices=SECTIONS, help="run only this section (repeatable)")
    parser.add_argument("--corpus", type=pathlib.Path, default=CORPUS)
    parser.add_argument("--limit", type=int, help="use only the first N corpus sentences")
    parser.add_argument("--suites", help="peer-suites folder (default as tests/peer/run_peer.py)")
    parser.add_argument("--no-js", action="store_true", help="skip the JavaScript port")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--min-seconds", type=float, default=0.3, help="least time of one timed round of ours")
    parser.add_argument("--js-budget", type=float, default=60.0,
                        help="seconds of JS timing per model and corpus beyond which fewer rounds are run")
    parser.add_argument("--build-runs", type=int, default=5)
    parser.add_argument("--linearity-stop", type=float, default=10.0,
                        help="skip a longer text when its parse is expected to take more seconds than this")
    parser.add_argument("--json", type=pathlib.Path, help="also write the figures to this file")
    args = parser.parse_args()
    sections = args.only or list(SECTIONS)

    try:
        models = engines.native_models()
    except ImportError as e:
        print(f"bench_engine: tavin.nlp.ner.engine is not installed ({e}); "
              "build it with scripts/setup.sh and run .venv/bin/python bench/bench_engine.py", file=sys.stderr)
        return 2
    corpus, port = set_up(args)
    corpora = {"corpus": corpus}
    suites_dir = peer_suite.find_suites_dir(args.suites)
    if suites_dir is not None:
        corpora["peer-suite inputs"] = peer_inputs(suites_dir)
    else:
        print("bench_engine: no peer suites found, timing the corpus only", file=sys.stderr)

    figures: dict[str, object] = {"python": sys.version.split()[0]}
    if port is not None:
        figures["js"] = port.info()["versions"]
        print(f"JS port: {figures['js']}")
    try:
        if "throughput" in sections:
            figures["throughput"] = bench_throughput(models, port, corpora, args)
        if "build" in sections:
            figures["build"] = bench_build(port, args)
        if "linearity" in sections:
            figures["linearity"] = bench_linearity(models, corpus, args)
        if "threads" in sections:
            figures["threads"] = bench_threads(models, corpus[:5000] + corpora.get("peer-suite inputs", []),
                                               long_texts(corpus, 100_000)["prose"])
        if "moment" in sections:
            figures["moment"] = bench_moment(models, corpus, args)
    finally:
        if port is not None:
            port.close()
    if args.json:
        args.json.parent.mkdir(parents=True, exist_ok=True)
        args.json.write_text(json.dumps(figures, ensure_ascii=False, indent=1), encoding="utf-8")
    if not all(row["same"] for row in figures.get("threads", [])):
        print("bench_engine: concurrent parses differ from serial ones", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
