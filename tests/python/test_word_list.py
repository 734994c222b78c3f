"""The shipped word list: its shape, its rules for extension, and what it finds in real text."""
import json
import os
import re

import pytest

import tavin.nlp.ner as ner

PATH = os.path.join(os.path.dirname(ner.__file__), "data", "recognizer_word.json")
with open(PATH, encoding="utf-8") as _f:
    DOC = json.load(_f)

DIMENSIONS = ["length", "weight", "speed", "power", "person", "acceleration", "age", "quantifier",
              "volume", "area", "degree"]
SCALED = ["length", "weight", "speed", "person"]
# Found, but their meaning is not fixed, so they canonize to none (see docs/word_list.md).
UNSCALED = {"寸", "迈", "马赫"}


def test_shape():
    assert set(DOC) == {"link_words", "modify", "pat", "others", "normalizer"}
    assert set(DOC["modify"]) == {"time_prefix", "prefix", "suffix"}
    assert list(DOC["pat"]) == DIMENSIONS
    assert set(DOC["others"]) == {"default_micrometers"}
    assert set(DOC["normalizer"]) == {f"{k}_{p}" for k in SCALED for p in ("scaler", "unit")}
    for words in [DOC["link_words"], *DOC["modify"].values(), *DOC["pat"].values()]:
        assert words and all(type(w) is str and w for w in words)
        assert len(set(words)) == len(words)


@pytest.mark.parametrize("dimension", DIMENSIONS)
def test_units_are_safe_expression_fragments(dimension):
    for unit in DOC["pat"][dimension]:
        assert "|" not in unit and re.compile(unit).fullmatch("") is None, unit
        assert not re.fullmatch(r"[A-Za-z]", unit), f"single letter {unit}: 5ms, 5g网络, 5th"


def test_link_words_are_single_characters():
    # A longer link word never joins two findings (the tail must start right after its first character).
    assert all(len(w) == 1 for w in DOC["link_words"])


@pytest.mark.parametrize("kind", SCALED)
def test_every_unit_of_a_scaled_kind_has_a_factor(kind):
    table = DOC["normalizer"][f"{kind}_scaler"]
    assert set(table) == set(DOC["pat"][kind]) - UNSCALED
    assert all(type(v) in (int, float) and v > 0 for v in table.values())
    assert type(DOC["normalizer"][f"{kind}_unit"]) is str


@pytest.mark.parametrize("key", ["prefix", "time_prefix"])
def test_longer_prefix_before_the_shorter_one_it_ends_with(key):
    words = DOC["modify"][key]
    for i, short in enumerate(words):
        for long_ in words[i + 1:]:
            assert not (long_ != short and long_.endswith(short)), f"{long_} after {short}"


def test_longer_suffix_before_the_shorter_one_it_begins_with():
    words = DOC["modify"]["suffix"]
    for i, short in enumerate(words):
        for long_ in words[i + 1:]:
            assert not (long_ != short and long_.startswith(short)), f"{long_} after {short}"


@pytest.mark.parametrize("sent, expected", [
    ("身高1.75米，体重65kg", [("1.75米", "length", 1.75, "米"), ("65kg", "weight", 65.0, "千克")]),
    ("该车以60km/h行驶", [("60km/h", "speed", 60.0, "千米每小时")]),
    ("风速达5米/秒", [("达5米/秒", "speed", None, None)]),
    ("5米每秒", [("5米每秒", "speed", 18.0, "千米每小时")]),
    ("每小时5公里", [("每小时5公里", "speed", None, None)]),
    ("3万吨", [("3万吨", "weight", 30000000.0, "千克")]),
    ("12.5万吨", [("12.5万吨", "weight", 125000000.0, "千克")]),
    ("用了2两面粉", [("2两", "weight", 0.1, "千克")]),
    ("约有5000人", [("5000人", "person", 5000.0, "人")]),
    ("一家5口人", [("5口人", "person", 5.0, "人")]),
    ("1000多名工人", [("1000多名", "person", None, None)]),
    ("共3人到5人", [("3人到5人", "person", None, None)]),
    ("全程约42.195公里", [("约42.195公里", "length", None, None)]),
    ("增加了约5米", [("增加了约5米", "length", None, None)]),
    ("大约5米", [("大约5米", "length", None, None)]),
    ("5米多左右", [("5米多左右", "length", None, None)]),
    ("面积达3万平方公里", [("达3万平方公里", "area", None, None)]),
    ("这块地有5亩，房子120㎡", [("5亩", "area", None, None), ("120㎡", "area", None, None)]),
    ("5km²", [("5km²", "area", None, None)]),
    ("5立方米", [("5立方米", "volume", None, None)]),
    ("10万千瓦", [("10万千瓦", "power", None, None)]),
    ("7nm工艺", [("7nm", "length", 7e-9, "米")]),
    ("55寸电视", [("55寸", "length", None, None)]),
    ("时速120迈", [("120迈", "speed", None, None)]),
    # Single letters, 码, 节 and 匹 are not units: none of these is a quantity.
    ("电池容量5000mAh，延迟5ms，每5min", []),
    ("他穿42码的鞋，这是两码事", []),
    ("5G手机和4g网络，第5th", []),
    ("3节课，一匹马", []),
    ("月薪2W，载重3t", []),
    ("2023-05-01", []),
])
def test_real_text(shipped_canonizer, sent, expected):
    got = shipped_canonizer.normalize(sent)
    assert [(r.word, r.type_, r.normalized_value, r.normalized_unit) for r in got] == [
        (w, t, pytest.approx(v, rel=1e-12) if v else v, u) for w, t, v, u in expected]
