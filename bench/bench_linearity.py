#!/usr/bin/env python3
"""Time against text length for every entry point on adversarial texts.

    bash bench/run.sh linearity                     # 10 KB to 10 MB
    .venv/bin/python bench/bench_linearity.py --max-chars 1000000 --only QuantityFinder

Each text is one piece repeated to the length (runs of one digit, one numeral,
零, 万, 点, 分之, 度, 米, %, link words, qualifier words, digits alternating
with units). A row gives the seconds of one call at each length and the
growth from the second-largest length to the largest: for a linear entry
point it is the ratio of the lengths (10). A length is skipped once one
call at the length before it took more than --stop seconds (the cell reads
"-"), so a superlinear entry point does not stall the table.
"""

from __future__ import annotations

import argparse
import json
import pathlib
import time

from tavin.nlp.ner import NumeralFinder, QuantityCanonizer, QuantityFinder, entities
from tavin.nlp.ner import engine as e
from tavin.nlp.ner import glyph_tools

PIECES = {
    "digit": "1",
    "numeral": "五",
    "零": "零",
    "万": "万",
    "点": "点",
    "分之": "三分之",
    "度": "5度",
    "米": "米",
    "%": "5%",
    "到到到": "到",
    "qualifiers": "约左右以上",
    "digit-unit": "1米2吨3岁",
    "1万": "1万",
    "prose": "全长约3.5公里，时速100公里，重2吨左右，共有30多人参加。",
}


def entry_points() -> dict:
    q, c, n = QuantityFinder(), QuantityCanonizer(), NumeralFinder()
    points = {
        "QuantityFinder.recognize": q.recognize,
        "QuantityCanonizer.normalize": c.normalize,
        "NumeralFinder.recognize": n.recognize,
        "process_Q2B": glyph_tools.process_Q2B,
        "remove_punctuation": glyph_tools.remove_punctuation,
        "entities": entities,
        "entities(alternatives=True)": lambda text: entities(text, alternatives=True),
    }
    numbers = e.NumberRecognizer(e.Culture.Chinese)
    units = e.NumberWithUnitRecognizer(e.Culture.Chinese)
    for r, getters in ((numbers, ("number", "ordinal", "percentage")),
                       (units, ("currency", "age", "temperature", "dimension"))):
        for g in getters:
            points[g + "_model.parse"] = getattr(r, f"get_{g}_model")().parse
    return points


def seconds(call, text: str) -> float:
    start = time.perf_counter()
    call(text)
    return time.perf_counter() - start


def main() -> None:
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--max-chars", type=int, default=10_000_000)
    p.add_argument("--stop", type=float, default=20.0, help="skip longer texts after a call this slow")
    p.add_argument("--only", action="append", help="entry points whose name contains this (repeatable)")
    p.add_argument("--pieces", help="comma-separated piece names (default: all)")
    p.add_argument("--json", type=pathlib.Path)
    a = p.parse_args()
    lengths = [n for n in (10_000, 100_000, 1_000_000, 10_000_000) if n <= a.max_chars]
    pieces = a.pieces.split(",") if a.pieces else list(PIECES)
    points = {k: v for k, v in entry_points().items() if not a.only or any(o in k for o in a.only)}
    header = f"{'entry point':28} {'text':11}" + "".join(f"{n:>12,}" for n in lengths) + "   growth"
    print("seconds of one call against text length (characters)")
    print(header)
    rows = []
    for name, call in points.items():
        for piece in pieces:
            times: list[float | None] = []
            for n in lengths:
                if times and (times[-1] is None or times[-1] > a.stop):
                    times.append(None)
                    continue
                text = (PIECES[piece] * (n // len(PIECES[piece]) + 1))[:n]
                times.append(seconds(call, text))
            done = [t for t in times if t is not None]
            growth = f"{done[-1] / max(done[-2], 1e-9):7.1f}x" if len(done) >= 2 else "      -"
            cells = "".join(f"{t:12.4f}" if t is not None else f"{'-':>12}" for t in times)
            print(f"{name:28} {piece:11}{cells}   {growth}", flush=True)
            rows.append({"entry_point": name, "text": piece, "lengths": lengths, "seconds": times})
    if a.json:
        a.json.write_text(json.dumps(rows, indent=1))


if __name__ == "__main__":
    main()
