#!/usr/bin/env python3
"""What the engine finds in real text, and how that changes from one build to another.

    bash bench/run.sh findings --save bench/results/findings-before.json   # on the old build
    bash bench/run.sh findings --against bench/results/findings-before.json  # on the new one

Runs every model of tavin.nlp.ner.engine (and, where the unit recognizer takes it, the
interval readings of `ranges=True`) over the corpora, by default the help pages
(corpus/sentences.txt) and the news and shopping reviews (corpus/everyday.txt), and prints
the findings per corpus and model. `--save` keeps them all; `--against` compares with a saved run: per model the
counts before and after, how many findings are new, lost or read differently, and a
seeded random sample of sentences with new findings (`--sample`, default 50), each with
its new findings, for judging by eye. Speed is not measured here.

A finding is (sentence, start, end, text, type, resolution); the date-time model parses
against a fixed reference time, so two runs on the same corpus compare exactly.
"""

from __future__ import annotations

import argparse
import datetime
import json
import pathlib
import random
import sys
from collections import Counter
from typing import Any

from timing import load_lines

BENCH_DIR = pathlib.Path(__file__).resolve().parent
CORPORA = (BENCH_DIR / "corpus" / "sentences.txt", BENCH_DIR / "corpus" / "everyday.txt")
REFERENCE = datetime.datetime(2026, 1, 1, 12, 0)
RANGES = "ranges"  # suffix of the model names read with ranges=True


def models() -> dict[str, Any]:
    """Returns model name -> parse(text) for every model of the engine."""
    from tavin.nlp.ner import engine

    out: dict[str, Any] = {}
    owners: dict[str, Any] = {}
    for _, library, owner, getter, _ in engine._model_rows:
        if owner not in owners:
            owners[owner] = getattr(engine, owner)(engine.Culture.Chinese)
        model = getattr(owners[owner], getter)()
        if owner == "DateTimeRecognizer":
            out[library] = lambda text, m=model: m.parse(text, REFERENCE)
        else:
            out[library] = model.parse
        if owner == "NumberWithUnitRecognizer":
            try:
                ranged = getattr(engine.NumberWithUnitRecognizer(engine.Culture.Chinese, ranges=True), getter)()
            except TypeError:  # a build without the interval readings
                continue
            out[f"{library}+{RANGES}"] = ranged.parse
    return out


def find_all(sentences: list[str]) -> dict[str, list[list[Any]]]:
    """Returns model name -> findings, each [sentence index, start, end, text, type, resolution]."""
    found: dict[str, list[list[Any]]] = {}
    for name, parse in models().items():
        rows = found.setdefault(name, [])
        for i, sentence in enumerate(sentences):
            for r in parse(sentence):
                rows.append([i, r.start, r.end, r.text, r.type_name, r.resolution])
    return found


def key(finding: list[Any]) -> str:
    return json.dumps(finding, ensure_ascii=False, sort_keys=True, default=str)


def compare(before: dict, after: dict, corpora: dict[str, list[str]], sample: int, seed: int) -> dict:
    """Prints the change from `before` to `after` per corpus and model, and a sample of new findings.

    Both are corpus name -> model name -> findings.
    """
    print(f"{'corpus':<14}{'model':<28}{'before':>8}{'after':>8}{'new':>7}{'lost':>7}{'reread':>8}")
    new_by_sentence: dict[tuple[str, int], list[tuple[str, list[Any]]]] = {}
    lost_by_sentence: dict[tuple[str, int], list[tuple[str, list[Any]]]] = {}
    summary: dict[str, dict] = {}
    for corpus in corpora:
        was, now = before.get(corpus, {}), after.get(corpus, {})
        for name in sorted(set(was) | set(now)):
            # Interval readings new to a build compare with the default readings
            # of the same model: what is new is then what the keyword changes.
            plain = name.removesuffix(f"+{RANGES}")
            old = {key(f): f for f in was.get(name, was.get(plain, []) if name not in was else [])}
            new = {key(f): f for f in now.get(name, [])}
            spans_old = Counter((f[0], f[1], f[2]) for f in old.values())
            added = [f for k, f in new.items() if k not in old]
            removed = [f for k, f in old.items() if k not in new]
            # A finding over a span the old run also had, read to another value.
            reread = sum(1 for f in added if spans_old[(f[0], f[1], f[2])])
            for f in added:
                new_by_sentence.setdefault((corpus, f[0]), []).append((name, f))
            for f in removed:
                lost_by_sentence.setdefault((corpus, f[0]), []).append((name, f))
            summary.setdefault(corpus, {})[name] = {"before": len(old), "after": len(new), "new": len(added),
                                                    "lost": len(removed), "reread": reread}
            print(f"{corpus:<14}{name:<28}{len(old):>8}{len(new):>8}{len(added):>7}{len(removed):>7}{reread:>8}")

    def show(title: str, by_sentence: dict, count: int) -> list[dict]:
        picked = sorted(random.Random(seed).sample(sorted(by_sentence), min(count, len(by_sentence))))
        print(f"\n{title}: {len(picked)} of {len(by_sentence)} sentences (seed {seed})")
        shown = []
        for n, (corpus, i) in enumerate(picked, 1):
            print(f"{n:>3}. [{corpus}] {corpora[corpus][i]}")
            for name, f in by_sentence[(corpus, i)]:
                print(f"       {name}: {f[3]!r} [{f[1]},{f[2]}] {json.dumps(f[5], ensure_ascii=False)}")
            shown.append({"corpus": corpus, "sentence": corpora[corpus][i],
                          "findings": [[name, f] for name, f in by_sentence[(corpus, i)]]})
        return shown

    return {
        "models": summary,
        "new_sample": show("sentences with new findings", new_by_sentence, sample),
        "lost_sample": show("sentences with lost findings", lost_by_sentence, sample),
    }


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", type=pathlib.Path, action="append",
                        help="a sentence file (repeatable; default: the corpora that exist)")
    parser.add_argument("--limit", type=int, help="only the first N sentences of each corpus")
    parser.add_argument("--save", type=pathlib.Path, help="write every finding to this file")
    parser.add_argument("--against", type=pathlib.Path, help="compare with the findings saved in this file")
    parser.add_argument("--sample", type=int, default=50, help="sentences with new findings to list")
    parser.add_argument("--seed", type=int, default=2026)
    parser.add_argument("--json", type=pathlib.Path, help="write the counts (and the comparison) here")
    args = parser.parse_args()

    paths = args.corpus or [p for p in CORPORA if p.exists()]
    corpora = {p.stem: load_lines(p, args.limit) for p in paths}
    found = {name: find_all(sentences) for name, sentences in corpora.items()}
    print(", ".join(f"{len(s)} sentences of {name}" for name, s in corpora.items()))
    report: dict[str, Any] = {"sentences": {n: len(s) for n, s in corpora.items()},
                              "counts": {c: {m: len(f) for m, f in by.items()} for c, by in found.items()}}
    if args.save:
        args.save.write_text(json.dumps({"findings": found}, ensure_ascii=False))
        print(f"findings saved to {args.save}")
    if args.against:
        saved = json.loads(args.against.read_text())["findings"]
        report["comparison"] = compare(saved, found, corpora, args.sample, args.seed)
    else:
        for corpus, counts in report["counts"].items():
            for name, count in counts.items():
                print(f"{corpus:<14}{name:<28}{count:>8}")
    if args.json:
        args.json.write_text(json.dumps(report, ensure_ascii=False, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
