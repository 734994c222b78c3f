"""The command-line tool's throughput: lines per second through tavin-ner, by threads,
beside another build's tavin-ner in the same run.

    .venv/bin/python bench/bench_cli.py --baseline /path/to/other/.venv/bin/tavin-ner

Each round runs every (build, threads) pair once, in turn, so that both builds
meet the same load on the machine; a pair's figure is its best round. Two
figures per run: the tool's own rate (its summary line, from the first line
read to the last written) and the wall-clock rate of the whole process, start
and imports included; and the CPU time the process spent per line (user and
system, all threads), which a loaded machine changes far less than the rates. Output goes to /dev/null; every run reads the corpus
from a file with the same --reference.
"""
from __future__ import annotations

import argparse
import json
import pathlib
import re
import resource
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
RATE = re.compile(rb"tavin-ner: ([\d,]+) lines \(\d[\d,]* failed\) in [\d.]+ s, ([\d,]+) lines/s")


def run_once(tool: str, corpus: pathlib.Path, threads: int, extra: list[str]) -> tuple[float, float, float]:
    """Returns (the tool's own lines/s, wall-clock lines/s, CPU microseconds per line) of one run."""
    command = [tool, str(corpus), "--threads", str(threads), "--reference", "2020-01-15T10:00", *extra]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    p = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    m = RATE.search(p.stderr)
    if m is None:
        raise SystemExit(f"bench_cli: no summary from {command}: {p.stderr[-500:]!r}")
    lines = int(m.group(1).replace(b",", b""))
    return float(m.group(2).replace(b",", b"")), lines / wall, cpu / lines * 1e6


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default=str(pathlib.Path(sys.executable).with_name("tavin-ner")),
                        help="this build's tavin-ner (default: the one beside this interpreter)")
    parser.add_argument("--baseline", help="another build's tavin-ner to run beside it")
    parser.add_argument("--corpus", type=pathlib.Path, default=HERE / "corpus" / "everyday.txt")
    parser.add_argument("--repeat", type=int, default=1, help="the corpus this many times over, as one file")
    parser.add_argument("--threads", default="1,4", help="comma-separated thread counts (default 1,4)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--json", type=pathlib.Path, help="also write the figures here")
    args = parser.parse_args()

    corpus = args.corpus
    if args.repeat > 1:
        tmp = tempfile.NamedTemporaryFile(suffix=".txt", delete=False)
        data = corpus.read_bytes()
        for _ in range(args.repeat):
            tmp.write(data)
        tmp.close()
        corpus = pathlib.Path(tmp.name)
    threads = [int(t) for t in args.threads.split(",")]
    tools = {"this build": args.tool}
    if args.baseline:
        tools["baseline"] = args.baseline
    best: dict = {(name, t): (0.0, 0.0, float("inf")) for name in tools for t in threads}
    for _ in range(args.rounds):
        for t in threads:
            for name, tool in tools.items():
                own, wall, cpu = run_once(tool, corpus, t, [])
                b = best[(name, t)]
                best[(name, t)] = (max(b[0], own), max(b[1], wall), min(b[2], cpu))
    lines = sum(1 for _ in open(corpus, "rb"))
    print(f"{corpus.name} x{args.repeat}: {lines:,} lines, best of {args.rounds} rounds")
    try:
        import os

        load = " (load average %.1f %.1f %.1f on %d cores)" % (*os.getloadavg(), os.cpu_count())
    except OSError:
        load = ""
    print(f"machine{load}")
    print(f"{'build':<12}{'threads':>8}{'lines/s (tool)':>16}{'lines/s (wall)':>16}{'CPU us/line':>13}")
    for (name, t), (own, wall, cpu) in best.items():
        print(f"{name:<12}{t:>8}{own:>16,.0f}{wall:>16,.0f}{cpu:>13.1f}")
    if args.baseline:
        for t in threads:
            base = best[("baseline", t)]
            print(f"threads {t}: this build / baseline = {best[('this build', t)][0] / base[0]:.1f}x (tool), "
                  f"{best[('this build', t)][1] / base[1]:.1f}x (wall)")
        top = max(threads)
        print(f"this build at {top} threads / baseline at its best: "
              f"{best[('this build', top)][0] / max(best[('baseline', t)][0] for t in threads):.1f}x (tool)")
    if args.json:
        args.json.write_text(json.dumps({f"{n} {t}": {"tool": o, "wall": w, "cpu_us_per_line": c}
                                         for (n, t), (o, w, c) in best.items()}, indent=1))


if __name__ == "__main__":
    main()
