"""Operations of the same object: a method that a subclass, an instance
attribute or a change to the class replaces is the one that recognize,
normalize and the other composite operations call; with nothing replaced
they run in C++ and give the same records."""
import collections

import pytest

from tavin.nlp.ner import NumeralFinder
from tavin.nlp.ner.measure_recognizer.quantity_canonizer import QuantityCanonizer
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder, QuantityFinding

SENT = "长10米宽5米，高3－5米，花了15元，今年25岁，共3人，编号42"


def words(records):
    return [(r.word, r.type_, r.unit) for r in records]


@pytest.fixture(scope="module")
def plain():
    return words(QuantityFinder().recognize(SENT))


def keep_all(self, results):
    return list(results)


def no_lengths(self, sent):
    return []


def unit_x(self, word):
    return "X"


def fake_currency(self, match_results, metrometer):
    return [QuantityFinding("钱", 0, 1, metrometer, "钱", "")] if metrometer == "currency" else []


# (method replaced, replacement, what recognize gives)
CASES = [
    ("_filter_result", keep_all, lambda got: any(t == "num" for _, t, _ in got)),
    ("recognize_length", no_lengths, lambda got: all(t != "length" for _, t, _ in got)),
    ("_recognize", lambda self, units, sent, m: [], lambda got: all(t not in ("length", "person") for _, t, _ in got)),
    ("_match", lambda self, sent, pattern, m, units: [], lambda got: all(t not in ("length", "person") for _, t, _ in got)),
    ("_extract_unit", unit_x, lambda got: ("10米", "length", "X") in got),
    ("_trans_format", fake_currency, lambda got: ("钱", "currency", "") in got and ("15元", "currency", "元") not in got),
    ("_delete_duplication", lambda self, results: [r for r in results if r.type_ != "length"],
     lambda got: all(t != "length" for _, t, _ in got)),
    ("_add_qualifier", lambda self, results, sent: results[:1], lambda got: len(got) == 1),
    ("_get_metrometers", lambda self, sent: [[QuantityFinding("5米", 0, 2, "length", "5米", "米")]],
     lambda got: got == [("5米", "length", "米")]),
    ("_extract_link_word_index2text", lambda self, sent: {},
     lambda got: ("3－5米", "length", "米") not in got and ("5米", "length", "米") in got),
]


@pytest.mark.parametrize("name, replacement, holds", CASES, ids=[c[0] for c in CASES])
def test_a_subclass_override_is_called_by_recognize(plain, name, replacement, holds):
    sub = type("Sub", (QuantityFinder,), {name: replacement})
    got = words(sub().recognize(SENT))
    assert got != plain and holds(got)


@pytest.mark.parametrize("name, replacement, holds", CASES, ids=[c[0] for c in CASES])
def test_an_instance_attribute_override_is_called_by_recognize(plain, name, replacement, holds):
    f = QuantityFinder()
    setattr(f, name, replacement.__get__(f))
    got = words(f.recognize(SENT))
    assert got != plain and holds(got)
    delattr(f, name)
    assert words(f.recognize(SENT)) == plain


def test_a_subclass_that_replaces_nothing_gives_the_same_records(plain):
    class Same(QuantityFinder):
        pass

    assert words(Same().recognize(SENT)) == plain


def test_a_change_to_the_class_is_seen_and_undone(plain, monkeypatch):
    class Later(QuantityFinder):
        pass

    f = Later()
    assert words(f.recognize(SENT)) == plain
    Later._filter_result = keep_all
    assert any(t == "num" for _, t, _ in words(f.recognize(SENT)))
    del Later._filter_result
    assert words(f.recognize(SENT)) == plain
    monkeypatch.setattr(QuantityFinder, "_filter_result", keep_all)
    assert any(t == "num" for _, t, _ in words(QuantityFinder().recognize(SENT)))
    monkeypatch.undo()
    assert words(QuantityFinder().recognize(SENT)) == plain


def test_the_overrides_see_what_the_pipeline_hands_them():
    seen = []

    class Watch(QuantityFinder):
        def _merged_around_word(self, results):
            seen.append([r.word for r in results])
            return super()._merged_around_word(results)

    assert words(Watch().recognize("3到5米")) == [("3到5米", "length", "米")]
    assert seen == [["3到5米"]]


def test_a_dimension_override_is_called_by_get_metrometers():
    class Sub(QuantityFinder):
        def recognize_age(self, sent):
            return [QuantityFinding("岁", 0, 1, "age", "岁", "")]

    lists = Sub()._get_metrometers("今年25岁")
    assert len(lists) == 11 and [r.word for r in lists[2]] == ["岁"]


def test_extract_unit_override_reaches_match():
    f = QuantityFinder()
    f._extract_unit = lambda word: word[-1] + "!"
    assert [r.unit for r in f._match("5米和3吨", "\\d+[米吨]", "t", None)] == ["米!", "吨!"]


# --- the canonizer ---------------------------------------------------------------------------

@pytest.mark.parametrize("name, replacement, expected", [
    ("normalize_length", lambda self, word, unit: {"normalized_value": 1.0, "normalized_unit": "尺"},
     ("5米", "length", 1.0, "尺")),
    ("_normalize_unit_value", lambda self, word, unit, s, u: {"normalized_value": s, "normalized_unit": u},
     ("5米", "length", "length_scaler", "length_unit")),
    ("_convert_unit_to_float", lambda self, word, unit: 7, ("5米", "length", 7.0, "米")),
    ("_format_normalize_results", lambda self, found: [(r.word, r.type_, "own", "own") for r in found],
     ("5米", "length", "own", "own")),
])
def test_a_canonizer_override_is_called_by_normalize(name, replacement, expected):
    def row(r):
        return r if isinstance(r, tuple) else (r.word, r.type_, r.normalized_value, r.normalized_unit)

    sub = type("Sub", (QuantityCanonizer,), {name: replacement})
    assert [row(r) for r in sub().normalize("长5米")] == [expected]
    c = QuantityCanonizer()
    setattr(c, name, replacement.__get__(c))
    assert [row(r) for r in c.normalize("长5米")] == [expected]
    assert [row(r) for r in QuantityCanonizer().normalize("长5米")] == [("5米", "length", 5.0, "米")]


def test_a_finder_override_is_called_by_normalize():
    c = QuantityCanonizer()
    c.quantity_finder._filter_result = lambda results: [r for r in results if r.type_ != "length"]
    assert [r.word for r in c.normalize("长5米，3吨")] == ["3吨"]


# --- the numeral finder ----------------------------------------------------------------------

def test_a_numeral_kind_override_is_called_by_recognize():
    nf = NumeralFinder()
    before = [(r.word, r.type_) for r in nf.recognize("他今年25岁")]
    nf.recognize_age = lambda data: []
    try:
        got = [(r.word, r.type_) for r in nf.recognize("他今年25岁")]
    finally:
        del nf.recognize_age
    assert ("25岁", "age") in before and got == [p for p in before if p[1] != "age"]
    nf._parse_results = lambda results: ["parsed"] * len(list(results))
    try:
        assert set(nf.recognize_number("25")) == {"parsed"}
    finally:
        del nf._parse_results
    assert [(r.word, r.type_) for r in nf.recognize("他今年25岁")] == before


NUMERAL_OPERATIONS = ["recognize", "recognize_number", "recognize_ordinal", "recognize_percentage",
                      "recognize_age", "recognize_currency"]


class Refused(Exception):
    pass


@pytest.mark.parametrize("where", ["instance", "class", "subclass"])
def test_a_judge_data_override_is_asked_first_by_every_operation(where, monkeypatch):
    nf = NumeralFinder()
    judged = []

    def judge(data):
        judged.append(data)
        if data == "refuse":
            raise Refused(data)

    if where == "instance":
        monkeypatch.setattr(nf, "_judge_data", judge, raising=False)
    elif where == "class":
        monkeypatch.setattr(type(nf), "_judge_data", lambda self, data: judge(data))
    else:
        nf = type("Sub", (type(nf),), {"_judge_data": lambda self, data: judge(data)})()
    for name in NUMERAL_OPERATIONS:
        judged.clear()
        with pytest.raises(Refused):
            getattr(nf, name)("refuse")
        assert judged == ["refuse"], name
    # A check that lets anything through lets a number (not a str) reach the models.
    assert [r.word for r in nf.recognize_number("25")] == ["25"]
    judged.clear()
    with pytest.raises(Exception):
        nf.recognize_number(25)
    assert judged == [25]
    monkeypatch.undo()
    with pytest.raises(TypeError, match="数据类型错误"):
        NumeralFinder().recognize(25)


# --- a method put back on its class ----------------------------------------------------------

def _instances():
    from tavin.nlp.ner import MomentFinder
    return [QuantityFinder(), QuantityCanonizer(), NumeralFinder(), MomentFinder()]


def _own_methods(cls):
    return [(name, m) for name, m in vars(cls).items() if callable(m) and name != "__new__"]


def _methods():
    for obj in _instances():
        cls = type(obj)
        for name, _ in _own_methods(cls):
            yield pytest.param(cls, name, id=f"{cls.__name__}.{name}")


@pytest.mark.parametrize("cls, name", list(_methods()))
def test_a_method_put_back_on_its_class_is_the_same_method(cls, name, monkeypatch):
    before = vars(cls)[name]
    monkeypatch.setattr(cls, name, getattr(cls, name))
    assert vars(cls)[name] is before
    obj = cls.__new__(cls)
    assert getattr(obj, name).__self__ is obj


def test_calls_after_methods_are_put_back_give_the_same_records(monkeypatch):
    def rows(records):
        return [(r.word, r.offset, r.type_) for r in records]

    finder, canonizer, numerals, moments = _instances()
    calls = [(finder.recognize, SENT), (finder.recognize_length, SENT), (canonizer.normalize, SENT),
             (numerals.recognize_number, SENT), (moments.recognize, "明天下午三点开会")]
    before = [rows(call(text)) for call, text in calls]
    for obj in (finder, canonizer, numerals, moments):
        for name, _ in _own_methods(type(obj)):
            monkeypatch.setattr(type(obj), name, getattr(type(obj), name))
    calls = [(getattr(obj, call.__name__), text) for obj, (call, text) in
             zip((finder, finder, canonizer, numerals, moments), calls)]
    assert [rows(call(text)) for call, text in calls] == before


# --- values read only where the rules need them ------------------------------------------------

class Boom:
    def __bool__(self):
        raise ZeroDivisionError("no truth value")


def qf(word, offset, length, type_, normalized, unit):
    return QuantityFinding(word, offset, length, type_, normalized, unit)


def test_values_never_tested_do_not_fail_a_stage():
    f = QuantityFinder()
    records = [qf("5", 0, 1, Boom(), Boom(), Boom()), qf("米", 1, 1, "length", Boom(), Boom())]
    assert f._delete_duplication(records) == records
    assert f._filter_result(records) == records
    assert f._merged_link_work_unit(records, {}) == records
    assert len(f._merged_around_word(records)) == 2
    assert f._add_qualifier(records, "5米") is records


def test_a_joined_tail_is_asked_for_its_truth_value():
    f = QuantityFinder()
    records = [qf("3", 0, 1, "num", "3", ""), qf("5米", 2, 2, "length", Boom(), "米")]
    with pytest.raises(ZeroDivisionError):
        f._merged_link_work_unit(records, {1: "到"})
    lone = [qf("3", 0, 1, "num", Boom(), Boom())]
    assert f._merged_link_work_unit(lone, {1: "到"}) == lone   # a head alone is passed on untested
    with pytest.raises(ZeroDivisionError):
        f._merged_link_work_unit(lone, {1: Boom()})            # the link word is tested where a finding meets it


# --- library results ---------------------------------------------------------------------------

class Result:
    def __init__(self, resolution):
        self.text, self.start, self.resolution = "15元", 2, resolution


@pytest.mark.parametrize("resolution", ["value", "abc", ["value"], ("value",), 5])
def test_a_resolution_that_is_not_a_mapping_fails(resolution):
    with pytest.raises(TypeError):
        QuantityFinder()._trans_format([Result(resolution)], "currency")


@pytest.mark.parametrize("resolution, normalized", [
    ({"value": "15"}, "15"),
    (collections.UserDict({"value": "15"}), "15"),
    (collections.OrderedDict(unit="元"), None),
    ({}, "15元"),
    (None, "15元"),
    ("", "15元"),
])
def test_a_mapping_resolution_is_read_by_key(resolution, normalized):
    assert [r.normalized for r in QuantityFinder()._trans_format([Result(resolution)], "currency")] == [normalized]


def test_a_caller_model_with_a_bad_resolution_fails_recognize():
    f = QuantityFinder()
    f.currency_model = type("M", (), {"parse": lambda self, sent: [Result("value")]})()
    with pytest.raises(TypeError):
        f.recognize("花了15元")
