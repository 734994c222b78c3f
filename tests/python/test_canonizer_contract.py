"""Contract of QuantityCanonizer and CanonizedFinding.

Number reading and the kind operations run on the shipped canonizer (they use
only its "normalizer" tables, which these cases name); the behaviour of
special tables runs over word lists of the test's own (see conftest.py).
"""
import copy
import math
import pickle

import pytest

from quantity_helpers import words
from tavin.nlp.ner.finding_record import FindingRecord
from tavin.nlp.ner.measure_recognizer.quantity_canonizer import CanonizedFinding, QuantityCanonizer
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder, QuantityFinding


class StrSub(str):
    pass


def crow(r):
    return (r.word, r.offset, r.length, r.type_, r.unit, r.normalized_value, r.normalized_unit)


# --- CanonizedFinding -----------------------------------------------------------------------

def test_record_fields_and_defaults():
    r = CanonizedFinding("5米", 1, 2, "length", "米")
    assert crow(r) == ("5米", 1, 2, "length", "米", None, None)
    assert isinstance(r, FindingRecord)
    full = CanonizedFinding("5米", 1, 2, "length", "米", 5.0, "米")
    assert crow(full) == ("5米", 1, 2, "length", "米", 5.0, "米")
    named = CanonizedFinding(normalized_unit="米", unit="米", type_="length", length=2, offset=1, word="5米",
                             normalized_value=5.0)
    assert crow(named) == crow(full)
    odd = CanonizedFinding(None, "x", 2.5, 7, None, normalized_value="not checked")
    assert crow(odd) == (None, "x", 2.5, 7, None, "not checked", None)
    full.normalized_value = 1
    assert full.normalized_value == 1


@pytest.mark.parametrize("copy_of", [copy.copy, copy.deepcopy, lambda r: pickle.loads(pickle.dumps(r))])
def test_record_copies_and_pickles_like_a_plain_object(copy_of):
    # Results cross process boundaries (multiprocessing) and get copied like any plain record.
    r = CanonizedFinding("5米", 1, 2, "length", "米", 5.0, "米")
    c = copy_of(r)
    assert type(c) is CanonizedFinding and c is not r and crow(c) == crow(r)


@pytest.mark.parametrize("args, kwargs", [
    (("5米", 1, 2, "length"), {}),                                  # unit is required
    (("5米", 1, 2, "length", "米", 5.0, "米", "x"), {}),
    (("5米", 1, 2, "length", "米"), {"normalized": 5.0}),
    (("5米", 1, 2, "length", "米"), {"unit": "again"}),
])
def test_record_argument_errors(args, kwargs):
    with pytest.raises(TypeError):
        CanonizedFinding(*args, **kwargs)


@pytest.mark.parametrize("bad", [5, 5.0, b"m", StrSub("米"), ["米"]])
def test_record_standard_unit_must_be_exactly_str_or_none(bad):
    with pytest.raises(TypeError, match="normalized_unit"):
        CanonizedFinding("5米", 1, 2, "length", "米", 5.0, bad)
    with pytest.raises(TypeError, match="normalized_unit"):
        CanonizedFinding("5米", 1, 2, "length", "米", normalized_unit=bad)


# --- The shipped word list ------------------------------------------------------------------

def test_done_when_sentence(shipped_canonizer):
    # Each finding carries a qualifier, a 多 or a time prefix, so none has a bare number to scale.
    got = shipped_canonizer.normalize("全长约3.5公里，时速100公里，重2吨左右，共有30多人参加，面积5平方米")
    assert [crow(r) for r in got] == [
        ("约3.5公里", 2, 6, "length", "公里", None, None),
        ("时速100公里", 9, 7, "speed", "公里/时速", None, None),
        ("2吨左右", 18, 4, "weight", "吨", None, None),
        ("30多人", 25, 4, "person", "人", None, None),
        ("5平方米", 34, 4, "area", "平方米", None, None),
    ]
    assert all(type(r) is CanonizedFinding for r in got)


def test_bare_numbers_are_scaled(shipped_canonizer):
    got = shipped_canonizer.normalize("长5千米，重3.5公斤，速度20米每秒，共有1,200人，功率75kW")
    assert [crow(r) for r in got] == [
        ("5千米", 1, 3, "length", "千米", 5000.0, "米"),
        ("3.5公斤", 6, 5, "weight", "公斤", 3.5, "千克"),
        ("20米每秒", 14, 5, "speed", "米每秒", 72.0, "千米每小时"),
        ("1,200人", 22, 6, "person", "人", 1200.0, "人"),
        ("75kW", 31, 4, "power", "kW", None, None),
    ]
    assert type(got[0].normalized_value) is float


def test_empty_and_numberless_sentences(shipped_canonizer):
    assert shipped_canonizer.normalize("") == []
    assert shipped_canonizer.normalize(sent="今天天气很好") == []


@pytest.mark.parametrize("word, unit, value", [
    ("1e3米", "米", 1000.0),
    ("1E+3米", "米", 1000.0),
    ("1.5e-3米", "米", 0.0015),
    ("1_000米", "米", 1000.0),
    ("1,500米", "米", 1500.0),
    ("1,2,3米", "米", 123.0),          # every ASCII comma goes
    ("１２米", "米", 12.0),              # full-width digits
    ("٥米", "米", 5.0),
    ("𝟓米", "米", 5.0),
    (" 5\u3000米", "米", 5.0),          # white space around the number, ideographic space included
    ("\u00a05\t", "", 5.0),
    ("\x855\u2028", "", 5.0),          # non-ASCII white space (NEL, line separator) is stripped
    ("+5米", "米", 5.0),
    ("-5米", "米", -5.0),
    (".5米", "米", 0.5),
    ("5.米", "米", 5.0),
    ("5米5米", "米", 55.0),             # every occurrence of the unit goes, not only a trailing one
    ("1e3e", "e", 13.0),                # ... which may be part of the number
    ("1e400米", "米", math.inf),        # beyond the double range: infinity
    ("-1e400", "", -math.inf),
    ("inf米", "米", math.inf),
    ("-Infinity", "", -math.inf),
    ("iNf", "", math.inf),
])
def test_convert_reads_like_python_float(shipped_canonizer, word, unit, value):
    got = shipped_canonizer._convert_unit_to_float(word, unit)
    assert type(got) is float and got == value
    assert shipped_canonizer._convert_unit_to_float(unit=unit, word=word) == value


@pytest.mark.parametrize("word", ["nan米", "NaN米", "-nan米"])
def test_convert_reads_nan(shipped_canonizer, word):
    assert math.isnan(shipped_canonizer._convert_unit_to_float(word, "米"))


@pytest.mark.parametrize("word, unit", [
    ("1，500米", "米"),                 # the full-width comma stays
    ("30多米", "米"),
    ("五米", "米"),
    ("约5米", "米"),
    ("5米左右", "米"),
    ("3到5米", "米"),
    ("3-5米", "米"),
    ("5 5米", "米"),
    ("1__000米", "米"),
    ("_1000米", "米"),
    ("1000_米", "米"),
    ("0x10", ""),
    ("1e", ""),
    ("", ""),
    ("米米米5", "米米"),                # removal is left to right without overlap: 米5 stays
    ("\x1c5", ""),                     # float() strips only " \t\n\v\f\r" of ASCII, though
    ("5\x1f", ""),                     # str.isspace() calls U+001C..U+001F white space
    ("时速100公里", "公里/时速"),
    ("5", None),
    (5, "米"),
    (None, None),
])
def test_convert_gives_none_and_never_raises(shipped_canonizer, word, unit):
    assert shipped_canonizer._convert_unit_to_float(word, unit) is None


@pytest.mark.parametrize("method, word, unit, expected", [
    ("normalize_length", "5千米", "千米", (5000.0, "米")),
    ("normalize_length", "3尺", "尺", (1.0, "米")),
    ("normalize_length", "5米", "米 ", (None, None)),      # looked up exactly, no trimming
    ("normalize_weight", "3斤", "斤", (1.5, "千克")),
    ("normalize_weight", "2KG", "KG", (None, None)),       # no case folding
    ("normalize_speed", "36km/h", "km/h", (36.0, "千米每小时")),
    ("normalize_speed", "60公里", "公里", (None, None)),    # not a speed unit: both none
    ("normalize_person", "3万人", "万人", (30000.0, "人")),
    ("normalize_person", "五人", "人", (None, None)),
])
def test_kind_operations(shipped_canonizer, method, word, unit, expected):
    got = getattr(shipped_canonizer, method)(word, unit)
    assert got == {"normalized_value": expected[0], "normalized_unit": expected[1]}
    assert getattr(shipped_canonizer, method)(word=word, unit=unit) == got


def test_normalize_unit_value_looks_both_keys_up_first(shipped_canonizer):
    assert shipped_canonizer._normalize_unit_value("5米", "米", "length_scaler", "length_unit") == {
        "normalized_value": 5.0, "normalized_unit": "米"}
    with pytest.raises(KeyError):
        shipped_canonizer._normalize_unit_value("5x", "no such unit", "length_scaler", "no_such_key")
    with pytest.raises(KeyError):
        shipped_canonizer._normalize_unit_value("5x", "no such unit", "no_such_key", "length_unit")


def test_format_results_one_record_per_finding(shipped_canonizer):
    given = [
        QuantityFinding("1，500米", 3, 6, "length", "1，500米", "米"),
        QuantityFinding("1,500米", 0, 6, "length", "n", "米"),
        QuantityFinding("5公斤", 9, 3, "weight", "5公斤", "公斤"),
        QuantityFinding("5立方米", 1, 4, "volume", "5立方米", "立方米"),
        QuantityFinding("5米", 1, 2, "currency", "5米", "米"),
        QuantityFinding("5米", 1, 2, "Length", "5米", "米"),
    ]
    before = [(r.word, r.offset, r.length, r.type_, r.normalized, r.unit) for r in given]
    got = shipped_canonizer._format_normalize_results(quantity_find_results=given)
    assert [crow(r) for r in got] == [
        ("1，500米", 3, 6, "length", "米", None, None),
        ("1,500米", 0, 6, "length", "米", 1500.0, "米"),
        ("5公斤", 9, 3, "weight", "公斤", 5.0, "千克"),
        ("5立方米", 1, 4, "volume", "立方米", None, None),
        ("5米", 1, 2, "currency", "米", None, None),
        ("5米", 1, 2, "Length", "米", None, None),           # tags compare exactly
    ]
    assert [(r.word, r.offset, r.length, r.type_, r.normalized, r.unit) for r in given] == before
    assert not hasattr(got[0], "normalized")
    assert shipped_canonizer._format_normalize_results(()) == []


def test_owns_its_finder_and_the_section(shipped_canonizer):
    import json
    import os

    import tavin.nlp.ner as ner

    other = QuantityCanonizer()
    assert type(other.quantity_finder) is QuantityFinder
    assert other.quantity_finder is not shipped_canonizer.quantity_finder
    with open(os.path.join(os.path.dirname(ner.__file__), "data", "recognizer_word.json"), encoding="utf-8") as f:
        assert other.normalizer_pattern == json.load(f)["normalizer"]


@pytest.mark.parametrize("bad", [StrSub("5米"), b"5", 5, ["5米"]])
def test_sentence_must_be_exactly_str(shipped_canonizer, bad):
    with pytest.raises(TypeError, match="sent"):
        shipped_canonizer.normalize(bad)


def test_none_sentence_reaches_the_finder(shipped_canonizer):
    with pytest.raises(TypeError):
        shipped_canonizer.normalize(None)


def test_documentation():
    assert QuantityCanonizer.normalize.__doc__ == (
        "单位归一化\n        :param sent: [传输的字符串]\n        :type sent: str\n"
        "        :return: [格式化后并且归一化后的结果]\n        :rtype: List[CanonizedFinding]\n        ")
    for name, doc in [("normalize_length", "长度归一化"), ("normalize_weight", "重量归一化"),
                      ("normalize_speed", "速度归一化"), ("normalize_person", "人数归一化")]:
        assert getattr(QuantityCanonizer, name).__doc__ == doc


# --- Tables of the test's own (BASIC_WORDS: 米 1, 千米 1000, 吨 1000, 米每秒 1, 人 1) ----------------

@pytest.mark.parametrize("sent, expected", [
    ("长5千米", [("5千米", 1, 3, "length", "千米", 5000.0, "米")]),
    ("５米", [("５米", 0, 2, "length", "米", 5.0, "米")]),
    ("1，500米", [("500米", 2, 4, "length", "米", 500.0, "米")]),   # the finder itself cuts at the full-width comma
    ("五米", [("五米", 0, 2, "length", "", None, None)]),
    ("30多米", [("30多米", 0, 4, "length", "米", None, None)]),
    ("约5米", [("约5米", 0, 3, "length", "米", None, None)]),
    ("3到5米", [("3到5米", 0, 4, "length", "米", None, None)]),
    ("3万吨", [("3万吨", 0, 3, "weight", "", None, None)]),
    ("时速100千米", [("时速100千米", 0, 7, "speed", "千米/时速", None, None)]),
    ("5亩", [("5亩", 0, 2, "area", "亩", None, None)]),
    ("5人，6米每秒", [("5人", 0, 2, "person", "人", 5.0, "人"), ("6米每秒", 3, 4, "speed", "米每秒", 6.0, "米每秒")]),
])
def test_normalize(basic, sent, expected):
    assert basic.run(f"canonizer().normalize({sent!r})") == expected


# (changes to the "normalizer" section, sentence, records or the error normalize raises)
SECTION_CHANGES = [
    ({"normalizer": {"length_scaler": {"米": 0.1, "千米": 1000}}}, "3米",
     [("3米", 0, 2, "length", "米", 0.30000000000000004, "米")]),        # the factor is used unchanged
    ({"normalizer": {"length_scaler": {"米": 0.1, "千米": 1000}}}, "5千米",
     [("5千米", 0, 3, "length", "千米", 5000.0, "米")]),                  # an integral factor still gives a float
    ({"normalizer": {"speed_scaler": {"千米/时速": 1}}}, "时速100千米",
     [("时速100千米", 0, 7, "speed", "千米/时速", None, None)]),          # a speed from a time prefix is not read
    ({"normalizer": {"length_scaler": {"千米": 1000}}}, "5米",
     [("5米", 0, 2, "length", "米", None, None)]),                       # a unit without a factor
    ({"normalizer": {"length_unit": None}}, "5米",
     [("5米", 0, 2, "length", "米", 5.0, None)]),                        # a null standard unit
    ({"drop": ["normalizer.length_unit"]}, "5吨",
     [("5吨", 0, 2, "weight", "吨", 5000.0, "千克")]),                    # a missing key fails only when met ...
    ({"drop": ["normalizer.length_unit"]}, "5吨5米", (KeyError, ("length_unit",))),
    ({"drop": ["normalizer.length_unit"]}, "五米", (KeyError, None)),      # ... looked up before the unit is
    ({"normalizer": {"length_scaler": {"米": "1"}}}, "约5米",
     [("约5米", 0, 3, "length", "米", None, None)]),                     # a factor that is not a number ...
    ({"normalizer": {"length_scaler": {"米": "1"}}}, "5米", (TypeError, None)),  # ... fails once multiplied
    ({"normalizer": {"length_unit": 5}}, "约5米",
     [("约5米", 0, 3, "length", "米", None, None)]),                     # a standard unit that is not a str ...
    ({"normalizer": {"length_unit": 5}}, "5米", (TypeError, "normalized_unit")),  # ... fails once reported
]


@pytest.mark.parametrize("change, sent, expected", SECTION_CHANGES)
def test_normalize_with_a_changed_section(word_list, change, sent, expected):
    wl = word_list(words(**change))
    if isinstance(expected, list):
        assert wl.run(f"canonizer().normalize({sent!r})") == expected
        assert set(wl.run(f"[type(r.normalized_value).__name__ for r in canonizer().normalize({sent!r})]")) <= {
            "float", "NoneType"}
        return
    error, detail = expected
    with pytest.raises(error) as e:
        wl.run(f"canonizer().normalize({sent!r})")
    if isinstance(detail, tuple):
        assert e.value.args == detail
    elif detail:
        assert detail in str(e.value)


def test_canonizer_without_normalizer(word_list):
    wl = word_list(words(drop=["normalizer"]))
    with pytest.raises(KeyError):
        wl.run("QuantityCanonizer()")
    assert wl.run("len(QuantityFinder().recognize('5米'))") == 1


def test_canonizer_without_file(word_list):
    with pytest.raises(FileNotFoundError):
        word_list(missing=True).run("QuantityCanonizer()")
