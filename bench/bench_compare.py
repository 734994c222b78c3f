#!/usr/bin/env python3
"""Ours beside what a user would pick instead: accuracy on the peer suites, speed per sentence.

    bash bench/run.sh compare                        # both tables, printed and in bench/results/compare.json
    bash bench/run.sh compare --markdown             # the tables as the README shows them
    bash bench/run.sh compare --sample 200 --no-speed

The other sides, each run as a black box (only what it returns is read):
    js      the JavaScript port of the reference recognizers (bench/js_driver.js; bench/setup_js.sh)
    py      its Python port, recognizers-text-suite (bench/py_port_driver.py in bench/.venv-peers;
            bench/setup_peers.sh)
    jionlp  jionlp.ner.extract_money and extract_time        (bench/compare_driver.py, same venv)
    cn2an   cn2an.transform and cn2an.cn2an                   (bench/compare_driver.py, same venv)

Accuracy. The engine and the two ports are scored on every case of the peer suites as
tests/peer/run_peer.py scores them: a case passes when its results equal the expected ones
exactly (text, type name, start, end, resolution). jionlp and cn2an return another shape,
so they are scored only where what they return can be compared, and every side is scored
that way too:
    money, spans and amounts   CurrencyModel cases: the same spans (text, start, end) with
                               the same amounts (numerically; the currency is not compared)
    dates and times, spans     DateTimeModel cases: the same spans (text, start, end)
    numerals, value of a span  each expected result of the NumberModel cases, its text given
                               alone: the tool reads it whole to the expected value
Cases in tests/peer/known_disagreements.json are left out, as run_peer.py leaves them out.

Speed. Every side times the same sentences (--sample of them, taken evenly from the two
corpora) in its own process, one thread, the same way: a warm-up pass, then --rounds
rounds of passes (each at least --min-seconds), the best round's mean pass divided by the
number of sentences (timing.seconds_per_pass; js_driver.js's timeRounds does the same in
node). Process start and model building are not counted. The task "everything" is one
call of tavin.nlp.ner.entities for ours and, for the ports, the sum of their eight models
(which a user calls one by one to get the same kinds).
"""

from __future__ import annotations

import argparse
import decimal
import json
import os
import pathlib
import subprocess
import sys
import time
from typing import Any, Callable

from timing import load_lines, seconds_per_pass

BENCH_DIR = pathlib.Path(__file__).resolve().parent
ROOT = BENCH_DIR.parent
sys.path.insert(0, str(ROOT / "tests" / "peer"))

import peer_suite as ps  # noqa: E402
import run_peer  # noqa: E402
from engines import native_models, open_engine  # noqa: E402
from js_port import JsPort, missing_reason  # noqa: E402
from pipe_driver import PipeDriver  # noqa: E402

CORPORA = (BENCH_DIR / "corpus" / "sentences.txt", BENCH_DIR / "corpus" / "everyday.txt")
PEER_PYTHON = BENCH_DIR / ".venv-peers" / "bin" / "python"
SIDES = ("ours", "js", "py", "jionlp", "cn2an")
SIDE_NAMES = {"ours": "tavin.nlp.ner", "js": "JavaScript port", "py": "Python port", "jionlp": "jionlp",
              "cn2an": "cn2an"}
ENGINE_OF = {"ours": "native", "js": "js", "py": "py"}
PORT_MODELS = ("NumberModel", "OrdinalModel", "PercentModel", "AgeModel", "CurrencyModel", "TemperatureModel",
               "DimensionModel", "DateTimeModel")
# task -> side -> what is timed: a model name (ours and the ports), a tool of compare_driver.py,
# or "entities" / "all models".
SPEED_TASKS = {
    "numbers": {"ours": "NumberModel", "js": "NumberModel", "py": "NumberModel", "cn2an": "cn2an.transform"},
    "money": {"ours": "CurrencyModel", "js": "CurrencyModel", "py": "CurrencyModel", "jionlp": "jionlp.money"},
    "dates and times": {"ours": "DateTimeModel", "js": "DateTimeModel", "py": "DateTimeModel",
                        "jionlp": "jionlp.time"},
    "everything": {"ours": "entities", "js": "all models", "py": "all models"},
}


class Driver(PipeDriver):
    """bench/compare_driver.py in the peers' venv: one process, one JSON line each way."""

    def __init__(self) -> None:
        if not PEER_PYTHON.exists():
            raise RuntimeError(f"no {PEER_PYTHON} (run bash bench/setup_peers.sh)")
        super().__init__([str(PEER_PYTHON), str(BENCH_DIR / "compare_driver.py")], cwd=BENCH_DIR)


# ---------------------------------------------------------------- accuracy

def number(value: Any) -> Any:
    """Returns a numeric string as a Decimal ("1.50" is 1.5), anything else as it is."""
    if isinstance(value, (int, float, str)) and not isinstance(value, bool):
        try:
            return decimal.Decimal(str(value)).normalize()
        except decimal.InvalidOperation:
            return value
    return value


def spans(results: list[dict[str, Any]]) -> list[tuple]:
    return sorted((r["Text"], r["Start"], r["End"]) for r in results)


def money(results: list[dict[str, Any]]) -> list[tuple]:
    return sorted((r["Text"], r["Start"], r["End"], str(number((r.get("Resolution") or {}).get("value"))))
                  for r in results)


def jionlp_results(found: list[dict[str, Any]], with_amount: bool) -> list[dict[str, Any]]:
    """Returns jionlp's findings in the suites' shape (offset [start, end) to an inclusive end)."""
    out = []
    for f in found:
        start, stop = f["offset"]
        num = (f.get("detail") or {}).get("num")
        amount = num if isinstance(num, str) else None  # a list is a range: no single amount
        out.append({"Text": f["text"], "Start": start, "End": stop - 1,
                    "Resolution": {"value": amount} if with_amount else None})
    return out


def counted_cases(model: str, suites_dir: pathlib.Path) -> list[ps.Case]:
    known = ps.load_known_disagreements()
    return [c for c in ps.load_suite(suites_dir, model) if (model, c.input) not in known]


def lenient(pairs: list[tuple[list, list]], key: Callable) -> tuple[int, int]:
    """Returns (passed, total) over (expected, actual) pairs compared through key."""
    return sum(key(e) == key(a) for e, a in pairs), len(pairs)


def accuracy(suites_dir: pathlib.Path, driver: Driver | None, log) -> dict[str, Any]:
    """Returns {"exact": {model: {side: [passed, total]}}, "subsets": {subset: {side: [passed, total]}}}."""
    models = list(ps.SUITE_FILES)
    exact: dict[str, dict[str, Any]] = {m: {} for m in models}
    subsets: dict[str, dict[str, Any]] = {"money, spans and amounts": {}, "dates and times, spans": {},
                                          "numerals, value of a span": {}}
    currency = counted_cases("CurrencyModel", suites_dir)
    datetimes = counted_cases("DateTimeModel", suites_dir)
    numerals = [r for c in counted_cases("NumberModel", suites_dir) for r in c.expected]
    for side in ("ours", "js", "py"):
        engine = ENGINE_OF[side]
        t0 = time.perf_counter()
        try:
            scores = run_peer.run(engine, suites_dir, models)
        except (ImportError, RuntimeError) as e:
            log(f"compare: {SIDE_NAMES[side]} is not available: {e}")
            continue
        for s in scores:
            exact[s.model][side] = [s.passed, s.total]
        by_model = {s.model: {o.case.input: o.actual or [] for o in s.outcomes} for s in scores}
        if "CurrencyModel" in by_model:
            subsets["money, spans and amounts"][side] = list(lenient(
                [(c.expected, by_model["CurrencyModel"][c.input]) for c in currency], money))
        if "DateTimeModel" in by_model:
            subsets["dates and times, spans"][side] = list(lenient(
                [(c.expected, by_model["DateTimeModel"][c.input]) for c in datetimes], spans))
        parse_alls, close = open_engine(engine)
        try:
            read = parse_alls["NumberModel"]([r["Text"] for r in numerals], None)
        finally:
            close()
        subsets["numerals, value of a span"][side] = [
            sum(len(rs) == 1 and rs[0]["Text"] == r["Text"].lower()
                and number(rs[0]["Resolution"]["value"]) == number(r["Resolution"]["value"])
                for r, rs in zip(numerals, read)), len(numerals)]
        log(f"compare: accuracy of {SIDE_NAMES[side]} in {time.perf_counter() - t0:.1f} s")
    if driver is not None:
        found = driver.request({"op": "run", "tool": "jionlp.money", "texts": [c.input for c in currency]})["results"]
        subsets["money, spans and amounts"]["jionlp"] = list(lenient(
            [(c.expected, jionlp_results(f, True)) for c, f in zip(currency, found)], money))
        found = driver.request({"op": "run", "tool": "jionlp.time", "texts": [c.input for c in datetimes],
                                "references": [c.reference for c in datetimes]})["results"]
        subsets["dates and times, spans"]["jionlp"] = list(lenient(
            [(c.expected, jionlp_results(f, False)) for c, f in zip(datetimes, found)], spans))
        values = driver.request({"op": "run", "tool": "cn2an.value", "texts": [r["Text"] for r in numerals]})["results"]
        subsets["numerals, value of a span"]["cn2an"] = [
            sum(v != [] and number(v) == number(r["Resolution"]["value"]) for r, v in zip(numerals, values)),
            len(numerals)]
    return {"exact": exact, "subsets": subsets}


# ---------------------------------------------------------------- speed

def sample_sentences(n: int) -> list[str]:
    """Returns n sentences taken evenly from the corpora, half from each."""
    out = []
    for i, path in enumerate(CORPORA):
        lines = load_lines(path, None)
        want = n // len(CORPORA) + (i < n % len(CORPORA))
        step = max(len(lines) // max(want, 1), 1)
        out += lines[::step][:want]
    return out


def speed(texts: list[str], rounds: int, min_seconds: float, driver: Driver | None, log) -> dict[str, dict]:
    """Returns task -> side -> microseconds per sentence."""
    per_model: dict[str, dict[str, float]] = {"ours": {}, "js": {}, "py": {}}
    ours = native_models()
    for m in PORT_MODELS:
        per_model["ours"][m] = seconds_per_pass(ours[m].parse, texts, rounds, min_seconds)
    from tavin.nlp.ner import entities

    per_model["ours"]["entities"] = seconds_per_pass(entities, texts, rounds, min_seconds)
    log("compare: timed ours")
    if missing_reason() is None:
        with JsPort() as port:
            for m in PORT_MODELS:
                per_model["js"][m] = min(port.time(m, texts, rounds, min_seconds)["round_seconds"])
        log("compare: timed the JavaScript port")
    if driver is not None:
        for m in PORT_MODELS:
            per_model["py"][m] = driver.request({"op": "time", "tool": f"py.{m}", "texts": texts,
                                                 "rounds": rounds, "min_seconds": min_seconds})["seconds"]
            log(f"compare: timed the Python port's {m}")
    tools = {}
    if driver is not None:
        for tool in ("jionlp.money", "jionlp.time", "cn2an.transform"):
            tools[tool] = driver.request({"op": "time", "tool": tool, "texts": texts,
                                          "rounds": rounds, "min_seconds": min_seconds})["seconds"]
        log("compare: timed jionlp and cn2an")
    out: dict[str, dict] = {}
    for task, what in SPEED_TASKS.items():
        row = {}
        for side, name in what.items():
            if side not in per_model:
                seconds = tools.get(name)
            elif name == "all models":
                seconds = sum(per_model[side][m] for m in PORT_MODELS) if per_model[side] else None
            else:
                seconds = per_model[side].get(name)
            if seconds is not None:
                row[side] = 1e6 * seconds / len(texts)
        out[task] = row
    return out


# ---------------------------------------------------------------- tables

def rate(cell: Any) -> str:
    if not cell:
        return "n/a"
    passed, total = cell
    return f"{100.0 * passed / total:.1f}% ({passed}/{total})" if total else "n/a"


def micro(value: float | None) -> str:
    if value is None:
        return "n/a"
    return f"{value:,.0f} µs" if value >= 100 else f"{value:.1f} µs" if value >= 1 else f"{value:.2f} µs"


def table(head: list[str], rows: list[list[str]], markdown: bool) -> str:
    if markdown:
        lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
        lines += ["| " + " | ".join(r) + " |" for r in rows]
        return "\n".join(lines)
    widths = [max(len(str(r[i])) for r in [head] + rows) for i in range(len(head))]
    return "\n".join("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip() for r in [head] + rows)


def render(results: dict[str, Any], markdown: bool) -> str:
    head = [""] + [SIDE_NAMES[s] for s in SIDES]
    parts = []
    if "accuracy" in results:
        acc = results["accuracy"]
        rows = [[f"{m} suite, exact"] + [rate(acc["exact"][m].get(s)) for s in SIDES] for m in acc["exact"]]
        rows += [[name] + [rate(cells.get(s)) for s in SIDES] for name, cells in acc["subsets"].items()]
        parts.append(table(["accuracy"] + head[1:], rows, markdown))
    if "speed" in results:
        rows = [[f"{task}, per sentence"] + [micro(cells.get(s)) for s in SIDES]
                for task, cells in results["speed"].items()]
        parts.append(table([f"speed ({results['sentences']} sentences, 1 thread)"] + head[1:], rows, markdown))
    return "\n\n".join(parts)


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--suites", help="peer-suites folder (default: $TAVIN_PEER_SUITES or ../shared/peer-suites)")
    parser.add_argument("--sample", type=int, default=400, help="corpus sentences to time (default 400)")
    parser.add_argument("--rounds", type=int, default=2, help="timed rounds per side and task (default 2)")
    parser.add_argument("--min-seconds", type=float, default=0.5, help="least time of one round (default 0.5)")
    parser.add_argument("--no-accuracy", action="store_true")
    parser.add_argument("--no-speed", action="store_true")
    parser.add_argument("--markdown", action="store_true", help="print the tables in Markdown")
    parser.add_argument("--json", type=pathlib.Path, help="also write the figures here")
    args = parser.parse_args(argv)

    def log(message: str) -> None:
        print(message, file=sys.stderr, flush=True)

    try:
        driver: Driver | None = Driver()
        versions = driver.request({"op": "info"})["versions"]
    except RuntimeError as e:
        log(f"compare: no Python port, jionlp or cn2an: {e}")
        driver, versions = None, {}
    results: dict[str, Any] = {"versions": versions, "load_average_before": os.getloadavg()[0]}
    try:
        if not args.no_accuracy:
            suites_dir = ps.find_suites_dir(args.suites)
            if suites_dir is None:
                log("compare: no peer-suites folder (give --suites or $TAVIN_PEER_SUITES)")
                return 2
            results["accuracy"] = accuracy(suites_dir, driver, log)
        if not args.no_speed:
            texts = sample_sentences(args.sample)
            results["sentences"] = len(texts)
            results["speed"] = speed(texts, args.rounds, args.min_seconds, driver, log)
    finally:
        if driver is not None:
            driver.close()
    results["load_average_after"] = os.getloadavg()[0]
    print(render(results, args.markdown))
    log(f"compare: load average {results['load_average_before']:.1f} before, {results['load_average_after']:.1f} after")
    if args.json:
        args.json.parent.mkdir(parents=True, exist_ok=True)
        args.json.write_text(json.dumps(results, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
