"""The engines the peer runner can score, each as model name -> parse_all(texts, references).

parse_all returns, for each text, the list of results in the suites' form
({"Text", "TypeName", "Resolution", "Start", "End"}). references, one per text, are
the cases' reference times ("2016-11-07T16:12:00", or None for now); only the
date-time model reads them.

    models, close = open_engine("native")   # our tavin.nlp.ner.engine
    models["OrdinalModel"](["第三"])         # [[{"Text": "第三", "TypeName": "ordinal", ...}]]
    models["DateTimeModel"](["明天"], ["2016-11-07T16:12:00"])
    open_engine("js"), open_engine("py")    # the library's JavaScript and Python ports, black boxes
    close()
"""

from __future__ import annotations

import datetime
from typing import Any, Callable, Optional

from peer_suite import plain
from tavin.nlp.ner.engine import _model_rows

ParseAll = Callable[[list[str], Optional[list[Optional[str]]]], list[list[dict[str, Any]]]]
ENGINES = ("native", "js", "py")

# Model name -> (recognizer class, getter) of our engine, from its registry.
NATIVE_GETTERS = {library: (recognizer, getter) for _, library, recognizer, getter, _ in _model_rows}
# The models whose parse takes a reference time.
REFERENCED = {library for _, library, recognizer, _, _ in _model_rows if recognizer == "DateTimeRecognizer"}

# The models the JavaScript port has (bench/js_driver.js); it has no number range model.
# The Python port (bench/py_port_driver.py) serves the same ones.
JS_MODELS = ("NumberModel", "OrdinalModel", "PercentModel", "AgeModel", "CurrencyModel", "TemperatureModel",
             "DimensionModel", "DateTimeModel")


def native_models() -> dict[str, Any]:
    """Returns model name -> model object of our engine."""
    from tavin.nlp.ner import engine

    recognizers = {owner: getattr(engine, owner)(engine.Culture.Chinese) for owner, _ in NATIVE_GETTERS.values()}
    return {name: getattr(recognizers[owner], getter)() for name, (owner, getter) in NATIVE_GETTERS.items()}


def reference_time(text: str | None) -> datetime.datetime | None:
    """Returns a case's reference time as the naive datetime our engine takes."""
    return None if text is None else datetime.datetime.fromisoformat(text)


def native_result(r: Any) -> dict[str, Any]:
    return {"Text": r.text, "TypeName": r.type_name, "Resolution": plain(r.resolution),
            "Start": r.start, "End": r.end}


def port_result(r: dict[str, Any]) -> dict[str, Any]:
    return {"Text": r["text"], "TypeName": r["typeName"], "Resolution": r["resolution"],
            "Start": r["start"], "End": r["end"]}


def open_engine(name: str) -> tuple[dict[str, ParseAll], Callable[[], None]]:
    """Returns (model name -> parse_all, close) for the engine called name, for the models it has."""
    if name == "native":
        models = native_models()

        def native_parse_all(name, model):
            def parse_all(texts, references=None):
                if name not in REFERENCED or references is None:
                    return [[native_result(r) for r in model.parse(t)] for t in texts]
                return [[native_result(r) for r in model.parse(t, reference=reference_time(ref))]
                        for t, ref in zip(texts, references)]

            return parse_all

        return {n: native_parse_all(n, m) for n, m in models.items()}, lambda: None
    if name == "js":
        from js_port import JsPort

        port = JsPort()

        def js_parse_all(model_name):
            def parse_all(texts, references=None):
                refs = references if model_name in REFERENCED else None
                return [[port_result(r) for r in rs] for rs in port.parse(model_name, texts, refs)]

            return parse_all

        return {n: js_parse_all(n) for n in JS_MODELS}, port.close
    if name == "py":
        from py_port import PyPort

        py_port = PyPort()

        def py_parse_all(model_name):
            def parse_all(texts, references=None):
                refs = references if model_name in REFERENCED else None
                return [[port_result(r) for r in rs] for rs in py_port.parse(model_name, texts, refs)]

            return parse_all

        return {n: py_parse_all(n) for n in JS_MODELS}, py_port.close
    raise ValueError(f"unknown engine {name!r}; one of {ENGINES}")
