"""tavin.nlp.ner.dask on a LocalCluster of two worker processes: the same
findings as a serial run, one set of finders per worker process, typed value
columns, the reference carried to the workers, and the README's block run
as it is written."""
import datetime
import json
import math
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

distributed = pytest.importorskip("dask.distributed", reason="needs the dask extra (scripts/setup.sh installs it)")
import dask.bag as db  # noqa: E402
import dask.dataframe as dd  # noqa: E402
import pandas as pd  # noqa: E402

from tavin.nlp.ner import dask as ner_dask  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "samples" / "sentences.txt"
TEXTS = SAMPLE.read_text(encoding="utf-8").splitlines() * 25 + ["", "长\ud800宽5米"]
NAMES = ("entities", "quantities", "numerals")
# Far from any day the tests run on, so a reference that is dropped shows.
REFERENCE = datetime.datetime(2020, 1, 15, 9, 0)


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  worker_dashboard_address=None) as cluster, distributed.Client(cluster) as c:
        yield c


def serial(texts, ids, names=NAMES, **kwargs):
    return ner_dask.findings_of(ids, texts, names, **kwargs)


def key(rows):
    def plain(v):
        return None if v is None or (isinstance(v, float) and math.isnan(v)) or v is pd.NaT else v

    return sorted(tuple(str(plain(r[f])) for f in ner_dask.FIELDS if f in r) for r in rows)


def test_bag_equals_serial_run(client):
    bag = db.from_sequence(TEXTS, npartitions=6)
    got = ner_dask.recognize(bag, recognizers=NAMES).compute()
    ids = []
    for i, part in enumerate(bag.to_delayed()):
        ids += [f"{i}:{j}" for j in range(len(part.compute()))]
    assert key(got) == key(serial(TEXTS, ids))
    assert {r["recognizer"] for r in got} == set(NAMES)
    assert all(list(r) == list(ner_dask.FIELDS) for r in got)
    # Each worker process built its finders once, whatever the partitions it ran.
    built = client.run(lambda: ner_dask._calls.cache_info().currsize)
    assert len(built) == 2 and all(n <= 1 for n in built.values())


def test_bag_of_id_text_pairs(client):
    pairs = [(f"doc{i}", t) for i, t in enumerate(TEXTS)]
    got = ner_dask.recognize(db.from_sequence(pairs, npartitions=4), recognizers=NAMES).compute()
    assert key(got) == key(serial(TEXTS, [p[0] for p in pairs]))


def test_read_text_pairs_keep_their_file(client, tmp_path):
    (tmp_path / "a.txt").write_text("长5米\n花了15元\n", encoding="utf-8")
    (tmp_path / "b.txt").write_text("重3吨\r\n", encoding="utf-8")
    lines = db.read_text(str(tmp_path / "*.txt"), include_path=True)
    got = ner_dask.recognize(lines, include_path=True).compute()
    assert sorted((pathlib.Path(r["source"]).name, r["word"], r["kind"], r["offset"], r["value"], r["unit"])
                  for r in got) == [("a.txt", "15元", "money", 2, 15.0, "CNY"),
                                    ("a.txt", "5米", "dimension", 1, 5.0, "m"),
                                    ("b.txt", "3吨", "dimension", 1, 3.0, "t")]


def test_values_are_typed_and_the_resolution_kept_as_json():
    text = "约3.5公里，花了15元，至少100公斤，为期三天，明天下午三点，2016年以前，排队5到10分钟"
    rows = {r["word"]: r for r in serial([text], ["t"], ("entities",), reference=REFERENCE)}
    expected = {  # word: (kind, value, value_from, value_to, start, end, unit, approx)
        "约3.5公里": ("dimension", 3.5, None, None, None, None, "km", True),
        "15元": ("money", 15.0, None, None, None, None, "CNY", False),
        "至少100公斤": ("dimension_range", None, 100.0, None, None, None, "kg", False),
        "三天": ("duration", 259200.0, None, None, None, None, "s", False),
        "明天下午三点": ("datetime", None, None, None, datetime.datetime(2020, 1, 16, 15), None, None, False),
        "2016年以前": ("date_range", None, None, None, None, datetime.datetime(2016, 1, 1), None, False),
        "5到10分钟": ("duration_range", None, 300.0, 600.0, None, None, "s", False),
    }
    fields = ("kind", "value", "value_from", "value_to", "start", "end", "unit", "approx")
    assert {w: tuple(r[f] for f in fields) for w, r in rows.items()} == expected
    assert json.loads(rows["约3.5公里"]["resolution"]) == {"value": "3.5", "float": 3.5, "unit": "km",
                                                        "quantity": "length", "approx": True}
    canonized = serial(["长5米"], ["t"], ("quantities",))
    assert [(r["value"], r["unit"], json.loads(r["resolution"])) for r in canonized] == [
        (5.0, "米", {"unit": "米", "normalized_value": 5.0, "normalized_unit": "米"})]


@pytest.mark.parametrize("names", [("entities",), ("moments",)])
def test_the_reference_reaches_the_workers(client, names):
    bag = db.from_sequence(["明天下午三点开会"] * 4, npartitions=2)
    got = ner_dask.recognize(bag, recognizers=names, reference=REFERENCE).compute()
    assert [r["start"] for r in got] == [datetime.datetime(2020, 1, 16, 15)] * 4
    series = dd.from_pandas(pd.Series(["明天下午三点开会"] * 4), npartitions=2)
    frame = ner_dask.recognize(series, recognizers=names, reference=REFERENCE).compute()
    assert frame["start"].tolist() == [pd.Timestamp("2020-01-16 15:00")] * 4


def test_series_gives_a_dataframe_indexed_by_its_texts(client):
    texts = TEXTS[:-1]  # pandas' Arrow strings cannot hold a lone surrogate
    index = pd.Index([f"doc-{i}" for i in range(len(texts))], name="article")
    series = dd.from_pandas(pd.Series(texts, index=index), npartitions=5)
    frame = ner_dask.recognize(series, recognizers=NAMES)
    assert list(frame.columns) == [f for f in ner_dask.FIELDS if f != "text_id"]
    got = frame.compute()
    assert got.index.name == "article"
    assert key(got.reset_index().rename(columns={"article": "text_id"}).to_dict("records")) == \
        key(serial(texts, list(index)))
    assert str(got["value"].dtype) == "float64" and str(got["start"].dtype).startswith("datetime64")
    # Joined back to the texts by the index (the entities' words are the text as written).
    joined = got[got.recognizer == "entities"].join(pd.Series(texts, index=index, name="body"))
    assert len(joined) > 100
    assert all(b[o:o + n] == w for b, o, n, w in zip(joined.body, joined.offset, joined.length, joined.word))


def test_refuses_what_it_cannot_map():
    with pytest.raises(TypeError, match="Bag or a dask Series"):
        ner_dask.recognize(TEXTS)
    with pytest.raises(ValueError, match="recognizer"):
        ner_dask.recognize(db.from_sequence(TEXTS), recognizers=["dates"])


def readme_block():
    """Returns the README's Dask block and the output shown after it (a text block)."""
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    body = r"((?:(?!```).)*)"  # a block's text: anything but a fence
    blocks = re.findall(rf"```python\n{body}```\n```text\n{body}```", readme, flags=re.S)
    (found,) = [b for b in blocks if "ner_dask.recognize" in b[0]]
    return found


def test_the_readme_block_runs_as_written(tmp_path):
    block, output = readme_block()
    expected = output.splitlines()
    assert expected
    (tmp_path / "samples").mkdir()
    shutil.copy(SAMPLE, tmp_path / "samples")
    # -c, as a notebook or a prompt runs it (a script needs the __main__ guard of multiprocessing).
    done = subprocess.run([sys.executable, "-c", block], cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr[-3000:]
    assert done.stdout.splitlines() == expected
    written = pd.read_parquet(tmp_path / "findings")
    assert str(written["value"].dtype) == "float64" and len(written) > 10
