import threading

import pytest

import tavin.nlp.ner as ner
from tavin.nlp.ner.finding_record import FindingRecord
from tavin.nlp.ner.numeral_finder import numeral_finder as nf

KINDS = [
    ("recognize_number", "num_model"),
    ("recognize_ordinal", "ordinal_model"),
    ("recognize_percentage", "percentage_model"),
    ("recognize_age", "age_model"),
    ("recognize_currency", "currency_model"),
]


class FakeResult:
    def __init__(self, text, start, type_name, end=-1):
        self.text, self.start, self.end, self.type_name = text, start, end, type_name
        self.resolution = {"value": text}


class FakeModel:
    """Returns one result per call, at a start that depends on the kind."""

    def __init__(self, type_name, start):
        self.type_name, self.start, self.calls = type_name, start, []

    def parse(self, text):
        self.calls.append(text)
        return [FakeResult("abc", self.start, self.type_name)] if text else []


@pytest.fixture
def fake_models():
    finder = nf.NumeralFinder()
    saved = {attr: getattr(finder, attr) for _, attr in KINDS}
    fakes = {attr: FakeModel(attr, 10 - i) for i, (_, attr) in enumerate(KINDS)}
    for attr, fake in fakes.items():
        setattr(finder, attr, fake)
    yield finder, fakes
    for attr, model in saved.items():
        setattr(finder, attr, model)


def test_single_instance_built_once():
    finder = nf.NumeralFinder()
    assert nf.NumeralFinder() is finder and ner.NumeralFinder is nf.NumeralFinder
    assert nf.NumeralFinder.__name__ == "lock_func"
    assert list(vars(finder)) == [
        "num_recognizer", "quantity_finder", "num_model", "ordinal_model",
        "percentage_model", "age_model", "currency_model",
    ]
    with pytest.raises(TypeError):
        nf.NumeralFinder(1)
    assert nf.NumeralFinder() is finder


def test_recognize_orders_groups_by_kind_not_offset(fake_models):
    finder, fakes = fake_models
    found = finder.recognize("x")
    assert [r.type_ for r in found] == [attr for _, attr in KINDS]
    assert [r.offset for r in found] == [10, 9, 8, 7, 6]  # later kinds have smaller offsets
    for method, attr in KINDS:
        (only,) = getattr(finder, method)("x")
        assert only.type_ == attr


@pytest.mark.parametrize("bad", [5, b"bytes", None, ["x"]])
def test_non_strings_are_refused_before_any_model_runs(fake_models, bad):
    finder, fakes = fake_models
    for call in [finder.recognize] + [getattr(finder, m) for m, _ in KINDS] + [finder._judge_data]:
        with pytest.raises(TypeError, match="^数据类型错误$"):
            call(bad)
    assert all(not f.calls for f in fakes.values())


def test_str_subclass_and_empty_string_pass_unchanged(fake_models):
    finder, fakes = fake_models

    class Text(str):
        pass

    text = Text("x")
    finder.recognize(text)
    assert all(f.calls[0] is text for f in fakes.values())
    assert finder.recognize("") == [] and finder._judge_data("") is None


def test_parse_results_takes_length_from_text_and_keeps_resolution():
    finder = nf.NumeralFinder()
    result = FakeResult("一二三", 4, "number", end=99)
    (record,) = finder._parse_results([result])
    assert isinstance(record, nf.NumeralFinding) and isinstance(record, FindingRecord)
    assert (record.word, record.offset, record.length, record.type_) == ("一二三", 4, 3, "number")
    assert record.resolution is result.resolution
    assert finder._parse_results(iter([])) == []
    with pytest.raises(TypeError):
        finder._parse_results(5)
    with pytest.raises(AttributeError):
        finder._parse_results([object()])


def test_numeral_finding_argument_order():
    r = nf.NumeralFinding("w", 1, 2, "R", "T")
    assert (r.type_, r.resolution) == ("T", "R")
    same = nf.NumeralFinding(type_="T", resolution="R", length=2, offset=1, word="w")
    assert (same.word, same.offset, same.length, same.type_, same.resolution) == ("w", 1, 2, "T", "R")
    with pytest.raises(TypeError):
        nf.NumeralFinding("w", 1, 2, "R")


def test_docstrings():
    finder = nf.NumeralFinder()
    expected = {
        "recognize": "识别所有数字",
        "recognize_number": "识别数字--返回结果",
        "recognize_ordinal": "识别序数--返回结果",
        "recognize_percentage": "识别百分数--返回结果",
        "recognize_age": "识别年龄--返回结果",
        "recognize_currency": "识别货币--返回结果",
        "_parse_results": "处理识别结果",
        "_get_number_model": "识别数字--建模",
        "_get_ordinal_model": "识别序数--建模",
        "_get_percentage_model": "识别百分数--建模",
        "_get_age_model": "识别年龄--建模",
        "_get_currency_model": "识别货币--建模",
    }
    for name, doc in expected.items():
        assert getattr(finder, name).__doc__ == doc, name
    assert finder._judge_data.__doc__ is None
    assert nf.NumeralFinding.__doc__ is None


def test_reads_what_a_reader_sees():
    text = "他花了一千二百五十元，今年25岁，第三名，百分之五十"
    found = {(r.type_, r.word, r.offset) for r in nf.NumeralFinder().recognize(text)}
    assert ("currency", "一千二百五十元", 3) in found
    assert ("age", "25岁", 13) in found
    assert ("ordinal", "第三", 17) in found
    assert ("percentage", "百分之五十", 21) in found
    assert ("number", "一千二百五十", 3) in found
    for r in nf.NumeralFinder().recognize(text):
        assert text[r.offset:r.offset + r.length] == r.word


def test_concurrent_calls_match_serial():
    finder = nf.NumeralFinder()
    texts = ["他花了一千二百五十元", "今年25岁", "第三名", "百分之五十", "气温30摄氏度"] * 20

    def key(text):
        return [(r.word, r.offset, r.type_, r.resolution) for r in finder.recognize(text)]

    serial = [key(t) for t in texts]
    results = [None] * len(texts)

    def work(i):
        results[i] = key(texts[i])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(texts))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == serial
