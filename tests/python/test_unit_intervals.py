"""Ranges, bounds and approximations of the unit models: NumberWithUnitRecognizer(culture, ranges=True)."""

import pytest

from tavin.nlp.ner import QuantityFinder
from tavin.nlp.ner import engine as e

ranged = e.NumberWithUnitRecognizer(e.Culture.Chinese, ranges=True)
plain = e.NumberWithUnitRecognizer(e.Culture.Chinese)
GETTERS = {
    "currency": "get_currency_model",
    "age": "get_age_model",
    "temperature": "get_temperature_model",
    "dimension": "get_dimension_model",
}


def found(recognizer, kind, text):
    model = getattr(recognizer, GETTERS[kind])()
    return [(r.text, r.start, r.end, r.resolution) for r in model.parse(text)]


CNY = {"unit": "Chinese yuan", "isoCurrency": "CNY"}


@pytest.mark.parametrize(
    "kind, text, expected",
    [
        # Ranges: one result, value None, the ends as from and to.
        ("dimension", "长2.5~4.8米", [("2.5~4.8米", 1, 8, {"value": None, "unit": "Meter", "from": "2.5", "to": "4.8"})]),
        ("currency", "三块五到四块二", [("三块五到四块二", 0, 6, {"value": None, **CNY, "from": "3.5", "to": "4.2"})]),
        ("currency", "3到5万元", [("3到5万元", 0, 4, {"value": None, **CNY, "from": "30000", "to": "50000"})]),
        ("age", "18至35周岁", [("18至35周岁", 0, 6, {"value": None, "unit": "Year", "from": "18", "to": "35"})]),
        ("temperature", "20℃～25℃", [("20℃~25℃", 0, 6, {"value": None, "unit": "C", "from": "20", "to": "25"})]),
        ("age", "十几岁", [("十几岁", 0, 2, {"value": None, "unit": "Year", "from": "11", "to": "19"})]),
        ("dimension", "三四米", [("三四米", 0, 2, {"value": None, "unit": "Meter", "from": "3", "to": "4"})]),
        # Bounds and approximations: the value and a Mod.
        ("dimension", "至少七公斤", [("至少七公斤", 0, 4, {"value": "7", "unit": "Kilogram", "Mod": "more", "interval": "[7,)"})]),
        ("age", "18岁以下", [("18岁以下", 0, 4, {"value": "18", "unit": "Year", "Mod": "less", "interval": "(,18)"})]),
        ("currency", "约30元左右", [("约30元左右", 0, 5, {"value": "30", **CNY, "Mod": "approx"})]),
        ("temperature", "零下10度左右", [("零下10度左右", 0, 6, {"value": "-10", "unit": "Degree", "Mod": "approx"})]),
        ("dimension", "约3到5米", [("约3到5米", 0, 4, {"value": None, "unit": "Meter", "from": "3", "to": "5", "Mod": "approx"})]),
        # Two bounds make a range that keeps which ends are in.
        ("age", "18岁以上60岁以下", [("18岁以上60岁以下", 0, 9,
                                {"value": None, "unit": "Year", "from": "18", "to": "60", "interval": "(18,60)"})]),
        # What stays as it is.
        ("dimension", "两个人", []),
        ("currency", "一元二次方程", []),
        ("temperature", "45度角", []),
        ("currency", "=$A$1", []),
        ("dimension", "3到5个", []),
        ("dimension", "2001-2002年", []),
        ("currency", "1.2-1.5版", []),
        ("dimension", "1-2-3米", [("3米", 4, 5, {"value": "3", "unit": "Meter"})]),
    ],
)
def test_intervals(kind, text, expected):
    assert found(ranged, kind, text) == expected


@pytest.mark.parametrize("text", ["长2.5~4.8米", "至少七公斤", "约30元左右", "十几岁", "三块五到四块二"])
def test_ranges_false_is_the_default(text):
    off = e.NumberWithUnitRecognizer(e.Culture.Chinese, ranges=False)
    for kind in GETTERS:
        assert found(off, kind, text) == found(plain, kind, text)


def test_default_output_keeps_the_amount_alone():
    assert found(plain, "dimension", "长2.5~4.8米") == [("4.8米", 5, 8, {"value": "4.8", "unit": "Meter"})]
    assert found(plain, "age", "十几岁") == []


@pytest.mark.parametrize("ranges", [1, None, "yes"])
def test_ranges_must_be_bool(ranges):
    with pytest.raises(TypeError, match="ranges must be bool"):
        e.NumberWithUnitRecognizer(e.Culture.Chinese, ranges=ranges)


def test_ranges_is_keyword_only():
    with pytest.raises(TypeError):
        e.NumberWithUnitRecognizer(e.Culture.Chinese, True)


def test_a_quantity_finder_calls_a_ranged_model_through_its_parse():
    # The finder calls the engine in C++ with the default readings; a model
    # switched to ranges must be called as the object it is.
    assert not hasattr(ranged.get_currency_model(), "_model_capsule")
    assert hasattr(plain.get_currency_model(), "_model_capsule")
    finder = QuantityFinder()
    finder.currency_model = ranged.get_currency_model()
    words = [(r.word, r.type_, r.normalized) for r in finder.recognize("月薪8000-12000元")]
    assert words == [("8000-12000元", "currency", None)]


@pytest.mark.parametrize("kind, text", [("currency", "2999元起"), ("age", "年满18周岁"), ("dimension", "三五米"),
                                        ("currency", "几十块钱"), ("age", "18岁以上，60岁以下")])
def test_module_functions_take_ranges_like_the_recognizers(kind, text):
    function = getattr(e, f"recognize_{kind}")
    as_records = [(r.text, r.start, r.end, r.resolution) for r in function(text, e.Culture.Chinese, ranges=True)]
    assert as_records == found(ranged, kind, text)
    plain_records = [(r.text, r.start, r.end, r.resolution) for r in function(text, e.Culture.Chinese)]
    assert plain_records == found(plain, kind, text)


def test_module_functions_check_ranges_as_the_recognizers_do():
    with pytest.raises(TypeError, match="ranges must be bool"):
        e.recognize_currency("5元", e.Culture.Chinese, ranges=1)
    with pytest.raises(TypeError):
        e.recognize_currency("5元", e.Culture.Chinese, True)
