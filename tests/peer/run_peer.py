#!/usr/bin/env python3
"""Scores an engine on the reference library's Chinese test cases, model by model.

    python3 tests/peer/run_peer.py                 # our engine, against tests/peer/floors.json
    python3 tests/peer/run_peer.py -v              # and show every failing case as a diff
    python3 tests/peer/run_peer.py --engine js     # the JavaScript port (bash bench/setup_js.sh first)
    python3 tests/peer/run_peer.py --engine py     # the Python port (bash bench/setup_peers.sh first)
    python3 tests/peer/run_peer.py --model OrdinalModel --suites /path/to/peer-suites

The suites are found as --suites, else $TAVIN_PEER_SUITES, else ../shared/peer-suites
beside the repository. Cases listed in known_disagreements.json are reported apart and
not counted. Exit status: 0 when every model meets its floor, 1 when one falls below,
2 when the suites or the engine cannot be had.
"""

from __future__ import annotations

import argparse
import json
import pathlib
import signal
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import peer_suite as ps  # noqa: E402
from engines import ENGINES, open_engine  # noqa: E402


def run(engine: str, suites_dir: pathlib.Path, models: list[str]) -> list[ps.ModelScore]:
    """Returns the score of each model the engine has, in the order given."""
    known = ps.load_known_disagreements()
    cases = {m: ps.load_suite(suites_dir, m) for m in models}
    for suite, text in ps.stale_disagreements(known, cases):
        print(f"run_peer: known_disagreements.json lists {suite} {text!r}, which is no case", file=sys.stderr)
    parse_alls, close = open_engine(engine)
    try:
        for m in models:
            if m not in parse_alls:
                print(f"run_peer: the {engine} engine has no {m}; not scored", file=sys.stderr)
        return [ps.score_model(m, cases[m], parse_alls[m], known) for m in models if m in parse_alls]
    finally:
        close()


def report(scores: list[ps.ModelScore], floors: dict[str, float] | None, verbose: bool, out=sys.stdout) -> bool:
    """Prints the table (and with verbose the failing cases); returns True when all floors are met."""
    ok = True
    print(f"{'model':<18}{'passed':>8}{'cases':>7}{'rate':>9}{'floor':>9}", file=out)
    for s in scores:
        floor = None if floors is None else floors.get(s.model, 0.0)
        below = floor is not None and not s.meets(floor)
        ok &= not below
        floor_text = "" if floor is None else f"{floor:8.1f}%"
        mark = "  BELOW FLOOR" if below else ""
        print(f"{s.model:<18}{s.passed:>8}{s.total:>7}{s.rate:>8.1f}%{floor_text:>9}{mark}", file=out)
    all_passed = sum(s.passed for s in scores)
    all_total = sum(s.total for s in scores)
    print(f"{'all':<18}{all_passed:>8}{all_total:>7}{100.0 * all_passed / max(all_total, 1):>8.1f}%", file=out)

    disagreements = [(o, reason) for s in scores for o, reason in s.disagreements]
    if disagreements:
        print(f"\nknown disagreements, not counted ({len(disagreements)}):", file=out)
        for outcome, reason in disagreements:
            state = "matches the suite" if outcome.passed else "differs from the suite"
            print(f"  {outcome.case.model} {json.dumps(outcome.case.input, ensure_ascii=False)}: "
                  f"{reason} [{state}]", file=out)
    if verbose:
        for s in scores:
            for outcome in s.failures:
                print("\n" + ps.render_failure(outcome), file=out)
    return ok


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", choices=ENGINES, default="native")
    parser.add_argument("--suites", help="peer-suites folder (default: $TAVIN_PEER_SUITES or ../shared/peer-suites)")
    parser.add_argument("--model", action="append", choices=list(ps.SUITE_FILES),
                        help="score only this model (repeatable)")
    parser.add_argument("-v", "--verbose", action="store_true", help="show each failing case as a diff")
    floors_group = parser.add_mutually_exclusive_group()
    floors_group.add_argument("--floors", type=pathlib.Path,
                              help="floors file (default: tests/peer/floors.json for the native engine, none for the ports)")
    floors_group.add_argument("--no-floors", action="store_true", help="report only, never fail on a floor")
    args = parser.parse_args(argv)

    suites_dir = ps.find_suites_dir(args.suites)
    if suites_dir is None:
        print("run_peer: no peer-suites folder (give --suites or $TAVIN_PEER_SUITES)", file=sys.stderr)
        return 2
    models = args.model or list(ps.SUITE_FILES)
    try:
        scores = run(args.engine, suites_dir, models)
    except (ImportError, RuntimeError) as e:
        print(f"run_peer: the {args.engine} engine is not available: {e}", file=sys.stderr)
        return 2

    floors = None
    if not args.no_floors:
        if args.floors is not None:
            floors = ps.load_floors(args.floors)
        elif args.engine == "native":
            floors = ps.load_floors()
    print(f"engine {args.engine}, suites {suites_dir}")
    ok = report(scores, floors, args.verbose)
    return 0 if ok else 1


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head
    sys.exit(main())
