#!/usr/bin/env python3
"""Resident memory over many calls: every recognizer, repeated construction,
and calls that raise inside.

    bash bench/run.sh memory                       # a million calls of each
    .venv/bin/python bench/bench_memory.py --calls 100000

A row gives the RSS after a warm-up of 1% of the calls, after all of them,
and the growth between (target: within a few MB). Sentences cycle through a
small varied set, so every call allocates and frees results.
"""

from __future__ import annotations

import argparse
import gc
import json
import pathlib
import time

from tavin.nlp.ner import NumeralFinder, QuantityCanonizer, QuantityFinder
from tavin.nlp.ner import engine as e
from tavin.nlp.ner import glyph_tools

SENTENCES = [
    "全长约3.5公里，时速100公里，重2吨左右，共有30多人参加，面积5平方米",
    "他今年25岁，身高1.8米，体重75公斤左右，花了一千二百五十元",
    "第３名，打八折，百分之五十，零下5度，3到5米",
    "在工具菜单中选择选项，然后单击确定按钮。",
]


def rss_mb() -> float:
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096 / 2**20


def calls() -> dict:
    q, c, n = QuantityFinder(), QuantityCanonizer(), NumeralFinder()
    numbers = e.NumberRecognizer(e.Culture.Chinese)
    units = e.NumberWithUnitRecognizer(e.Culture.Chinese)
    out = {
        "QuantityFinder.recognize": q.recognize,
        "QuantityCanonizer.normalize": c.normalize,
        "NumeralFinder.recognize": n.recognize,
        "process_Q2B": glyph_tools.process_Q2B,
    }
    for r, getters in ((numbers, ("number", "ordinal", "percentage")),
                       (units, ("currency", "age", "temperature", "dimension"))):
        for g in getters:
            out[g + "_model.parse"] = getattr(r, f"get_{g}_model")().parse

    class Raising:
        def parse(self, *args):
            raise RuntimeError("from the caller's model")

    failing = QuantityFinder()
    failing.currency_model = Raising()
    model = numbers.get_number_model()

    def raising(call, *args):
        def run(_sentence):
            try:
                call(*args)
            except Exception:  # noqa: BLE001 - the error is the point
                pass
        return run

    out["error: caller's model raises"] = raising(failing.recognize, SENTENCES[0])
    out["error: parse(5)"] = raising(model.parse, 5)
    out["error: recognize(None)"] = raising(q.recognize, None)
    out["error: culture 'xx'"] = raising(e.NumberRecognizer, "xx")
    out["error: bad pattern"] = raising(q._match, "5米", "(米", "length", None)
    return out


def constructions() -> dict:
    return {
        "QuantityFinder()": QuantityFinder,
        "QuantityCanonizer()": QuantityCanonizer,
        "NumeralFinder()": NumeralFinder,
        "NumberWithUnitRecognizer()": lambda: e.NumberWithUnitRecognizer(e.Culture.Chinese),
    }


def measure(run, count: int) -> tuple[float, float, float]:
    warm = max(count // 100, 1)
    for i in range(warm):
        run(i)
    gc.collect()
    before = rss_mb()
    start = time.perf_counter()
    for i in range(count):
        run(i)
    elapsed = time.perf_counter() - start
    gc.collect()
    return before, rss_mb(), elapsed


def main() -> None:
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--calls", type=int, default=1_000_000)
    p.add_argument("--constructions", type=int, default=1_000)
    p.add_argument("--json", type=pathlib.Path)
    a = p.parse_args()
    rows = []
    print(f"{'what':34} {'count':>10} {'RSS before MB':>14} {'after MB':>9} {'growth MB':>10} {'seconds':>8}")
    work = [(name, lambda i, f=f: f(SENTENCES[i % len(SENTENCES)]), a.calls) for name, f in calls().items()]
    work += [(name, lambda i, f=f: f(), a.constructions) for name, f in constructions().items()]
    for name, run, count in work:
        before, after, elapsed = measure(run, count)
        print(f"{name:34} {count:>10,} {before:14.1f} {after:9.1f} {after - before:10.1f} {elapsed:8.1f}", flush=True)
        rows.append({"what": name, "count": count, "rss_before_mb": before, "rss_after_mb": after})
    if a.json:
        a.json.write_text(json.dumps(rows, indent=1))


if __name__ == "__main__":
    main()
