"""The money, age, temperature and dimension models seen from Python."""

import pytest

from tavin.nlp.ner import engine as e

units = e.NumberWithUnitRecognizer(e.Culture.Chinese)
MODELS = {
    "currency": units.get_currency_model(),
    "age": units.get_age_model(),
    "temperature": units.get_temperature_model(),
    "dimension": units.get_dimension_model(),
}


def found(kind, text):
    return [(r.text, r.start, r.end, r.resolution) for r in MODELS[kind].parse(text)]


@pytest.mark.parametrize(
    "kind, text, expected",
    [
        ("currency", "这个手机壳五元三毛", [("五元三毛", 5, 8, {"value": "5.3", "unit": "Chinese yuan", "isoCurrency": "CNY"})]),
        ("currency", "$20", [("$20", 0, 2, {"value": "20", "unit": "Dollar"})]),
        # A currency named on its own has a None value, as the library reports it.
        ("currency", "人民币 美元", [("人民币", 0, 2, {"value": None, "unit": "Chinese yuan", "isoCurrency": "CNY"}),
                                 ("美元", 4, 5, {"value": None, "unit": "United States dollar", "isoCurrency": "USD"})]),
        ("age", "十个月大的时候", [("十个月大", 0, 3, {"value": "10", "unit": "Month"})]),
        ("temperature", "他烧到了39°C", [("39°c", 4, 7, {"value": "39", "unit": "C"})]),  # lower-cased
        ("dimension", "如今身高168ＣＭ", [("168cm", 4, 8, {"value": "168", "unit": "Centimeter"})]),  # folded
        # Full-width marks fold to the feet and inches of a compound, which is in inches.
        ("dimension", "身高５＇１１＂", [("5'11\"", 2, 6, {"value": "71", "unit": "Inch"})]),
        ("currency", "两蚊五毫", [("两蚊五毫", 0, 3, {"value": "2.5", "unit": "Hong Kong dollar", "isoCurrency": "HKD"})]),
        ("dimension", "两个人", []),
        ("currency", "一元二次方程", []),
        ("temperature", "旋转45度", []),
    ],
)
def test_parse(kind, text, expected):
    assert found(kind, text) == expected


def test_type_names_and_recognize_temperature():
    assert [r.type_name for r in MODELS["currency"].parse("15元")] == ["currency"]
    assert [r.type_name for r in MODELS["dimension"].parse("3米")] == ["dimension"]
    via_function = e.recognize_temperature("20摄氏度", e.Culture.Chinese)
    assert [(r.text, r.resolution) for r in via_function] == [("20摄氏度", {"value": "20", "unit": "C"})]


@pytest.mark.parametrize("odd", ["\ud800", "\x00", "\U0001f600"])
def test_odd_code_points_keep_offsets(odd):
    text = odd * 3 + "花了15元" + odd + "3米"
    for kind in ("currency", "dimension"):
        for r in MODELS[kind].parse(text):
            assert text[r.start:r.end + 1] == r.text
