"""What the quantity modules' bindings add to the contract: the caller's own
record objects and values coming back, models replaced by Python objects,
the GIL released while the core works, and the errors of the crossing."""
import re
import threading
import time

import pytest

from tavin.nlp.ner.measure_recognizer.quantity_canonizer import CanonizedFinding, QuantityCanonizer
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder, QuantityFinding

SENTENCES = [
    "全长约3.5公里，时速100公里，重2吨左右，共有30多人参加，面积5平方米",
    "他今年25岁，花了1,500元买了一台5千瓦的发电机",
    "价格从3到5元不等，约5米，约5米",
    "",
    "没有数字的句子",
]


def fields(r):
    return (r.word, r.offset, r.length, r.type_, r.normalized, r.unit)


class Record:
    """A caller's own record: any object with the fields will do."""

    def __init__(self, word, offset, length, type_, normalized, unit):
        self.word, self.offset, self.length = word, offset, length
        self.type_, self.normalized, self.unit = type_, normalized, unit


class Falsy:
    def __bool__(self):
        return False


@pytest.fixture(scope="module")
def finder():
    return QuantityFinder()


# --- identity -----------------------------------------------------------------------------

def test_stages_hand_back_the_callers_own_records(finder):
    a = Record("5", 0, 1, "num", "5", "")
    b = Record("5米", 0, 2, "length", "5米", "米")
    c = Record("3吨", 4, 2, "weight", "3吨", "吨")
    kept = finder._delete_duplication([a, b, c])
    assert kept[0] is b and kept[1] is c
    assert finder._filter_result([a, b, c]) == [b, c] and finder._filter_result([a, b, c])[0] is b
    merged = finder._merged_link_work_unit([b, c], {9: "到"})
    assert merged[0] is b and merged[1] is c
    around = finder._merged_around_word([c])
    assert around[0] is c


def test_joined_records_take_the_very_values_of_their_parts(finder):
    marker, unit = object(), ["米"]  # values the core cannot hold as text
    head = Record("3", 0, 1, "num", "3", "")
    tail = Record("5米", 2, 2, "length", marker, unit)
    (joined,) = finder._merged_link_work_unit([head, tail], {1: "到"})
    assert isinstance(joined, QuantityFinding)
    assert joined.normalized is marker and joined.unit is unit and joined.type_ is tail.type_
    # Python truthiness decides which side's value is taken
    tail.normalized, tail.unit = Falsy(), 0
    (joined,) = finder._merged_link_work_unit([head, tail], {1: "到"})
    assert joined.normalized == "3" and joined.unit == ""
    number = Record("3", 0, 1, "num", None, None)
    (joined,) = finder._merged_around_word([number, Record("万吨", 1, 2, "weight", marker, unit)])
    assert (joined.word, joined.normalized, joined.unit) == ("3万吨", marker, unit)


def test_add_qualifier_changes_the_given_records_in_place(finder):
    sent = "约5米，时速100公里"
    a = Record("5米", 1, 2, "length", "5米", "米")
    b = Record("100公里", 6, 5, "length", "100公里", "公里")
    given = [a, b]
    assert finder._add_qualifier(given, sent) is given
    assert given == [a, b]
    assert fields(a) == ("约5米", 0, 3, "length", "5米", "米")
    assert fields(b) == ("时速100公里", 4, 7, "speed", "时速100公里", "公里/时速")


def test_add_qualifier_stops_where_python_would_and_keeps_earlier_changes(finder):
    sent = "约5米，时速100公里"
    a = Record("5米", 1, 2, "length", "5米", "米")
    b = Record("100公里", 6, 5, "length", "100公里", None)
    with pytest.raises(TypeError, match="NoneType"):
        finder._add_qualifier([a, b], sent)
    assert a.word == "约5米"
    # the record that failed has what was set before its unit
    assert (b.word, b.offset, b.length, b.type_, b.unit, b.normalized) == (
        "时速100公里", 4, 7, "speed", None, "100公里")


def test_records_that_cannot_cross_name_the_field(finder):
    with pytest.raises(TypeError, match="word"):
        finder._delete_duplication([Record(5, 0, 1, "num", "5", "")])
    with pytest.raises(TypeError, match="offset"):
        finder._delete_duplication([Record("5", 0.0, 1, "num", "5", "")])
    with pytest.raises(AttributeError):
        finder._filter_result([object()])


# --- models: native or through Python ------------------------------------------------------

class PythonModel:
    """Hands the calls on to a model, through Python, and counts them."""

    def __init__(self, inner):
        self.inner, self.calls = inner, []

    def parse(self, query):
        self.calls.append(query)
        return self.inner.parse(query)


def test_engine_models_and_python_models_give_the_same_records():
    native = QuantityFinder()
    python = QuantityFinder()
    python.currency_model = PythonModel(native.currency_model)
    python.age_model = PythonModel(native.age_model)
    for sent in SENTENCES:
        assert [fields(r) for r in python.recognize(sent)] == [fields(r) for r in native.recognize(sent)]
        assert [fields(r) for r in python.recognize_currency(sent)] == [
            fields(r) for r in native.recognize_currency(sent)]
    assert python.currency_model.calls[:2] == [SENTENCES[0], SENTENCES[0]]
    assert python.age_model.calls[0] == SENTENCES[0]


class FakeResult:
    def __init__(self, text, start, resolution):
        self.text, self.start, self.resolution = text, start, resolution


class FakeModel:
    def __init__(self, results):
        self.results = results

    def parse(self, sent):
        return list(self.results)


class FakeUnitRecognizer:
    def __init__(self, culture=None):
        self.value = object()

    def get_currency_model(self):
        return FakeModel([FakeResult("5镑", 1, {"value": self.value}), None])

    def get_age_model(self):
        return FakeModel([])


def test_replaced_class_recognizer_is_used_through_python(monkeypatch):
    monkeypatch.setattr(QuantityFinder, "num_quantity_finder", FakeUnitRecognizer())
    f = QuantityFinder()
    assert isinstance(f.currency_model, FakeModel)
    got = f.recognize("花5镑")
    assert [fields(r)[:4] for r in got] == [("5镑", 1, 2, "currency")]
    assert got[0].normalized is QuantityFinder.num_quantity_finder.value  # any value passes
    assert got[0].unit == "镑"


def test_a_model_error_reaches_the_caller(finder, monkeypatch):
    class Broken:
        def parse(self, sent):
            raise LookupError("model failed")

    f = QuantityFinder()
    f.age_model = Broken()
    with pytest.raises(LookupError, match="model failed"):
        f.recognize("5米")


@pytest.mark.parametrize("sent,expected", [
    ("明天8点和8.30开会，2016年以前，下午三点到五点", [
        ("明天8点", 0, 4, "time", None, "点"),            # the unit: what follows the last digit
        # 8.30 is no finding: a word with "." is left out
        ("2016年以前", 12, 7, "time", None, "年以前"),
        ("下午三点到五点", 20, 7, "time", None, ""),       # no digit, no unit
    ]),
    ("", []),
])
def test_recognize_time_converts_the_engines_date_times(finder, sent, expected):
    assert [fields(r) for r in finder.recognize_time(sent)] == expected
    assert [fields(r) for r in finder.recognize_time(Text(sent))] == expected  # through Python
    with pytest.raises(TypeError):
        finder.recognize_time(None)


class Text(str):
    pass


# --- threads -------------------------------------------------------------------------------

def test_the_gil_is_released_while_the_core_works(finder):
    text = "长5米，重2吨，" * 60000  # a long sentence: the core runs for a while
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0)

    t = threading.Thread(target=count)
    t.start()
    try:
        before = len(ticks)
        finder.recognize(text)
        during = len(ticks) - before
    finally:
        stop.set()
        t.join()
    # with the GIL held for the whole call the counter could not have moved
    # more than a few switch intervals' worth
    assert during > 1000


def test_threads_share_one_finder_and_one_canonizer(finder):
    canonizer = QuantityCanonizer()
    serial = [[fields(r) for r in finder.recognize(s)] for s in SENTENCES]
    serial_c = [[(r.word, r.normalized_value) for r in canonizer.normalize(s)] for s in SENTENCES]
    errors = []

    def work():
        try:
            for _ in range(50):
                for i, s in enumerate(SENTENCES):
                    assert [fields(r) for r in finder.recognize(s)] == serial[i]
                    assert [(r.word, r.normalized_value) for r in canonizer.normalize(s)] == serial_c[i]
        except Exception as e:  # noqa: BLE001 - reported below
            errors.append(e)

    threads = [threading.Thread(target=work) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []


# --- word lists changed after construction ----------------------------------------------------

def _found(records):
    return [(r.word, r.type_, r.unit) for r in records]


def _replace(attr, words):
    return lambda f: setattr(f, attr, list(words))


def _append(attr, word):
    return lambda f: getattr(f, attr).append(word)


def _assign_item(attr, i, word):
    def change(f):
        getattr(f, attr)[i] = word
    return change


def _clear(attr):
    return lambda f: getattr(f, attr).clear()


# (change to a fresh finder, sentence, what recognize finds then); each sentence
# reads otherwise without the change.
WORD_LIST_CHANGES = [
    ("replaced units", _replace("length_pat", ["哩"]), "走了5哩，又走了5米", [("5哩", "length", "哩")]),
    ("unit appended", _append("length_pat", "哩"), "走了5哩，又走了5米", [("5哩", "length", "哩"), ("5米", "length", "米")]),
    ("unit assigned in place", _assign_item("length_pat", 0, "哩"), "走了5哩", [("5哩", "length", "哩")]),
    ("a tuple of units", lambda f: setattr(f, "weight_pat", ("斤两",)), "买了3斤两", [("3斤两", "weight", "斤两")]),
    ("suffixes emptied", _clear("suffix_words"), "走了5米左右", [("5米", "length", "米")]),
    ("a new __dict__, then suffixes emptied",
     lambda f: (setattr(f, "__dict__", dict(vars(f))), f.suffix_words.clear()), "走了5米左右", [("5米", "length", "米")]),
    ("suffix replaced", _replace("suffix_words", ["而已"]), "走了5米而已", [("5米而已", "length", "米")]),
    ("prefix appended", _append("prefix_words", "足足"), "足足5米", [("足足5米", "length", "米")]),
    ("time prefix replaced", _replace("time_prefix_words", ["每天"]), "每天5公里，时速5公里",
     [("每天5公里", "speed", "公里/每天"), ("5公里", "length", "公里")]),
    # The unit is what follows the number up to a link word, and 到 is one no longer.
    ("link words emptied", _clear("link_words"), "3到5米", [("3到5米", "length", "到5米")]),
    ("link word appended", _append("link_words", "或"), "3或5米", [("3或5米", "length", "米")]),
]


@pytest.mark.parametrize("change, sent, expected", [c[1:] for c in WORD_LIST_CHANGES],
                         ids=[c[0] for c in WORD_LIST_CHANGES])
def test_a_word_list_changed_after_construction_is_what_recognize_reads(change, sent, expected):
    f = QuantityFinder()
    before = _found(f.recognize(sent))
    change(f)
    assert _found(f.recognize(sent)) == expected != before
    assert _found(f.recognize_many([sent])[0]) == expected
    assert _found(QuantityFinder().recognize(sent)) == before  # the word-list file is not touched


def test_word_lists_set_in_a_subclass_init_are_read():
    class Miles(QuantityFinder):
        def __init__(self):
            super().__init__()
            self.suffix_words = []
            self.length_pat = ["哩"]

    assert _found(Miles().recognize("走了5哩左右，又走了5米")) == [("5哩", "length", "哩")]


def test_the_canonizers_finder_reads_its_changed_lists():
    c = QuantityCanonizer()
    c.quantity_finder.suffix_words = []
    assert [(r.word, r.normalized_value) for r in c.normalize("长5公里左右")] == [("5公里", 5000.0)]
    assert [(r.word, r.normalized_value) for r in c.normalize_many(["长5公里左右"])[0]] == [("5公里", 5000.0)]


def test_a_changed_list_that_cannot_be_used_fails_the_call_and_a_mended_one_serves():
    f = QuantityFinder()
    f.length_pat = ["米", 5]
    with pytest.raises(TypeError, match=re.escape("pat.length[1]")):
        f.recognize("5米")
    f.length_pat = ["(米"]
    with pytest.raises(re.error):
        f.recognize("5米")
    del f.length_pat
    with pytest.raises(AttributeError, match="length_pat"):
        f.recognize("5米")
    f.length_pat = ["米"]
    assert _found(f.recognize("5米")) == [("5米", "length", "米")]


# --- errors of the crossing ----------------------------------------------------------------

def test_caller_patterns_fail_as_re_does(finder):
    with pytest.raises(re.error):
        finder._match("5米", "(米", "length", None)
    with pytest.raises(re.error):
        finder._recognize(["(米"], "5米", "length")
    with pytest.raises(TypeError, match="sequence item 1"):
        finder._recognize(["米", 5], "5米", "length")
    with pytest.raises(ValueError, match="empty string"):
        finder._match("abc", "x*", "t", None)  # the scan would never end


@pytest.mark.parametrize("change, error, named", [
    ({"pat": {"power": ["瓦", "(千瓦"]}}, re.error, ["power", "(千瓦"]),     # no expression by itself
    ({"pat": {"length": ["米", "米|"]}}, ValueError, ["length", "米|"]),     # matches the empty text
    ({"link_words": ["到", "[至"]}, re.error, ["link_words", "[至"]),
])
def test_bad_word_is_refused_at_construction(word_list, change, error, named):
    from quantity_helpers import words

    wl = word_list(words(**change))
    with pytest.raises(error) as e:
        wl.run("QuantityFinder()")
    assert type(e.value).__name__ == error.__name__
    assert all(n in str(e.value) for n in named)


@pytest.mark.parametrize("age", [["(岁"], ["岁", 5]])
def test_the_age_units_are_read_by_no_operation_so_not_checked(word_list, age):
    from quantity_helpers import words

    wl = word_list(words(pat={"age": age}))
    assert wl.run("[r.word for r in QuantityFinder().recognize('5米')]") == ["5米"]


@pytest.mark.parametrize("pattern", ["^*", "\\A{2}", "x**"])
def test_match_refuses_what_re_refuses(finder, pattern):
    with pytest.raises(re.error) as theirs:
        re.compile(pattern)
    with pytest.raises(re.error) as ours:
        finder._match("5米", pattern, "length", None)
    assert str(ours.value) == str(theirs.value)


def test_lone_surrogates_keep_offsets(finder):
    got = finder.recognize("\ud800约5米\udfff")
    assert [fields(r) for r in got] == [("约5米", 1, 3, "length", "5米", "米")]


def test_canonizer_uses_a_replaced_finder_through_python():
    c = QuantityCanonizer()

    class Finder:
        def recognize(self, sent):
            return [QuantityFinding("2公里", 0, 3, "length", "2公里", "公里")]

    c.quantity_finder = Finder()
    (r,) = c.normalize("anything")
    assert isinstance(r, CanonizedFinding)
    assert (r.word, r.normalized_value, r.normalized_unit) == ("2公里", 2000.0, "米")
