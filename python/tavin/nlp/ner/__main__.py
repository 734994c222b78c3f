"""Command-line tool: recognizes the entities of each line of a text.

    python -m tavin.nlp.ner [FILE ...]

Reads FILE (or standard input) line by line and writes one JSON object per
line: the line's text and, for each recognizer the package offers, what it
found there.
"""
import argparse
import json
import sys

import tavin.nlp.ner as ner
from tavin.nlp.ner import glyph_tools


# Every field a result record of the package may carry, in a stable order.
_FIELDS = ("word", "offset", "length", "type_", "unit", "normalized", "normalized_value",
           "normalized_unit", "value", "dur_start", "dur_end", "resolution")


def _fields(record):
    return {name: getattr(record, name) for name in _FIELDS if hasattr(record, name)}


def _recognizers():
    """The recognition calls of the package, by name, in export order."""
    calls = {}
    if "QuantityCanonizer" in ner.__all__:
        calls["quantities"] = ner.QuantityCanonizer().normalize
    if "NumeralFinder" in ner.__all__:
        calls["numerals"] = ner.NumeralFinder().recognize
    if "MomentFinder" in ner.__all__:
        calls["moments"] = ner.MomentFinder().recognize
    return calls


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python -m tavin.nlp.ner", description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*", type=argparse.FileType("r", encoding="utf-8"),
                        help="text files, one sentence per line (default: standard input)")
    parser.add_argument("--fold", action="store_true", help="fold full-width characters before recognizing")
    args = parser.parse_args(argv)
    calls = _recognizers()
    for stream in args.files or [sys.stdin]:
        for line in stream:
            text = line.rstrip("\n")
            if not text:
                continue
            if args.fold:
                text = glyph_tools.process_Q2B(text)
            out = {"text": text, "folded": glyph_tools.process_Q2B(text)}
            for key, call in calls.items():
                out[key] = [_fields(r) for r in call(text)]
            print(json.dumps(out, ensure_ascii=False, default=str))
    return 0


if __name__ == "__main__":
    sys.exit(main())
