"""tavin.nlp.ner.dask on a LocalCluster of two worker processes: the same
findings as a serial run, one set of finders per worker process."""
import pathlib

import pytest

distributed = pytest.importorskip("dask.distributed", reason="needs the dask extra (scripts/setup.sh installs it)")
import dask.bag as db  # noqa: E402
import dask.dataframe as dd  # noqa: E402
import pandas as pd  # noqa: E402

from tavin.nlp.ner import dask as ner_dask  # noqa: E402

SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "samples" / "sentences.txt"
TEXTS = SAMPLE.read_text(encoding="utf-8").splitlines() * 25 + ["", "长\ud800宽5米"]
NAMES = ("quantities", "numerals")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  worker_dashboard_address=None) as cluster, distributed.Client(cluster) as c:
        yield c


def serial(texts, ids):
    return ner_dask.findings_of(ids, texts, NAMES)


def key(rows):
    return sorted((str(r["text_id"]), r["recognizer"], r["offset"], r["length"], r["word"], r["type"], r["value"])
                  for r in rows)


def test_bag_equals_serial_run(client):
    bag = db.from_sequence(TEXTS, npartitions=6)
    got = ner_dask.recognize(bag, recognizers=NAMES).compute()
    ids, offset = [], 0
    for i, part in enumerate(bag.to_delayed()):
        n = len(part.compute())
        ids += [f"{i}:{j}" for j in range(n)]
        offset += n
    assert key(got) == key(serial(TEXTS, ids))
    assert set(got[0]) == set(ner_dask.FIELDS)
    # Each worker process built its finders once, whatever the partitions it ran.
    built = client.run(lambda: ner_dask._calls.cache_info().currsize)
    assert len(built) == 2 and all(n <= 1 for n in built.values())


def test_bag_of_id_text_pairs(client):
    pairs = [(f"doc{i}", t) for i, t in enumerate(TEXTS)]
    got = ner_dask.recognize(db.from_sequence(pairs, npartitions=4), recognizers=NAMES).compute()
    assert key(got) == key(serial(TEXTS, [p[0] for p in pairs]))


def test_series_gives_a_dataframe_of_findings(client):
    texts = TEXTS[:-1]  # pandas' Arrow strings cannot hold a lone surrogate
    series = dd.from_pandas(pd.Series(texts, index=pd.RangeIndex(100, 100 + len(texts))), npartitions=5)
    frame = ner_dask.recognize(series, recognizers=NAMES)
    assert list(frame.columns) == list(ner_dask.FIELDS)
    got = frame.compute()
    assert key(got.to_dict("records")) == key(serial(texts, list(range(100, 100 + len(texts)))))


def test_refuses_what_it_cannot_map():
    with pytest.raises(TypeError, match="Bag or a dask Series"):
        ner_dask.recognize(TEXTS)
    with pytest.raises(ValueError, match="recognizer"):
        ner_dask.recognize(db.from_sequence(TEXTS), recognizers=["dates"])
