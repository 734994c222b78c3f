"""Runs code against a copy of the package that reads a word list of its own.

Started by conftest.py as `python word_list_worker.py <dir>`, where <dir> holds
a copied `tavin` tree. It imports that copy, then answers requests, one JSON
object per line on stdin ({"code": "..."}), with one JSON line each on the
original stdout: {"value": ...} or {"error": {...}}. The code is an expression,
or statements that set `result`. Records come back as tuples of their fields.
"""
import json
import math
import os
import sys
import traceback

root = os.path.abspath(sys.argv[1])
sys.path.insert(0, root)
channel = os.fdopen(os.dup(1), "w", encoding="utf-8")
sys.stdout = sys.stderr  # anything the package prints must not reach the channel

import tavin.nlp.ner  # noqa: E402

if not os.path.abspath(tavin.nlp.ner.__file__).startswith(root + os.sep):
    raise SystemExit(f"imported {tavin.nlp.ner.__file__}, not the copy in {root}")

from tavin.nlp.ner.measure_recognizer import quantity_finder as qf  # noqa: E402
from tavin.nlp.ner.measure_recognizer import quantity_canonizer as qc  # noqa: E402

_made = {}


def finder():
    """The one QuantityFinder of this process, built on first use."""
    if "finder" not in _made:
        _made["finder"] = qf.QuantityFinder()
    return _made["finder"]


def canonizer():
    if "canonizer" not in _made:
        _made["canonizer"] = qc.QuantityCanonizer()
    return _made["canonizer"]


def rec(word, offset, length, type_, normalized=None, unit=""):
    return qf.QuantityFinding(word, offset, length, type_, normalized, unit)


BASE = {
    "qf": qf,
    "qc": qc,
    "QuantityFinder": qf.QuantityFinder,
    "QuantityFinding": qf.QuantityFinding,
    "QuantityCanonizer": qc.QuantityCanonizer,
    "CanonizedFinding": qc.CanonizedFinding,
    "finder": finder,
    "canonizer": canonizer,
    "rec": rec,
    "package_dir": os.path.dirname(os.path.abspath(tavin.nlp.ner.__file__)),
}


def encode(x):
    if isinstance(x, qc.CanonizedFinding):
        return {"__tuple__": [encode(getattr(x, n)) for n in
                              ("word", "offset", "length", "type_", "unit", "normalized_value", "normalized_unit")]}
    if isinstance(x, qf.QuantityFinding):
        return {"__tuple__": [encode(getattr(x, n)) for n in
                              ("word", "offset", "length", "type_", "normalized", "unit")]}
    if isinstance(x, tuple):
        return {"__tuple__": [encode(v) for v in x]}
    if isinstance(x, list):
        return [encode(v) for v in x]
    if isinstance(x, dict):
        return {"__dict__": [[encode(k), encode(v)] for k, v in x.items()]}
    if isinstance(x, float) and math.isnan(x):
        return {"__nan__": True}
    if x is None or isinstance(x, (bool, int, float, str)):
        return x
    return {"__repr__": repr(x)}


def run(code):
    ns = dict(BASE)
    try:
        expr = compile(code, "<case>", "eval")
    except SyntaxError:
        exec(compile(code, "<case>", "exec"), ns)
        return ns.get("result")
    return eval(expr, ns)


for line in sys.stdin:
    request = json.loads(line)
    try:
        answer = {"value": encode(run(request["code"]))}
    except BaseException as e:  # relayed to the test, which re-raises it
        answer = {"error": {
            "module": type(e).__module__, "type": type(e).__name__, "message": str(e),
            "args": [a if isinstance(a, (str, int, float, type(None))) else repr(a) for a in e.args],
            "filename": getattr(e, "filename", None), "trace": traceback.format_exc(),
        }}
    channel.write(json.dumps(answer, ensure_ascii=True) + "\n")
    channel.flush()
