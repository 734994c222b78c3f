"""Corpora on a Dask cluster: each partition goes through the batch calls of
one set of finders per worker process.

    from dask.distributed import Client
    import dask.bag as db
    from tavin.nlp.ner import dask as ner_dask

    client = Client("tcp://scheduler:8786")
    texts = db.read_text("corpus/*.txt", include_path=True)       # (line, file) pairs
    findings = ner_dask.recognize(texts, include_path=True)       # a Bag of dicts, one per finding
    findings.to_dataframe(meta=ner_dask.meta()).to_parquet("findings/")

A Bag gives a Bag of findings, one dict per finding with the fields `FIELDS`;
a dask.dataframe Series of texts gives a DataFrame of findings indexed by the
Series' own index (a text's index on each of its findings), with the same
columns but `text_id`. The values are typed: `value` (float: the number,
amount or measure, the seconds of a duration), `value_from` and `value_to`
(the ends of a range, NaN for an open end), `start` and `end` (datetimes of a
date, a date-time or their range; NaT for a time of day alone, which
`resolution` keeps), `unit` (an ISO 4217 code, a unit symbol or the
recognizer's unit) and `approx`; `resolution` is the finding's whole value as
JSON, `source` the file a text came from. Needs the extra: pip install
"tavin.nlp.ner[dask]".
"""
from __future__ import annotations

import datetime as _dt
import functools
import json
import math
import re

from tavin.nlp.ner import recognizers as _table
from tavin.nlp.ner.finding_record import as_dict

__all__ = ["FIELDS", "recognize", "findings_of", "meta"]

FIELDS = ("text_id", "source", "recognizer", "kind", "word", "offset", "length", "value", "value_from",
          "value_to", "start", "end", "unit", "approx", "resolution")
_TEXT = "string[python]"  # holds any str (Arrow strings refuse a lone surrogate)
_DTYPES = {"source": _TEXT, "recognizer": _TEXT, "kind": _TEXT, "word": _TEXT, "offset": "int64",
           "length": "int64", "value": "float64", "value_from": "float64", "value_to": "float64",
           "start": "datetime64[ns]", "end": "datetime64[ns]", "unit": _TEXT, "approx": bool,
           "resolution": _TEXT}


@functools.lru_cache(maxsize=8)
def _calls(recognizers: tuple, reference, threads):
    """The batch calls of a worker process: built once per process for each
    set of arguments, then shared by every partition the process computes."""
    return _table.batch_calls(recognizers, threads, reference)


# --- one finding as a row --------------------------------------------------------------

def _number(v):
    """Returns v as a float, or None when it is no number."""
    if isinstance(v, bool) or v is None:
        return None
    if isinstance(v, (int, float)):
        return None if isinstance(v, float) and math.isnan(v) else float(v)
    try:
        return float(str(v).strip().rstrip("%"))
    except ValueError:
        return None


def _moment(v):
    """Returns the datetime of an ISO 8601 date or date-time text, or None
    (a time of day alone, or no date at all)."""
    if not isinstance(v, str) or len(v) < 10:
        return None
    try:
        return _dt.datetime.fromisoformat(v)
    except ValueError:
        return None


_SURROGATE = re.compile("[\ud800-\udfff]")


def _json(v) -> str:
    """Returns v as JSON text; one holding a lone surrogate, which UTF-8
    (and so Parquet or Arrow) cannot hold, keeps its text escaped."""
    text = json.dumps(v, ensure_ascii=False, default=str)
    return json.dumps(v, default=str) if _SURROGATE.search(text) else text


_MOMENTS = ("datetime", "date", "time")


def _entity_row(e) -> dict:
    kind, v = str(e.kind), e.value if isinstance(e.value, dict) else {}
    row = {"kind": kind, "word": e.text, "offset": e.offset, "length": e.length, "value": None,
           "value_from": None, "value_to": None, "start": None, "end": None, "unit": v.get("unit"),
           "approx": bool(v.get("approx", False)), "resolution": _json(e.value)}
    base = kind[:-len("_range")] if kind.endswith("_range") else kind
    if kind.endswith("_range"):
        start, end = v.get("from") or {}, v.get("to") or {}
        if base in _MOMENTS:
            row["start"], row["end"] = _moment(start.get("value")), _moment(end.get("value"))
        else:
            row["value_from"], row["value_to"] = _number(start.get("float")), _number(end.get("float"))
    elif base in _MOMENTS:
        row["start"] = _moment(v.get("value"))
    elif base == "duration":
        row["value"], row["unit"] = _number(v.get("seconds")), "s"
    elif base != "set":
        row["value"] = _number(v.get("float", v.get("value")))
    return row


def _record_row(r) -> dict:
    fields = as_dict(r)
    kind = str(fields.get("type_"))
    row = {"kind": kind, "word": r.word, "offset": r.offset, "length": r.length, "value": None,
           "value_from": None, "value_to": None, "start": None, "end": None, "unit": None, "approx": False,
           "resolution": _json({k: v for k, v in fields.items() if k not in ("word", "offset", "length", "type_")})}
    if "normalized_value" in fields:                         # QuantityCanonizer
        row["value"] = _number(fields["normalized_value"])
        row["unit"] = fields.get("normalized_unit") or fields.get("unit") or None
    elif "normalized" in fields:                             # QuantityFinder
        row["value"], row["unit"] = _number(fields["normalized"]), fields.get("unit") or None
    elif isinstance(fields.get("resolution"), dict):         # NumeralFinder
        res = fields["resolution"]
        row["value"] = _number(res.get("value"))
        row["unit"] = res.get("isoCurrency") or res.get("unit") or ("%" if kind == "percentage" else None)
    elif "dur_start" in fields:                              # MomentFinder, a range
        row["start"], row["end"] = _moment(fields["dur_start"]), _moment(fields["dur_end"])
    elif "value" in fields:                                  # MomentFinder, a point or a duration
        if kind == "duration":
            row["value"], row["unit"] = _number(fields["value"]), "s"
        else:
            row["start"] = _moment(fields["value"])
    return row


def _row(found) -> dict:
    is_entity = hasattr(found, "kind") and not hasattr(found, "type_")
    return _entity_row(found) if is_entity else _record_row(found)


def findings_of(ids, texts, recognizers, reference=None, threads=1, sources=None) -> list[dict]:
    """Returns the finding dicts of `texts` (ids beside them, and the file
    each came from, or None), in text order, recognizer by recognizer within
    a text: what one partition yields."""
    texts = list(texts)
    ids = list(ids)
    sources = [None] * len(texts) if sources is None else list(sources)
    per_name = [(name, call(texts)) for name, call in _calls(tuple(recognizers), reference, threads).items()]
    out = []
    for i, text_id in enumerate(ids):
        for name, results in per_name:
            for found in results[i]:
                row = {"text_id": text_id, "source": sources[i], "recognizer": name}
                row.update(_row(found))
                out.append(row)
    return out


def _bag_partition(part, number, recognizers, reference, threads, include_path):
    ids, texts, sources = [], [], []
    for i, item in enumerate(part):
        if isinstance(item, str):
            ids.append(f"{number}:{i}")
            texts.append(item)
            sources.append(None)
        elif include_path:
            text, path = item        # as read_text(..., include_path=True) gives them
            ids.append(f"{number}:{i}")
            texts.append(text.rstrip("\r\n"))
            sources.append(path)
        else:
            text_id, text = item
            ids.append(text_id)
            texts.append(text)
            sources.append(None)
    return findings_of(ids, texts, recognizers, reference, threads, sources)


def meta(index=None, text_id=_TEXT):
    """Returns the empty DataFrame whose columns and dtypes a DataFrame of
    findings has: for a Bag's findings (index None), with the column
    text_id of dtype `text_id`; for a Series', indexed like `index` (an
    empty pandas Index)."""
    import pandas as pd

    columns = {k: pd.Series(dtype=v) for k, v in _DTYPES.items()}
    if index is None:
        return pd.DataFrame({"text_id": pd.Series(dtype=text_id), **columns})
    return pd.DataFrame(columns, index=index)


def _frame_partition(series, recognizers, reference, threads):
    import pandas as pd

    rows = findings_of(range(len(series)), list(series), recognizers, reference, threads)
    frame = meta(series.index[:0]) if not rows else pd.DataFrame(rows, columns=list(FIELDS))
    if rows:
        positions = frame.pop("text_id").to_numpy()
        frame.index = series.index[positions]
        frame = frame.astype(_DTYPES)
    return frame


def recognize(bag_or_series, recognizers=None, reference: _dt.datetime | None = None, threads: int = 1, *,
              include_path: bool = False):
    """Returns the findings of a dask Bag of texts (a Bag of dicts) or of a
    dask Series of texts (a DataFrame), computed lazily, partition by
    partition, on the workers.

    A Bag holds texts (str), (text_id, text) pairs, or, with include_path,
    the (line, file) pairs of dask.bag.read_text(..., include_path=True).
    recognizers: names of tavin.nlp.ner.recognizers (default: the entities).
    reference: the "now" of relative dates (None: each worker's clock).
    threads: the batch calls' thread count in each task (Dask already runs
    one task per worker thread)."""
    import dask
    import dask.bag as db

    names = _table.select(recognizers)
    if isinstance(bag_or_series, db.Bag):
        parts = bag_or_series.to_delayed()
        work = dask.delayed(_bag_partition, pure=True)
        return db.from_delayed([work(p, i, names, reference, threads, include_path) for i, p in enumerate(parts)])
    import dask.dataframe as dd

    if isinstance(bag_or_series, dd.Series):
        return bag_or_series.map_partitions(_frame_partition, names, reference, threads,
                                            meta=meta(bag_or_series._meta.index[:0]))
    raise TypeError(f"expected a dask Bag or a dask Series of str, not {type(bag_or_series).__name__}")
