"""Serves the other tools bench_compare.py sets beside ours, over stdin/stdout, one JSON
request per line and one JSON reply per line. Runs in bench/.venv-peers (bench/setup_peers.sh):

    {"op": "run", "tool": "jionlp.money", "texts": [...], "references": [...]}
      -> {"results": [[...], ...], "errors": n}
    {"op": "time", "tool": "py.CurrencyModel", "texts": [...], "rounds": 2, "min_seconds": 0.5}
      -> {"seconds": best seconds of one pass}   (timing.seconds_per_pass, as for ours)
    {"op": "info"} -> {"versions": {...}}

Tools (each a black box, called as its documentation shows):
    py.<Model>      the Python port's model (py_port_driver.model), parse(text)
    jionlp.money    jionlp.ner.extract_money(text): [{"text", "offset": [start, end), "detail"}]
    jionlp.time     jionlp.ner.extract_time(text, time_base=reference)
    cn2an.transform cn2an.transform(text, "cn2an"): the text with its numerals in digits
    cn2an.value     cn2an.cn2an(text, "smart"): one numeral's value (run only)

A call that raises counts as finding nothing (run: an empty list and one more in "errors").
"""

from __future__ import annotations

import contextlib
import io
import json
import logging
import sys
import warnings

from timing import seconds_per_pass

REFERENCE = "2020-01-15 10:00:00"

with contextlib.redirect_stdout(io.StringIO()):  # jionlp greets on standard output
    import cn2an
    import jionlp
logging.disable(logging.CRITICAL)  # jionlp logs each text it cannot parse, with its traceback
warnings.simplefilter("ignore")  # and cn2an warns of each


def jionlp_time(text: str, reference: str | None = None):
    return jionlp.ner.extract_time(text, time_base=(reference or REFERENCE).replace("T", " "))


def cn2an_value(text: str, reference: str | None = None):
    return str(cn2an.cn2an(text, "smart"))


def tool(name: str):
    """Returns call(text, reference=None) for a tool's name."""
    if name.startswith("py."):
        from py_port_driver import model

        m = model(name[3:])
        return lambda text, reference=None: [r.text for r in m.parse(text)]
    return {
        "jionlp.money": lambda text, reference=None: jionlp.ner.extract_money(text),
        "jionlp.time": jionlp_time,
        "cn2an.transform": lambda text, reference=None: cn2an.transform(text, "cn2an"),
        "cn2an.value": cn2an_value,
    }[name]


def quiet(call):
    """Returns call that gives None where the tool raises, and prints nothing."""
    def safe(text, reference=None):
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                return call(text, reference)
        except Exception:  # the tool's own faults: no finding, the run goes on
            return None
    return safe


def handle(request: dict) -> dict:
    if request["op"] == "info":
        from importlib import metadata

        names = ("jionlp", "cn2an", "recognizers-text-suite")
        return {"versions": {n: metadata.version(n) for n in names} | {"python": sys.version.split()[0]}}
    call = quiet(tool(request["tool"]))
    texts = request["texts"]
    if request["op"] == "run":
        references = request.get("references") or [None] * len(texts)
        results = [call(t, r) for t, r in zip(texts, references)]
        return {"results": [[] if r is None else r for r in results],
                "errors": sum(r is None for r in results)}
    if request["op"] == "time":
        return {"seconds": seconds_per_pass(call, texts, request.get("rounds", 2), request.get("min_seconds", 0.0))}
    raise ValueError(f"unknown op {request['op']!r}")


def main() -> None:
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            reply = handle(json.loads(line))
        except Exception as e:
            reply = {"error": f"{type(e).__name__}: {e}"}
        sys.stdout.write(json.dumps(reply, ensure_ascii=True, default=str) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
