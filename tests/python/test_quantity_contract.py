"""Contract of QuantityFinder and QuantityFinding.

Most cases run over a small word list of the test's own (see conftest.py:
`basic` is BASIC_WORDS, `word_list(words(...))` any variant), so they do not
depend on the shipped data. Stages that read no word list run in this process
on records the test makes itself. The last groups hold the cases where the
behaviour tested is a mended fault or a choice the implementation makes.
"""
import copy
import json
import pickle
import threading
from collections import OrderedDict
from concurrent.futures import ThreadPoolExecutor

import pytest

from quantity_helpers import BASIC_WORDS, rows, words
from tavin.nlp.ner.finding_record import FindingRecord
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder, QuantityFinding


class StrSub(str):
    pass


def L(word, offset, length, unit, type_="length", normalized=None):
    """The row of a pattern finding: normalized is the word itself."""
    return (word, offset, length, type_, word if normalized is None else normalized, unit)


def qf(word, offset, length, type_="num", normalized=None, unit=""):
    return QuantityFinding(word, offset, length, type_, word if normalized is None else normalized, unit)


# --- QuantityFinding -------------------------------------------------------------------------

def test_finding_stores_its_six_fields_unchecked():
    r = QuantityFinding("3米", 5, 2, "length", "3米", "米")
    assert rows([r]) == [("3米", 5, 2, "length", "3米", "米")]
    assert isinstance(r, FindingRecord)
    odd = QuantityFinding(None, 1.5, "x", 7, None, None)  # nothing is converted or checked
    assert rows([odd]) == [(None, 1.5, "x", 7, None, None)]
    odd.unit, odd.normalized = "米", "3"
    assert (odd.unit, odd.normalized) == ("米", "3")
    assert QuantityFinding.__doc__ == "返回数据格式"


@pytest.mark.parametrize("kwargs", [
    dict(word="w", offset=1, length=2, type_="t", normalized="n", unit="u"),
    dict(unit="u", normalized="n", type_="t", length=2, offset=1, word="w"),
    dict(offset=1, unit="u", word="w", length=2, normalized="n", type_="t"),
])
def test_finding_names_in_any_order_equal_positions(kwargs):
    assert rows([QuantityFinding(**kwargs)]) == [("w", 1, 2, "t", "n", "u")]
    assert rows([QuantityFinding("w", 1, 2, "t", unit="u", normalized="n")]) == [("w", 1, 2, "t", "n", "u")]


@pytest.mark.parametrize("copy_of", [copy.copy, copy.deepcopy, lambda r: pickle.loads(pickle.dumps(r))])
def test_finding_copies_and_pickles_like_a_plain_object(copy_of):
    # Results cross process boundaries (multiprocessing) and get copied like any plain record.
    r = QuantityFinding("3米", 5, 2, "length", "3米", "米")
    c = copy_of(r)
    assert type(c) is QuantityFinding and c is not r and rows([c]) == rows([r])


@pytest.mark.parametrize("args, kwargs", [
    (("w", 1, 2, "t", "n"), {}),                    # five: no defaults
    (("w", 1, 2, "t", "n", "u", "x"), {}),
    (("w", 1, 2, "t", "n"), {"units": "u"}),         # not a field name
    (("w", 1, 2, "t", "n", "u"), {"word": "again"}),  # given twice
])
def test_finding_argument_errors(args, kwargs):
    with pytest.raises(TypeError):
        QuantityFinding(*args, **kwargs)


# --- Construction from the word-list file ----------------------------------------------------

def test_reads_every_list_into_its_attribute(basic):
    got = basic.run("""
f = finder()
result = [f.link_words, f.time_prefix_words, f.prefix_words, f.suffix_words, f.length_pat, f.weight_pat,
          f.speed_pat, f.power_pat, f.person_pat, f.acceleration_pat, f.age_pat, f.quantifier_pat,
          f.volume_pat, f.area_pat, f.degree_pat, f.default_metrometers]
""")
    w = BASIC_WORDS
    assert got == [w["link_words"], w["modify"]["time_prefix"], w["modify"]["prefix"], w["modify"]["suffix"]] + [
        w["pat"][k] for k in ("length", "weight", "speed", "power", "person", "acceleration", "age",
                              "quantifier", "volume", "area", "degree")] + ["米"]


def test_each_finder_reads_the_file_anew(word_list):
    wl = word_list(words(pat={"length": ["米"]}))
    assert wl.run("""
import json
path = package_dir + '/data/recognizer_word.json'
with open(path, encoding='utf-8') as fh:
    doc = json.load(fh)
first = QuantityFinder()
doc['pat']['length'] = ['尺']
with open(path, 'w', encoding='utf-8') as fh:
    json.dump(doc, fh, ensure_ascii=False)
second = QuantityFinder()
result = [len(first.recognize_length('5米')), len(second.recognize_length('5米')), len(second.recognize_length('5尺'))]
""") == [1, 0, 1]


def test_missing_file_names_the_path(word_list):
    wl = word_list(missing=True)
    with pytest.raises(FileNotFoundError) as e:
        wl.run("QuantityFinder()")
    expected = wl.package_dir + "/data/recognizer_word.json"
    assert e.value.filename == expected
    assert expected in e.value.remote_message


def test_unreadable_file_is_an_os_error(word_list):
    with pytest.raises(OSError):
        word_list(as_directory=True).run("QuantityFinder()")


@pytest.mark.parametrize("raw, error", [
    (b"\xef\xbb\xbf" + json.dumps(BASIC_WORDS).encode(), json.JSONDecodeError),  # a byte-order mark
    (json.dumps(BASIC_WORDS, ensure_ascii=False).encode("utf-8").replace("米".encode(), b"\xff", 1),
     UnicodeDecodeError),
    (json.dumps(BASIC_WORDS, ensure_ascii=False).encode("gb18030"), UnicodeDecodeError),
    (b'{"link_words": [', json.JSONDecodeError),
    (b"", json.JSONDecodeError),
    (json.dumps(BASIC_WORDS).encode() + b" {}", json.JSONDecodeError),  # two documents
])
def test_file_that_is_not_utf8_json(word_list, raw, error):
    with pytest.raises(error):
        word_list(raw=raw).run("QuantityFinder()")


@pytest.mark.parametrize("drop, first_missing", [
    (["link_words"], "link_words"),
    (["modify.suffix", "link_words"], "link_words"),
    (["modify"], "modify"),
    (["modify.time_prefix"], "time_prefix"),
    (["pat.degree", "modify.prefix"], "prefix"),
    (["pat"], "pat"),
    (["pat.degree"], "degree"),
    (["others", "pat.age"], "age"),       # age_pat is never used but read before "others"
    (["others"], "others"),               # fails after every "pat" member was read
    (["others.default_micrometers"], "default_micrometers"),
])
def test_missing_key_names_the_first_in_reading_order(word_list, drop, first_missing):
    with pytest.raises(KeyError) as e:
        word_list(words(drop=drop)).run("QuantityFinder()")
    assert e.value.args == (first_missing,)


@pytest.mark.parametrize("doc", [
    words(modify=["时速"]),
    words(pat="米"),
    words(pat=None),
    words(others=[1]),
    words(others=5),
    ["link_words"],
    "link_words",
])
def test_member_of_wrong_type(word_list, doc):
    with pytest.raises(TypeError):
        word_list(doc).run("QuantityFinder()")


def test_empty_lists_construct_and_find_only_numbers(word_list):
    empty = words(link_words=[], modify={"time_prefix": [], "prefix": [], "suffix": []},
                  pat={k: [] for k in BASIC_WORDS["pat"]})
    wl = word_list(empty)
    assert wl.run("finder().recognize_length('长10米')") == [L("10", 1, 2, "")]
    assert wl.run("finder().recognize_area('共3.5和12')") == [L("3.5", 1, 3, "", "area"), L("12", 5, 2, "", "area")]
    # Every pattern dimension reports 10 at offset 1; de-duplication keeps the last of equal words,
    # which is the degree dimension, the last in the pipeline's order; it is not "num", so it stays.
    assert wl.run("finder().recognize('长10米')") == [L("10", 1, 2, "", "degree")]


def test_no_normalizer_still_serves_the_finder(word_list):
    wl = word_list(words(drop=["normalizer"]))
    assert wl.run("finder().recognize('长5米')") == [L("5米", 1, 2, "米")]
    with pytest.raises(KeyError) as e:
        wl.run("QuantityCanonizer()")
    assert e.value.args == ("normalizer",)


def test_members_not_listed_are_ignored(word_list):
    wl = word_list(words(extra={"anything": [1, 2]}, pat={"length": ["米"], "extra": 5}))
    assert wl.run("finder().recognize_length('5米')") == [L("5米", 0, 2, "米")]


# --- Library objects ---------------------------------------------------------------------

class FakeResult:
    def __init__(self, text, start, resolution):
        self.text, self.start, self.resolution = text, start, resolution


class FakeModel:
    def __init__(self, results):
        self.results, self.seen = results, []

    def parse(self, text):
        self.seen.append(text)
        return list(self.results)


class FakeRecognizer:
    def __init__(self, log, models):
        self.log, self.models = log, models

    def __getattr__(self, name):
        if name not in ("get_percentage_model", "get_currency_model", "get_age_model"):
            raise AttributeError(name)

        def get(*args, **kwargs):
            assert not args and not kwargs
            self.log.append(name)
            return self.models.get(name, FakeModel([]))
        return get


def test_class_level_recognizers_are_shared(shipped_finder):
    other = QuantityFinder()
    assert other.num_recognizer is shipped_finder.num_recognizer is QuantityFinder.num_recognizer
    assert other.num_quantity_finder is shipped_finder.num_quantity_finder is QuantityFinder.num_quantity_finder


def test_replaced_library_objects_hand_out_the_models(monkeypatch):
    log = []
    currency = FakeModel([FakeResult("15元", 2, {"value": "15", "unit": "Chinese yuan"})])
    age = FakeModel([])
    percentage = FakeModel([FakeResult("3.5%", 0, {"value": "3.5%"})])
    monkeypatch.setattr(QuantityFinder, "num_recognizer", FakeRecognizer(log, {"get_percentage_model": percentage}))
    monkeypatch.setattr(QuantityFinder, "num_quantity_finder",
                        FakeRecognizer(log, {"get_currency_model": currency, "get_age_model": age}))
    f1, f2 = QuantityFinder(), QuantityFinder()
    assert log == ["get_percentage_model", "get_currency_model", "get_age_model"] * 2
    assert f1.currency_model is currency and f2.age_model is age and f1.percentage_model is percentage
    assert rows(f1.recognize_currency("花了15元")) == [("15元", 2, 3, "currency", "15", "元")]
    assert rows(f1.recognize_percentage("3.5%")) == [("3.5%", 0, 4, "percentage", "3.5%", "")]
    # The pipeline runs the replaced currency model too; the number 15 at the same start is dropped.
    currency.seen.clear()
    assert rows(f1.recognize("花了15元")) == [("15元", 2, 3, "currency", "15", "元")]
    assert currency.seen == ["花了15元"] and age.seen[-1] == "花了15元"


@pytest.mark.parametrize("text, resolution, normalized, unit", [
    ("30摄氏度", {"value": "30"}, "30", "摄氏度"),
    ("25岁", {"value": "25", "unit": "Year"}, "25", "岁"),
    ("12万元", {"value": "120000"}, "120000", "万元"),
    ("1,000元", {"value": "1000"}, "1000", "元"),
    ("零下5度左右", {"value": "-5"}, "-5", "度左右"),   # the run of ideographs goes on to the end
    ("3岁5个月", {"value": "3.4"}, "3.4", "岁"),        # first match only
    ("２５岁", {"value": "25"}, "25", "岁"),            # a full-width digit is a digit
    ("百分之五十", {"value": "50%"}, "50%", ""),
    ("3.5%", {"value": "3.5%"}, "3.5%", ""),
    ("100 美元", {"value": "100"}, "100", ""),
    ("5°C", {"value": "5"}, "5", ""),
    ("5元", {"unit": "Yuan"}, None, "元"),               # non-empty without "value": null, not the text
    ("5元", {}, "5元", "元"),                            # empty: the text itself
    ("5元", None, "5元", "元"),
    ("𝟓元", {"value": 5}, 5, "元"),                      # an astral decimal digit; the value is kept as given
    ("5\u4e00\u9fa5", {"value": "5"}, "5", "\u4e00\u9fa5"),  # the two ends of [\u4e00-\u9fa5] ...
    ("5\u9fa6元", {"value": "5"}, "5", ""),              # ... and the characters just outside them
    ("5\u4dff元", {"value": "5"}, "5", ""),
    ("5元\u9fa6", {"value": "5"}, "5", "元"),
])
def test_trans_format_fields(shipped_finder, text, resolution, normalized, unit):
    got = shipped_finder._trans_format([FakeResult(text, 7, resolution)], "currency")
    assert rows(got) == [(text, 7, len(text), "currency", normalized, unit)]
    assert type(got[0]) is QuantityFinding


@pytest.mark.parametrize("method, sent, expected", [
    ("recognize_currency", "花了15元", [("15元", 2, 3, "currency", "15", "元")]),
    ("recognize_age", "今年25岁", [("25岁", 2, 3, "age", "25", "岁")]),
    ("recognize_percentage", "增长了15%", [("15%", 3, 3, "percentage", "15%", "")]),
    ("recognize_temperature", "气温30摄氏度", [("30摄氏度", 2, 5, "temperature", "30", "摄氏度")]),
    ("recognize", "他今年25岁，花了15元买了3米布", [("25岁", 3, 3, "age", "25", "岁"),
                                              ("15元", 9, 3, "currency", "15", "元"),
                                              ("3米", 14, 2, "length", "3米", "米")]),
])
def test_library_dimensions_on_the_engine(shipped_finder, method, sent, expected):
    assert rows(getattr(shipped_finder, method)(sent)) == expected


def test_trans_format_skips_null_entries_and_dotted_times_only(shipped_finder):
    results = [None, FakeResult("3.5", 0, {}), FakeResult("8.30", 4, {"value": "x"}), FakeResult("明天", 9, {})]
    assert rows(shipped_finder._trans_format(results, "time")) == [("明天", 9, 2, "time", "明天", "")]
    assert [r.word for r in shipped_finder._trans_format(results, "percentage")] == ["3.5", "8.30", "明天"]
    assert shipped_finder._trans_format([], "age") == []
    assert shipped_finder._trans_format(match_results=(), metrometer="age") == []


def test_trans_format_lets_reading_errors_through(shipped_finder):
    class NoStart:
        text, resolution = "5元", {}

    with pytest.raises(AttributeError):
        shipped_finder._trans_format([NoStart()], "currency")


# --- Pattern dimensions (BASIC_WORDS: length 米 千米, link words - 到) ---------------------------

@pytest.mark.parametrize("sent, expected", [
    ("长10米宽5米", [L("10米", 1, 3, "米"), L("5米", 5, 2, "米")]),
    ("5千米", [L("5千米", 0, 3, "千米")]),                  # the longer unit first, not 5千 and a unit
    ("10-20米", [L("10-20米", 0, 6, "米")]),
    ("3到5千米", [L("3到5千米", 0, 5, "千米")]),
    ("1,000米", [L("1,000米", 0, 6, "米")]),
    ("1，000米", [L("000米", 2, 4, "米")]),                 # a full-width comma joins nothing
    ("3.5米", [L("3.5米", 0, 4, "米")]),
    ("3多米", [L("3多米", 0, 3, "米")]),
    ("12.5千米", [L("12.5千米", 0, 6, "千米")]),            # a decimal with a unit is read whole
    ("三十五米", [L("三十五米", 0, 4, "")]),                 # no digit, no unit text
    ("两千米", [L("两千米", 0, 3, "")]),
    ("５米", [L("５米", 0, 2, "米")]),
    ("٥米", [L("٥米", 0, 2, "米")]),                         # any Nd digit
    ("𝟓米", [L("𝟓米", 0, 2, "米")]),                         # an astral Nd digit is one code point
    ("5米5米5米", [L("5米", 0, 2, "米"), L("5米", 2, 2, "米"), L("5米", 4, 2, "米")]),
    ("5 米", []),                                            # nothing may stand between number and unit
    ("没有数字的米", []),
    ("", []),
])
def test_length_dimension(basic, sent, expected):
    assert basic.run(f"finder().recognize_length({sent!r})") == expected


@pytest.mark.parametrize("method, sent, expected", [
    ("recognize_weight", "重3吨", [L("3吨", 1, 2, "吨", "weight")]),
    ("recognize_speed", "5米每秒", [L("5米每秒", 0, 4, "米每秒", "speed")]),
    ("recognize_acceleration", "3伽", [L("3伽", 0, 2, "伽", "acceleration")]),
    ("recognize_power", "60瓦", [L("60瓦", 0, 3, "瓦", "power")]),
    ("recognize_person", "共30多人", [L("30多人", 1, 4, "人", "person")]),
    ("recognize_quantifier", "3个", [L("3个", 0, 2, "个", "quantifier")]),
    ("recognize_volume", "5升", [L("5升", 0, 2, "升", "volume")]),
    ("recognize_area", "5亩", [L("5亩", 0, 2, "亩", "area")]),
    ("recognize_degree", "30度", [L("30度", 0, 3, "度", "degree")]),
    ("recognize_number", "共3.5和12", [L("3.5", 1, 3, "", "num"), L("12", 5, 2, "", "num")]),
    ("recognize_number", "第3名共1,000人", [L("3", 1, 1, "", "num"), L("1,000", 4, 5, "", "num")]),
    ("recognize_number", "三十多个", [L("三十多", 0, 3, "", "num")]),
    ("recognize_number", "3-5到7", [L("3-5", 0, 3, "", "num"), L("7", 4, 1, "", "num")]),
])
def test_each_dimension_tags_its_findings(basic, method, sent, expected):
    assert basic.run(f"finder().{method}(sent={sent!r})") == expected


def test_case_sensitive_units(word_list):
    wl = word_list(words(pat={"length": ["km"]}))
    assert wl.run("finder().recognize_length('5km 5KM')") == [L("5km", 0, 3, "km")]


@pytest.mark.parametrize("length_units", [["米", "米每秒"], ["米每秒", "米"]])
def test_longer_unit_wins_whatever_the_file_order(word_list, length_units):
    wl = word_list(words(pat={"length": length_units}))
    assert wl.run("finder().recognize_length('5米每秒')") == [L("5米每秒", 0, 4, "米每秒")]


def test_unit_strings_are_expression_fragments(word_list):
    wl = word_list(words(pat={"length": ["米", "m/s\\^2", "[尺寸]"]}))
    assert wl.run("finder().recognize_length('5m/s^2，3尺，4寸')") == [
        L("5m/s^2", 0, 6, "m/s^2"), L("3尺", 7, 2, "尺"), L("4寸", 10, 2, "寸")]


def test_rank_and_dimension_do_nothing(basic):
    assert basic.run("[finder().recognize_rank_num('第一'), finder().recognize_dimension(sent='5米')]") == [None, None]


@pytest.mark.parametrize("word, unit", [
    ("3-5米", "米"),          # link words go first: 35米
    ("3到5-7千米", "千米"),
    ("1,000米", "米"),
    ("3.5多米", "米"),
    ("5米5米", "米5米"),      # everything after the first number
    ("三十五米", ""),
    ("５米", "米"),
    ("5", ""),
    ("米", ""),
    ("", ""),
    ("ab12cd", "cd"),
])
def test_extract_unit(basic, word, unit):
    assert basic.run(f"finder()._extract_unit({word!r})") == unit
    assert basic.run(f"finder()._extract_unit(word={word!r})") == unit


def test_link_words_are_plain_text_in_units_and_expressions_in_sentences(word_list):
    wl = word_list(words(link_words=["."]))
    assert wl.run("finder()._extract_unit('3.5米')") == "米"  # '.' removed literally: 35米
    assert wl.run("list(finder()._extract_link_word_index2text('a.b').items())") == [(0, "."), (1, "."), (2, ".")]


@pytest.mark.parametrize("sent, pattern, expected", [
    ("a1b22", r"\d+", [("1", 1, 1, "t", "1", ""), ("22", 3, 2, "t", "22", "")]),
    ("ab", "a|ab", [("a", 0, 1, "t", "a", ""), ]),                   # ordered alternation, not longest
    ("12345", r"\d+5", [("12345", 0, 5, "t", "12345", "")]),        # greedy with give-back
    ("５x", r"\d", [("５", 0, 1, "t", "５", "")]),
    ("AbA", "A", [("A", 0, 1, "t", "A", ""), ("A", 2, 1, "t", "A", "")]),
    ("5米，6米", r"\d米", [("5米", 0, 2, "t", "5米", "米"), ("6米", 3, 2, "t", "6米", "米")]),
])
def test_match_with_a_caller_pattern(basic, sent, pattern, expected):
    assert basic.run(f"finder()._match({sent!r}, {pattern!r}, 't', None)") == expected
    assert basic.run(f"finder()._match(units=[], metrometer='t', pattern={pattern!r}, sent={sent!r})") == expected


def test_recognize_sorts_and_joins_units_itself(basic):
    assert basic.run("finder()._recognize(['米', '千米'], '5千米', 'x')") == [L("5千米", 0, 3, "千米", "x")]
    assert basic.run("finder()._recognize([], '5千米', 'x')") == [L("5", 0, 1, "", "x"), L("千", 1, 1, "", "x")]


# --- Link-word merging ---------------------------------------------------------------------

def test_link_word_map_order_and_later_word_wins(word_list, basic):
    assert basic.run("list(finder()._extract_link_word_index2text('3-5到6').items())") == [(1, "-"), (3, "到")]
    assert basic.run("list(finder()._extract_link_word_index2text(sent='3到5-6').items())") == [(3, "-"), (1, "到")]
    assert basic.run("finder()._extract_link_word_index2text('a--b')") == {1: "-", 2: "-"}
    assert basic.run("finder()._extract_link_word_index2text('无')") == {}
    wl = word_list(words(link_words=["-", "到", "[-到]"]))  # a link word is an expression
    assert wl.run("list(finder()._extract_link_word_index2text('3到5-6').items())") == [(3, "[-到]"), (1, "[-到]")]


@pytest.mark.parametrize("link_words, entries", [
    (["到", ""], [(1, ""), (0, ""), (2, ""), (3, "")]),    # the empty word matches everywhere, also at the end
    (["", "到"], [(0, ""), (1, "到"), (2, ""), (3, "")]),
])
def test_empty_link_word(word_list, link_words, entries):
    wl = word_list(words(link_words=link_words))
    assert wl.run("list(finder()._extract_link_word_index2text('3到5').items())") == entries
    joined = [L("3米到5米", 0, 5, "米", normalized="5米")]
    apart = [L("3米", 0, 2, "米"), L("5米", 3, 2, "米")]
    assert wl.run("finder().recognize('3米到5米')") == (apart if link_words[-1] == "" else joined)


def outcome(got, records):
    """Each output record as the index of the input record it is, or as its row when it is new."""
    return [next((i for i, r in enumerate(records) if r is g), None) if any(r is g for r in records) else rows([g])[0]
            for g in got]


# (records, link map, outcome): an int is that input record passed on as itself, a tuple a new record.
LINK_MERGES = [
    ([qf("3", 0, 1), qf("5米", 2, 2, "length", unit="米")], {1: "到"},
     [("3到5米", 0, 4, "length", "5米", "米")]),
    *[([qf("3米", 0, 2, "length", unit="米"), QuantityFinding("5", 3, 1, "weight", falsy, falsy)], {2: "至"},
       [("3米至5", 0, 4, "weight", "3米", "米")])                   # an empty tail value: the head's
      for falsy in (None, "", 0)],
    ([qf("3", 0, 1), qf("5", 2, 1), qf("7", 4, 1)], {1: "-", 3: "-"},
     [0, ("5-7", 2, 3, "num", "7", "")]),                          # the head test comes first
    ([qf("5米", 0, 2, "length"), qf("6米", 8, 2, "length"), qf("9", 12, 1)], {2: "到", 7: "到"},
     [0, 1, 2]),                                                   # lone ends pass through
    ([qf("abc", 0, 3, "x"), qf("bc", 1, 2, "y"), qf("d", 4, 1, "z")], {3: "到"},
     [("bc到d", 1, 4, "z", "d", "")]),                             # a later head replaces the earlier
    ([qf("3", 0, 1), qf("5", 2, 1), qf("5米", 2, 2, "length", unit="米")], {1: "到"},
     [("3到5米", 0, 4, "length", "5米", "米")]),                    # ... and a later tail
    ([qf("5米", 0, 2, "length"), qf("6米", 4, 2, "length")], {2: "到达"},
     [0, 1]),                            # the tail must start one code point after the link word's first character
    ([qf("5米", 0, 2, "length"), qf("6米", 4, 2, "length")], {2: ""},
     [0, 1]),                                                      # an empty link word collects nothing
    ([qf("3", 0, 1), qf("5米", 2, 2, "length", unit="米")], {1: "到了"},
     [("3到了5米", 0, 4, "length", "5米", "米")]),                  # the link word counts as one code point
    ([qf("3", 0, 1), qf("5", 2, 1), qf("9", 5, 1)], {1: "到"},
     [("3到5", 0, 3, "num", "5", ""), 2]),                         # sorted by offset
    ([qf("5", 0, 1), qf("5米", 0, 2, "length"), qf("6米", 3, 2, "length")], {2: "到"},
     [0, ("5米到6米", 0, 5, "length", "6米", "")]),                  # equal offsets: passed-on before joined
    ([qf("b", 3, 1), qf("a", 1, 1), qf("c", 1, 1)], {},
     [1, 2, 0]),                                                   # no map: a stable sort by offset
]


@pytest.mark.parametrize("records, links, expected", LINK_MERGES)
def test_link_merge(shipped_finder, records, links, expected):
    before = rows(records)
    assert outcome(shipped_finder._merged_link_work_unit(records, links), records) == expected
    assert outcome(shipped_finder._merged_link_work_unit(results=records, link_word_index2text=links),
                   records) == expected
    assert rows(records) == before   # the given records are not changed


@pytest.mark.parametrize("mapping", [[(1, "到")], OrderedDict({1: "到"}), "1到"])
def test_link_merge_map_must_be_exactly_a_mapping(shipped_finder, mapping):
    with pytest.raises(TypeError, match="link_word_index2text"):
        shipped_finder._merged_link_work_unit([qf("3", 0, 1)], mapping)


# --- De-duplication, adjacent merging, filtering -----------------------------------------------

@pytest.mark.parametrize("stage", ["_delete_duplication", "_merged_around_word", "_filter_result"])
def test_stages_on_an_empty_list(shipped_finder, stage):
    assert getattr(shipped_finder, stage)([]) == []


@pytest.mark.parametrize("records, kept", [
    ([qf("5", 0, 1), qf("5米", 0, 2, "length")], [1]),
    ([qf("5米", 0, 2, "length"), qf("5", 0, 1)], [0]),
    ([qf("5米", 0, 2, "length"), qf("5米", 0, 2, "area")], [1]),          # equal words: the later
    ([qf("米", 1, 1, "x"), qf("3米", 0, 2, "length")], [1, 0]),           # other starts stay, by offset
    ([qf("5米", 0, 2, "length"), qf("5吨", 0, 2, "weight")], [0]),        # not contained: the first stays
    ([qf("米", 0, 1, "x"), qf("5米", 0, 2, "length")], [1]),              # containment, not prefix
    ([qf("5", 0, 1), qf("5米", 0, 2, "length"), qf("5", 0, 1)], [1]),
    ([qf("x", 3, 1), qf("a", 1, 1), qf("b", 1, 1)], [1, 0]),              # stable sort by offset
    # many equal words at few offsets: the last of each in input order, however many there are
    ([qf("5米", i % 3, 2, f"t{i}") for i in range(40)], [39, 37, 38]),
])
def test_delete_duplication(shipped_finder, records, kept):
    got = shipped_finder._delete_duplication(recognize_results=records)
    assert [id(r) for r in got] == [id(records[i]) for i in kept]


ADJACENT_MERGES = [
    ([qf("3", 0, 1), QuantityFinding("万吨", 1, 2, "weight", "万吨", "")],
     [("3万吨", 0, 3, "weight", "万吨", "")]),                       # a number joins the finding behind it
    ([qf("3", 0, 1), qf("万吨", 2, 2, "weight")], [0, 1]),           # a gap prevents the join
    ([qf("1", 0, 1), qf("2", 1, 1), qf("米", 2, 1, "length", unit="米")],
     [("12米", 0, 3, "length", "米", "米")]),                        # numbers chain
    ([qf("1", 0, 1), qf("2", 1, 1)], [("12", 0, 2, "num", "2", "")]),
    ([qf("5米", 0, 2, "length"), qf("左右", 2, 2, "x")], [0, 1]),    # only after a number
    ([qf("5米", 1, 2, "length"), qf("米", 2, 1, "x")], [0]),         # one end: the longer stays ...
    ([qf("米", 2, 1, "x"), qf("5米", 1, 2, "length")], [1]),         # ... in either order
    ([qf("ab", 0, 2, "x"), qf("cd", 0, 2, "y")], [0]),               # equal lengths: the first
    ([qf("3", 0, 1), qf("米", 1, 1, "length", unit="米"), qf("米每秒", 1, 3, "speed", unit="米每秒")],
     [("3米", 0, 2, "length", "米", "米"), 2]),                       # a second finding after the number stands alone
    ([qf("abc", 0, 3, "x"), qf("1", 1, 1), qf("2", 2, 1, "y")],
     [("12", 1, 2, "y", "2", "")]),                                  # a join replaces without comparing
]


@pytest.mark.parametrize("records, expected", ADJACENT_MERGES)
def test_adjacent_merge(shipped_finder, records, expected):
    before = rows(records)
    assert outcome(shipped_finder._merged_around_word(records), records) == expected
    assert outcome(shipped_finder._merged_around_word(results=records), records) == expected
    assert rows(records) == before


def test_filter_drops_numbers_only(shipped_finder):
    keep1, keep2 = qf("5米", 0, 2, "length"), qf("5", 9, 1, "nums")
    got = shipped_finder._filter_result([qf("3", 3, 1), keep1, qf("12", 5, 2), keep2])
    assert [id(r) for r in got] == [id(keep1), id(keep2)]


# --- Qualifiers (BASIC_WORDS: time 时速 每小时, prefix 约 增加, suffix 左右 多) ---------------------

def qualify(worker, sent, *records):
    """Runs _add_qualifier on records made in the worker; returns (same list?, same records?, rows)."""
    made = ", ".join(f"rec{r!r}" for r in records)
    return worker.run(f"""
rs = [{made}]
before = list(rs)
out = finder()._add_qualifier(rs, {sent!r})
result = (out is rs, all(a is b for a, b in zip(out, before)), rs)
""")


@pytest.mark.parametrize("sent, record, expected", [
    ("时速100千米", ("100千米", 2, 5, "length", "100千米", "千米"),
     ("时速100千米", 0, 7, "speed", "时速100千米", "千米/时速")),
    ("每小时5千米", ("5千米", 3, 3, "area", "5千米", "千米"), ("5千米", 3, 3, "area", "5千米", "千米")),
    ("5米左右", ("5米", 0, 2, "length", "5米", "米"), ("5米左右", 0, 4, "length", "5米", "米")),
    ("约5米", ("5米", 1, 2, "weight", "n", "u"), ("约5米", 0, 3, "weight", "n", "u")),
    ("增加了5米", ("5米", 3, 2, "length", "5米", "米"), ("增加了5米", 0, 5, "length", "5米", "米")),
    ("约5米左右", ("5米", 1, 2, "length", "5米", "米"), ("约5米左右", 0, 5, "length", "5米", "米")),
    ("5米多左右", ("5米", 0, 2, "length", "5米", "米"), ("5米多", 0, 3, "length", "5米", "米")),  # 左右 tried first
    ("5米左右多", ("5米", 0, 2, "length", "5米", "米"), ("5米左右多", 0, 5, "length", "5米", "米")),
    ("约时速5千米左右", ("5千米", 3, 3, "length", "5千米", "千米"),
     ("约时速5千米左右", 0, 8, "speed", "时速5千米", "千米/时速")),
    ("约 5米 左右", ("5米", 2, 2, "length", "5米", "米"), ("5米", 2, 2, "length", "5米", "米")),
    ("增加过5米", ("5米", 3, 2, "length", "5米", "米"), ("5米", 3, 2, "length", "5米", "米")),
    ("增加了了5米", ("5米", 4, 2, "length", "5米", "米"), ("5米", 4, 2, "length", "5米", "米")),
])
def test_qualifier_attachment(basic, sent, record, expected):
    same_list, same_records, got = qualify(basic, sent, record)
    assert same_list and same_records
    assert got == [expected]


@pytest.mark.parametrize("prefix, expected", [
    (["约", "大约"], ("约5米", 1, 3, "length", "5米", "米")),     # no preference for the longer word
    (["大约", "约"], ("大约5米", 0, 4, "length", "5米", "米")),
])
def test_qualifier_list_order_decides(word_list, prefix, expected):
    wl = word_list(words(modify={"prefix": prefix}))
    assert qualify(wl, "大约5米", ("5米", 2, 2, "length", "5米", "米"))[2] == [expected]


def test_qualifier_keeps_list_order_when_offsets_move(basic):
    _, _, got = qualify(basic, "约5米", ("米", 2, 1, "x", "米", ""), ("5米", 1, 2, "length", "5米", "米"))
    assert got == [("米", 2, 1, "x", "米", ""), ("约5米", 0, 3, "length", "5米", "米")]


def test_qualifier_on_an_empty_list(basic):
    assert basic.run("finder()._add_qualifier(results=[], sent='约5米')") == []


# --- Pipeline ----------------------------------------------------------------------------

@pytest.mark.parametrize("sent, expected", [
    ("长10米宽5米", [L("10米", 1, 3, "米"), L("5米", 5, 2, "米")]),
    ("3万吨", [("3万吨", 0, 3, "weight", "万吨", "")]),          # number + 万吨 (a numeral match of 吨)
    ("3 万吨", [("万吨", 2, 2, "weight", "万吨", "")]),
    ("3米到5米", [("3米到5米", 0, 5, "length", "5米", "米")]),
    ("3-5米", [L("3-5米", 0, 4, "米")]),
    ("时速100千米", [("时速100千米", 0, 7, "speed", "时速100千米", "千米/时速")]),
    ("每小时5千米", [("每小时5千米", 0, 6, "speed", "每小时5千米", "千米/每小时")]),
    ("约5米左右", [("约5米左右", 0, 5, "length", "5米", "米")]),
    ("增加了5米", [("增加了5米", 0, 5, "length", "5米", "米")]),
    ("5米每秒", [L("5米每秒", 0, 4, "米每秒", "speed")]),         # the longer finding at one start
    ("水温30度", [L("30度", 2, 3, "度", "degree")]),             # a number before degree is replaced
    ("5米，3", [L("5米", 0, 2, "米")]),
    ("共3和4到5", []),                                           # numbers only
    ("没有数量", []),
    ("", []),
])
def test_recognize(basic, sent, expected):
    assert basic.run(f"finder().recognize({sent!r})") == expected
    assert basic.run(f"finder().recognize(sent={sent!r})") == expected


def test_recognize_returns_fresh_records_each_call(shipped_finder):
    first, second = shipped_finder.recognize("长5米"), shipped_finder.recognize("长5米")
    assert first is not second and first[0] is not second[0]
    assert type(first) is list and type(first[0]) is QuantityFinding


def test_metrometers_run_eleven_dimensions_in_order(basic):
    got = basic.run("[[r.type_ for r in dim] for dim in finder()._get_metrometers('5米5吨5瓦5人5亩5升5度5米每秒')]")
    assert len(got) == 11
    assert [tags[0] if tags else None for i, tags in enumerate(got) if i not in (1, 2)] == [
        "length", "speed", "power", "weight", "person", "area", "num", "volume", "degree"]
    assert len(got[8]) == 8  # the number dimension finds every number


# --- Arguments, code points, threads --------------------------------------------------------

@pytest.mark.parametrize("call, name", [
    (lambda f, s: f.recognize(s), "sent"),
    (lambda f, s: f.recognize_length(s), "sent"),
    (lambda f, s: f._extract_link_word_index2text(s), "sent"),
    (lambda f, s: f._add_qualifier([], s), "sent"),
    (lambda f, s: f._match(s, r"\d", "t", None), "sent"),
    (lambda f, s: f._match("5", s, "t", None), "pattern"),
    (lambda f, s: f._match("5", r"\d", s, None), "metrometer"),
    (lambda f, s: f._extract_unit(s), "word"),
])
@pytest.mark.parametrize("bad", [StrSub("5米"), b"5", 5, ["5米"]])
def test_text_arguments_must_be_exactly_str(shipped_finder, call, name, bad):
    with pytest.raises(TypeError, match=name):
        call(shipped_finder, bad)


@pytest.mark.parametrize("call", [
    lambda f: f.recognize(None),
    lambda f: f.recognize_length(None),
    lambda f: f._extract_link_word_index2text(None),
    lambda f: f._match(None, r"\d", "t", None),
    lambda f: f._extract_unit(None),
])
def test_none_passes_the_check_then_fails_at_the_search(shipped_finder, call):
    with pytest.raises(TypeError):
        call(shipped_finder)


@pytest.mark.parametrize("sent, expected", [
    ("\ud800约5米", [("约5米", 1, 3, "length", "5米", "米")]),
    ("约5米\udfff", [("约5米", 0, 3, "length", "5米", "米")]),
    ("\x00长5米\x00", [("5米", 2, 2, "length", "5米", "米")]),
    ("😀😀约5米", [("约5米", 2, 3, "length", "5米", "米")]),
    ("\U0002a700长𝟓米", [("𝟓米", 2, 2, "length", "𝟓米", "米")]),
])
def test_offsets_count_code_points(shipped_finder, sent, expected):
    assert rows(shipped_finder.recognize(sent)) == expected


def test_surrogates_pass_through_stages_unchanged(shipped_finder):
    r = qf("\ud800米", 1, 2, "length")
    got = shipped_finder._delete_duplication([r])
    assert got[0] is r and r.word == "\ud800米"
    assert list(shipped_finder._extract_link_word_index2text("\ud800到\udc00").items()) == [(1, "到")]
    assert shipped_finder._extract_unit("\ud8005米\udc00") == "米\udc00"


def test_long_inputs(shipped_finder):
    digits = "1" * 100_000
    assert rows(shipped_finder.recognize_number(digits)) == [(digits, 0, 100_000, "num", digits, "")]
    assert shipped_finder.recognize(digits) == []
    got = shipped_finder.recognize("长5米，" * 2_000)
    assert len(got) == 2_000 and (got[-1].offset, got[-1].word) == (4 * 1_999 + 1, "5米")


def test_concurrent_calls_give_the_serial_results(shipped_finder):
    sents = ["全长约3.5公里，时速100公里", "重2吨左右，共有30多人参加", "面积5平方米", "3米到5米", "长10米宽5米"] * 40
    serial = [rows(shipped_finder.recognize(s)) for s in sents]
    barrier = threading.Barrier(8)

    def work(i):
        barrier.wait()
        return [rows(shipped_finder.recognize(s)) for s in sents[i:] + sents[:i]]

    with ThreadPoolExecutor(8) as pool:
        results = list(pool.map(work, range(8)))
    for i, got in enumerate(results):
        assert got == serial[i:] + serial[:i]


def test_concurrent_calls_through_replaced_models(monkeypatch):
    class FindYuan:
        def parse(self, text):
            i = text.find("元")
            return [FakeResult(text[i - 2:i + 1], i - 2, {"value": text[i - 2:i]})] if i >= 2 else []

    monkeypatch.setattr(QuantityFinder, "num_quantity_finder",
                        FakeRecognizer([], {"get_currency_model": FindYuan(), "get_age_model": FakeModel([])}))
    finder = QuantityFinder()
    sents = [f"花了{n}元买{n}米布，约{n}吨左右" for n in range(10, 100)] * 10
    serial = [rows(finder.recognize(s)) for s in sents]
    assert serial[0] == [("10元", 2, 3, "currency", "10", "元"), ("10米", 6, 3, "length", "10米", "米"),
                         ("约10吨左右", 11, 6, "weight", "10吨", "吨")]

    def work(i):
        return [rows(finder.recognize(s)) for s in sents[i:] + sents[:i]]

    with ThreadPoolExecutor(8) as pool:
        results = list(pool.map(work, range(8)))
    for i, got in enumerate(results):
        assert got == serial[i:] + serial[:i]


@pytest.mark.parametrize("name, first_line", [
    ("recognize_length", "长度识别"), ("recognize_speed", "速度"), ("recognize_acceleration", "加速度"),
    ("recognize_power", "功率"), ("recognize_weight", "重量"), ("recognize_person", "人员"),
    ("recognize_quantifier", "次，个，级等"), ("recognize_volume", "体积"), ("recognize_area", "面积"),
    ("recognize_degree", "角度"), ("recognize_number", "所有数字"), ("_get_metrometers", "用到的度量器列表"),
    ("recognize_rank_num", "中文序号：如第一"), ("recognize_dimension", "维度：包含很多如长度，速度，重量等等"),
])
def test_documentation_first_lines(name, first_line):
    assert getattr(QuantityFinder, name).__doc__.strip().splitlines()[0].strip() == first_line


def test_documentation_of_class_and_recognize():
    assert QuantityFinder.__doc__ == "度量器"
    doc = QuantityFinder.recognize.__doc__
    assert doc.startswith("对文本中的单位进行识别") and "[待识别文本]" in doc and "[识别结果]" in doc
    assert QuantityFinder._recognize.__doc__.startswith("单个度量器匹配")
    assert QuantityFinder._match.__doc__.startswith("根据正则表达式查询结果")


# --- Mended faults: these cases test the sound behaviour, not the literal rule -----------------
# The literal qualifier rule attaches a word only where its first occurrence in the sentence
# sits next to the finding; a range with a bare-number tail takes the tail's "num" type and is
# filtered away; and the integer-range shape reads 12.5 as 12 and 5. Each is mended.

@pytest.mark.parametrize("sent, expected", [
    ("约5米，约5米", [("约5米", 0, 3, "length", "5米", "米"), ("约5米", 4, 3, "length", "5米", "米")]),
    ("5米左右，5米左右", [("5米左右", 0, 4, "length", "5米", "米"), ("5米左右", 5, 4, "length", "5米", "米")]),
    ("时速5千米，时速5千米", [("时速5千米", 0, 5, "speed", "时速5千米", "千米/时速"),
                          ("时速5千米", 6, 5, "speed", "时速5千米", "千米/时速")]),
    ("5米，约5米", [("5米", 0, 2, "length", "5米", "米"), ("约5米", 3, 3, "length", "5米", "米")]),
])
def test_mended_qualifier_attaches_at_every_occurrence(basic, sent, expected):
    assert basic.run(f"finder().recognize({sent!r})") == expected


def test_mended_range_with_a_bare_number_tail_keeps_its_head(basic):
    got = basic.run("finder().recognize('5米到6')")
    assert len(got) == 1
    word, offset, _, type_, _, unit = got[0]
    assert (offset, type_, unit) == (0, "length", "米") and word in ("5米到6", "5米")


def test_mended_decimal_number_is_read_whole(basic):
    assert basic.run("finder().recognize_number('共12.5和3')") == [L("12.5", 1, 4, "", "num"), L("3", 6, 1, "", "num")]
    assert basic.run("finder().recognize('重12.5万吨')") == [("12.5万吨", 1, 6, "weight", "万吨", "")]
    # The same mend for thousands groups: literally 12,345 reads as 12 and 345.
    assert basic.run("finder().recognize_number('共12,345人')") == [L("12,345", 1, 6, "", "num")]


# --- Choices of the implementation ------------------------------------------------------------

@pytest.mark.parametrize("dimension, unit", [
    ("length", "("), ("area", "米|"), ("weight", "|"),
    # Not expressions on their own, though the joined expression may still compile: an open
    # bracket or a trailing backslash swallows the bars after it and the whole dimension changes.
    ("degree", "[度"), ("length", "米\\"),
])
def test_choice_bad_unit_is_refused_at_construction(word_list, dimension, unit):
    wl = word_list(words(pat={dimension: ["米", unit]}))
    with pytest.raises(Exception) as e:
        wl.run("QuantityFinder()")
    message = getattr(e.value, "remote_message", str(e.value))
    assert dimension in message and unit in message


def test_choice_non_string_unit_fails_at_construction_or_first_use(word_list):
    wl = word_list(words(pat={"length": ["米", 5]}))
    try:
        wl.run("QuantityFinder()")
    except TypeError:
        return
    with pytest.raises(TypeError):
        wl.run("finder().recognize_length('5米')")


def test_choice_caller_pattern_matching_empty_text_ends(word_list):
    wl = word_list(words(note="a worker of its own: it is killed if the scan hangs"))
    try:
        wl.run("finder()._match('abc', 'x*', 't', None)", timeout=20)
    except (TimeoutError, RuntimeError):
        pytest.fail("the scan of a pattern that matches the empty text did not end")
    except Exception:
        pass  # refusing the pattern is fine


def test_literal_decimal_range_unit(basic):
    # The unit is cut after link words are removed: 3.5-4.5米 becomes 3.54.5米. Read
    # literally, its first number is 3.54 and the unit ".5米", a plainly wrong unit; the
    # unit of a range of decimals is what follows its last number.
    assert basic.run("finder().recognize_length('3.5-4.5米')") == [L("3.5-4.5米", 0, 8, "米")]
    assert basic.run("finder()._extract_unit('3.5多-4.5多米')") == "米"
    assert basic.run("finder()._extract_unit('3.5米')") == "米"
    # thousands groups likewise: 1,000-2,000米 becomes 1,0002,000米, not the unit ",000米"
    assert basic.run("finder()._extract_unit('1,000-2,000米')") == "米"
    assert basic.run("finder()._extract_unit('1,000-2,000多米')") == "米"
    assert basic.run("finder().recognize('长1,000-2,000米')") == [L("1,000-2,000米", 1, 12, "米", normalized="2,000米")]
