"""tavin.nlp.ner.entities and entities_many: one reading per span, typed values."""
import dataclasses
import datetime
import decimal
import json
import threading

import pytest

import tavin.nlp.ner as ner
from tavin.nlp.ner import entities, entities_many
from tavin.nlp.ner.entity import KINDS, Entity

# Far from the day the tests run, so that a reference dropped on the way
# (and "now" taken instead) cannot pass.
REF = datetime.datetime(2020, 1, 15, 10, 30)


def only(text, **kw):
    found = entities(text, reference=REF, **kw)
    assert len(found) == 1, found
    return found[0]


# text, kind, the entity's text, its value
CASES = [
    # numbers: exact decimals and their floats
    ("一共一千二百三十四点五个", "number", "一千二百三十四点五", {"value": "1234.5", "float": 1234.5, "approx": False}),
    ("两百万人", "number", "两百万", {"value": "2000000", "float": 2e6, "approx": False}),
    ("排名第三", "ordinal", "第三", {"value": "3", "float": 3.0, "approx": False}),
    ("增长百分之五十", "percentage", "百分之五十", {"value": "50", "float": 50.0, "unit": "%", "approx": False}),
    # money with its ISO code
    ("花了15元", "money", "15元", {"value": "15", "float": 15.0, "unit": "CNY", "approx": False}),
    ("约合300美元左右", "money", "约合300美元左右", {"value": "300", "float": 300.0, "unit": "USD", "approx": True}),
    ("一共1.5万美元", "money", "1.5万美元", {"value": "15000", "float": 15000.0, "unit": "USD", "approx": False}),
    # measures with a unit symbol and, for dimensions, the quantity
    ("外面零下5度", "temperature", "零下5度", {"value": "-5", "float": -5.0, "unit": "°", "approx": False}),
    ("体温38.5℃", "temperature", "38.5℃", {"value": "38.5", "float": 38.5, "unit": "°C", "approx": False}),
    ("他25岁", "age", "25岁", {"value": "25", "float": 25.0, "unit": "year", "approx": False}),
    ("全长约3.5公里", "dimension", "约3.5公里",
     {"value": "3.5", "float": 3.5, "unit": "km", "quantity": "length", "approx": True}),
    ("面积50平方米", "dimension", "50平方米", {"value": "50", "float": 50.0, "unit": "m²", "quantity": "area", "approx": False}),
    ("买了2升水", "dimension", "2升", {"value": "2", "float": 2.0, "unit": "l", "quantity": "volume", "approx": False}),
    ("重70公斤", "dimension", "70公斤", {"value": "70", "float": 70.0, "unit": "kg", "quantity": "weight", "approx": False}),
    # ranges, bounds and open ends
    ("高3到5米", "dimension_range", "3到5米",
     {"from": {"value": "3", "float": 3.0, "closed": True}, "to": {"value": "5", "float": 5.0, "closed": True},
      "unit": "m", "quantity": "length", "approx": False}),
    ("至少100公斤", "dimension_range", "至少100公斤",
     {"from": {"value": "100", "float": 100.0, "closed": True}, "to": None, "unit": "kg", "quantity": "weight",
      "approx": False}),
    ("不超过5公斤", "dimension_range", "不超过5公斤",
     {"from": None, "to": {"value": "5", "float": 5.0, "closed": True}, "unit": "kg", "quantity": "weight",
      "approx": False}),
    ("三四十岁的人", "age_range", "三四十岁",
     {"from": {"value": "30", "float": 30.0, "closed": True}, "to": {"value": "40", "float": 40.0, "closed": True},
      "unit": "year", "approx": False}),
    ("大于10", "number_range", "大于10", {"from": {"value": "10", "float": 10.0, "closed": False}, "to": None, "approx": False}),
    ("增长百分之三十到百分之四十", "percentage_range", "百分之三十到百分之四十",
     {"from": {"value": "30", "float": 30.0, "closed": True}, "to": {"value": "40", "float": 40.0, "closed": False},
      "unit": "%", "approx": False}),
    # date-times against the reference, as ISO 8601 with the timex kept
    ("明天见", "date", "明天", {"value": "2020-01-16", "timex": "2020-01-16"}),
    ("明天下午3点开会", "datetime", "明天下午3点", {"value": "2020-01-16T15:00:00", "timex": "2020-01-16T15"}),
    ("下午3点到5点开会", "time_range", "下午3点到5点",
     {"from": {"value": "15:00:00", "closed": True}, "to": {"value": "17:00:00", "closed": False},
      "timex": "(T15,T17,PT2H)"}),
    ("2016年以前", "date_range", "2016年以前", {"from": None, "to": {"value": "2016-01-01", "closed": False}, "timex": "2016"}),
    ("去年", "date_range", "去年",
     {"from": {"value": "2019-01-01", "closed": True}, "to": {"value": "2020-01-01", "closed": False}, "timex": "2019"}),
    ("等了三天", "duration", "三天", {"value": "P3D", "seconds": 259200.0, "timex": "P3D", "approx": False}),
    ("用了两小时", "duration", "两小时", {"value": "PT2H", "seconds": 7200.0, "timex": "PT2H", "approx": False}),
    ("每天跑步", "set", "每天", {"value": "P1D", "timex": "P1D"}),
]


@pytest.mark.parametrize("text, kind, word, value", CASES, ids=[c[0] for c in CASES])
def test_kind_and_typed_value(text, kind, word, value):
    e = only(text)
    assert (e.kind, e.text, e.value) == (kind, word, value)
    assert text[e.offset:e.offset + e.length] == word
    for v in [value] + [b for b in (value.get("from"), value.get("to")) if b]:
        if "float" in v:
            assert decimal.Decimal(v["value"]) == decimal.Decimal(repr(v["float"])) or abs(
                float(decimal.Decimal(v["value"])) - v["float"]) < 1e-9


@pytest.mark.parametrize("text", ["今天天气很好", "", "他说了些什么", "abc"])
def test_texts_without_entities(text):
    assert [e.kind for e in entities(text, reference=REF) if e.kind not in ("date", "date_range")] == []


def test_offsets_count_code_points_of_the_text_as_given():
    # An astral character (two UTF-16 units, one code point) before the entity.
    text = "😀😀花了１５元"
    e = only(text)
    assert (e.kind, e.offset, e.length, e.text) == ("money", 4, 3, "１５元")
    assert e.value["value"] == "15"


# The overlap rule: the longest reading, then the kind order; losers kept on request.
def test_the_longest_reading_wins_and_the_others_are_alternatives():
    e = only("高3到5米", alternatives=True)
    assert e.kind == "dimension_range"
    assert sorted((a.kind, a.text) for a in e.alternatives) == [("number", "3"), ("number", "5"), ("number_range", "3到5")]
    assert only("高3到5米").alternatives == []


def test_readings_as_long_go_by_the_kind_order():
    # 1/3 is read as a number and as a date: a number comes first in KINDS.
    e = only("1/3", alternatives=True)
    assert KINDS.index("number") < KINDS.index("date")
    assert (e.kind, e.value["value"]) == ("number", "0.333333333333333")
    assert [a.kind for a in e.alternatives] == ["date"]


def test_no_two_entities_share_a_code_point():
    text = "2019年3月5日下午2点到4点在北京花了100到200元买了3公斤苹果，约合30美元，占比百分之五十，第三次"
    found = entities(text, reference=REF)
    covered = [i for e in found for i in range(e.offset, e.offset + e.length)]
    assert len(covered) == len(set(covered))
    assert [e.offset for e in found] == sorted(e.offset for e in found)
    assert {e.kind for e in found} >= {"datetime_range", "money_range", "dimension", "money", "percentage", "ordinal"}


def test_kinds_choose_which_readings_compete():
    text = "花了15元"
    assert [e.kind for e in entities(text, kinds=["money"])] == ["money"]
    # Without money, the number inside it is the reading.
    assert [(e.kind, e.text) for e in entities(text, kinds=["number"])] == [("number", "15")]
    assert [e.kind for e in entities("3到5米，7米", kinds=["dimension_range"])] == ["dimension_range"]
    assert [e.kind for e in entities("3到5米，7米", kinds=["dimension"])] == ["dimension_range", "dimension"]


@pytest.mark.parametrize("kinds, error", [(["moneys"], ValueError), ("money", TypeError), ([3], TypeError)])
def test_bad_kinds_are_refused(kinds, error):
    with pytest.raises(error):
        entities("15元", kinds=kinds)


def test_reference_resolves_relative_dates():
    assert only("明天").value["value"] == "2020-01-16"
    assert only("明天", ).value["value"] == only("明天").value["value"]
    # A date is the start of its day.
    assert entities("明天", reference=datetime.date(2020, 1, 15))[0].value["value"] == "2020-01-16"
    with pytest.raises(TypeError):
        entities("明天", reference="2020-01-15")
    with pytest.raises(ValueError):
        entities("明天", reference=datetime.datetime(2020, 1, 15, tzinfo=datetime.timezone.utc))


def test_entities_many_matches_entities_and_takes_one_reference_per_text():
    texts = ["明天下午3点", "花了15元", "", "去年3到5米"] * 50
    assert entities_many(texts, reference=REF, threads=4) == [entities(t, reference=REF) for t in texts]
    refs = [datetime.datetime(2020, 1, 15), datetime.datetime(1999, 12, 31)]
    got = entities_many(["明天", "明天"], reference=refs)
    assert [r[0].value["value"] for r in got] == ["2020-01-16", "2000-01-01"]
    with pytest.raises(ValueError):
        entities_many(["明天", "明天"], reference=refs[:1])


@pytest.mark.parametrize("call", [lambda: entities_many("明天"), lambda: entities(["明天"]),
                                  lambda: entities_many(["明天", 3])])
def test_wrong_text_types_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


def test_records_are_plain_data():
    e = only("花了15元")
    assert isinstance(e, Entity)
    assert vars(e)["kind"] == "money"
    d = dataclasses.asdict(e)
    assert json.loads(json.dumps(d)) == d
    assert e == Entity("money", "15元", 2, 3, {"value": "15", "float": 15.0, "unit": "CNY", "approx": False})


def test_package_exports_the_calls_without_changing_all():
    assert ner.entities is entities and ner.entities_many is entities_many
    assert "entities" not in ner.__all__


def test_calls_run_on_many_threads_at_once():
    texts = ["明天下午3点花了15元", "高3到5米"] * 100
    expected = entities_many(texts, reference=REF, threads=1)
    results = []

    def work():
        results.append(entities_many(texts, reference=REF, threads=2))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [expected] * 4
