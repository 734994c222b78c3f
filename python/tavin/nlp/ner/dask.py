"""Corpora on a Dask cluster: each partition goes through the batch calls of
one set of finders per worker process.

    from dask.distributed import Client
    import dask.bag as db
    from tavin.nlp.ner import dask as ner_dask

    client = Client("tcp://scheduler:8786")
    texts = db.read_text("s3://corpus/*.txt").map(str.rstrip)
    findings = ner_dask.recognize(texts, recognizers=["quantities", "numerals"])   # a Bag of dicts
    findings.to_dataframe().to_parquet("findings/")

A Bag of str gives a Bag of findings, one dict per finding with the fields
`FIELDS` (text_id, recognizer, word, offset, length, type, value); a text's id
is "<partition>:<position>" unless the Bag holds (text_id, text) pairs. A
dask.dataframe Series of str gives a DataFrame of findings with those columns,
the text id being the Series' index. Needs the extra: pip install
"tavin.nlp.ner[dask]".
"""
from __future__ import annotations

import datetime as _dt
import functools

from tavin.nlp.ner import recognizers as _table

__all__ = ["FIELDS", "recognize", "findings_of"]

FIELDS = ("text_id", "recognizer", "word", "offset", "length", "type", "value")


@functools.lru_cache(maxsize=8)
def _calls(recognizers: tuple, reference, threads):
    """The batch calls of a worker process: built once per process for each
    set of arguments, then shared by every partition the process computes."""
    return _table.batch_calls(recognizers, threads, reference)


def findings_of(ids, texts, recognizers, reference=None, threads=1) -> list[dict]:
    """Returns the finding dicts of `texts` (ids beside them), recognizer by
    recognizer, in text order: what one partition yields."""
    from tavin.nlp.ner.display import value_text

    out = []
    for name, call in _calls(tuple(recognizers), reference, threads).items():
        for text_id, found in zip(ids, call(list(texts))):
            for r in found:
                out.append({"text_id": text_id, "recognizer": name, "word": r.word, "offset": r.offset,
                            "length": r.length, "type": str(r.type_), "value": value_text(r)})
    return out


def _bag_partition(part, number, recognizers, reference, threads):
    ids, texts = [], []
    for i, item in enumerate(part):
        if isinstance(item, str):
            ids.append(f"{number}:{i}")
            texts.append(item)
        else:
            text_id, text = item
            ids.append(text_id)
            texts.append(text)
    return findings_of(ids, texts, recognizers, reference, threads)


def _frame_partition(series, recognizers, reference, threads):
    import pandas as pd

    rows = findings_of(list(series.index), list(series), recognizers, reference, threads)
    return pd.DataFrame(rows, columns=list(FIELDS)).astype(_DTYPES)


_DTYPES = {"recognizer": object, "word": object, "offset": "int64", "length": "int64", "type": object,
           "value": object}


def recognize(bag_or_series, recognizers=None, reference: _dt.datetime | None = None, threads: int = 1):
    """Returns the findings of a dask Bag of texts (a Bag of dicts) or of a
    dask Series of texts (a DataFrame), computed lazily, partition by
    partition, on the workers. `threads` is the batch calls' thread count in
    each task (Dask already runs one task per worker thread)."""
    import dask
    import dask.bag as db

    names = _table.select(recognizers)
    if isinstance(bag_or_series, db.Bag):
        parts = bag_or_series.to_delayed()
        work = dask.delayed(_bag_partition, pure=True)
        return db.from_delayed([work(p, i, names, reference, threads) for i, p in enumerate(parts)])
    import dask.dataframe as dd
    import pandas as pd

    if isinstance(bag_or_series, dd.Series):
        index_dtype = bag_or_series._meta.index.dtype
        meta = pd.DataFrame({"text_id": pd.Series(dtype=index_dtype),
                             **{k: pd.Series(dtype=v) for k, v in _DTYPES.items()}})
        return bag_or_series.map_partitions(_frame_partition, names, reference, threads, meta=meta)
    raise TypeError(f"expected a dask Bag or a dask Series of str, not {type(bag_or_series).__name__}")
