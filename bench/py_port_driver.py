"""Serves the Python port of the reference recognizers over stdin/stdout, one JSON request
per line and one JSON reply per line, as bench/js_driver.js does for the JavaScript port.

Runs in bench/.venv-peers (bench/setup_peers.sh), never in the engine's .venv:

    {"op": "parse", "model": "DateTimeModel", "texts": ["明天"], "reference": "2020-01-15T10:00:00"}
      -> {"results": [[{"text": "明天", "start": 0, "end": 1, "typeName": ..., "resolution": ...}]],
          "errors": {}, "seconds": 0.01}
    {"op": "info"} -> {"versions": {...}, "build_seconds": ...}

The reference is a naive wall-clock time; without one the port uses now. A text the port
raises on, or takes longer than `timeout` seconds (default 20) to parse, gets no results
and its index in "errors". Offsets are the port's: code points, end inclusive.
"""

from __future__ import annotations

import datetime
import json
import signal
import sys
import time

started = time.perf_counter()
from recognizers_date_time import DateTimeRecognizer  # noqa: E402
from recognizers_number import NumberRecognizer  # noqa: E402
from recognizers_number_with_unit import NumberWithUnitRecognizer  # noqa: E402
from recognizers_text import Culture  # noqa: E402

GETTERS = {
    "NumberModel": (NumberRecognizer, "get_number_model"),
    "OrdinalModel": (NumberRecognizer, "get_ordinal_model"),
    "PercentModel": (NumberRecognizer, "get_percentage_model"),
    "AgeModel": (NumberWithUnitRecognizer, "get_age_model"),
    "CurrencyModel": (NumberWithUnitRecognizer, "get_currency_model"),
    "TemperatureModel": (NumberWithUnitRecognizer, "get_temperature_model"),
    "DimensionModel": (NumberWithUnitRecognizer, "get_dimension_model"),
    "DateTimeModel": (DateTimeRecognizer, "get_datetime_model"),
}
recognizers: dict = {}
models: dict = {}
build_seconds = time.perf_counter() - started


class Timeout(Exception):
    pass


def on_alarm(signum, frame):
    raise Timeout()


signal.signal(signal.SIGALRM, on_alarm)


def model(name: str):
    if name not in models:
        owner, getter = GETTERS[name]
        if owner not in recognizers:
            recognizers[owner] = owner(Culture.Chinese)
        models[name] = getattr(recognizers[owner], getter)()
    return models[name]


def plain(r) -> dict:
    return {"text": r.text, "start": r.start, "end": r.end, "typeName": r.type_name,
            "resolution": r.resolution}


def parse(request: dict) -> dict:
    m = model(request["model"])
    reference = request.get("reference")
    at = datetime.datetime.fromisoformat(reference) if reference else None
    timeout = float(request.get("timeout", 20))
    results, errors = [], {}
    t0 = time.perf_counter()
    for i, text in enumerate(request["texts"]):
        signal.setitimer(signal.ITIMER_REAL, timeout)
        try:
            found = m.parse(text, at) if request["model"] == "DateTimeModel" else m.parse(text)
            results.append([plain(r) for r in found])
        except Timeout:
            results.append([])
            errors[i] = f"timeout after {timeout:g} s"
        except Exception as e:  # the port's own faults: recorded, the run goes on
            results.append([])
            errors[i] = f"{type(e).__name__}: {e}"
        finally:
            signal.setitimer(signal.ITIMER_REAL, 0)
    return {"results": results, "errors": errors, "seconds": time.perf_counter() - t0}


def info() -> dict:
    from importlib import metadata

    names = ("recognizers-text-suite", "recognizers-text-number", "recognizers-text-number-with-unit",
             "recognizers-text-date-time", "emoji", "regex")
    return {"versions": {n: metadata.version(n) for n in names} | {"python": sys.version.split()[0]},
            "build_seconds": build_seconds}


def main() -> None:
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            request = json.loads(line)
            reply = parse(request) if request["op"] == "parse" else info()
        except Exception as e:
            reply = {"error": f"{type(e).__name__}: {e}"}
        sys.stdout.write(json.dumps(reply, ensure_ascii=True, default=str) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
