"""recognize_many and normalize_many: a list of result lists, the same as the
single calls one by one, whatever the thread count, including when a caller's
own models or methods make the finder call Python."""
import datetime
import functools
import pathlib

import pytest

from tavin.nlp.ner import MomentFinder, NumeralFinder, QuantityCanonizer, QuantityFinder

SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "samples" / "sentences.txt"
FIELDS = ("word", "offset", "length", "type_", "normalized", "unit", "normalized_value", "normalized_unit",
          "resolution", "value", "dur_start", "dur_end")
# Far from any day the tests run on, so that a batch that falls back to "now"
# shows in its resolved values.
REFERENCE = datetime.datetime(2020, 1, 15, 9, 0)

TEXTS = SAMPLE.read_text(encoding="utf-8").splitlines() + [
    "",                                  # no finding, still one (empty) list
    "长\ud800宽5米",                      # a lone surrogate crosses unchanged
    "长5米\x00宽3米",                     # NUL inside the text
    "全长约3.5公里，" * 400,              # a long text among short ones
    "第３名，１２３４５元，二十岁",         # full-width digits
    "我明天下午三点到五点在北京开会，2016年以前", # relative to the reference; an open range
]


# Text without findings: enough of it makes a batch worth several threads.
PROSE = "，这段文字里没有数量" * 50


def fields(results):
    return [[tuple(repr(getattr(r, f, None)) for f in FIELDS) for r in found] for found in results]


def batch_calls():
    q, c, n, m = QuantityFinder(), QuantityCanonizer(), NumeralFinder(), MomentFinder()
    return [("QuantityFinder", q.recognize, q.recognize_many),
            ("QuantityCanonizer", c.normalize, c.normalize_many),
            ("NumeralFinder", n.recognize, n.recognize_many),
            ("MomentFinder", functools.partial(m.recognize, reference=REFERENCE),
             functools.partial(m.recognize_many, reference=REFERENCE))]


@pytest.mark.parametrize("name,single,many", batch_calls(), ids=lambda x: x if isinstance(x, str) else "")
@pytest.mark.parametrize("threads", [None, 1, 2, 7])
def test_batch_equals_single_calls(name, single, many, threads):
    texts = TEXTS * 12  # text enough for every thread asked for (a tiny batch runs on fewer)
    assert fields(many(texts, threads=threads)) == fields([single(t) for t in texts])


@pytest.mark.parametrize("name,single,many", batch_calls(), ids=lambda x: x if isinstance(x, str) else "")
def test_batch_takes_any_iterable(name, single, many):
    assert many([]) == []
    assert fields(many(t for t in TEXTS[:3])) == fields([single(t) for t in TEXTS[:3]])
    assert fields(many(tuple(TEXTS[:3]), 2)) == fields([single(t) for t in TEXTS[:3]])


@pytest.mark.parametrize("threads,error", [
    (0, ValueError), (-3, ValueError), (-2**70, ValueError),
    ("4", TypeError), (2.0, TypeError), (True, TypeError),
])
def test_bad_thread_counts(threads, error):
    for _, _, many in batch_calls():
        with pytest.raises(error, match="threads"):
            many(["长5米"], threads=threads)


def test_huge_thread_count_is_the_machines():
    assert fields(QuantityFinder().recognize_many(["长5米"] * 3, threads=2**70)) == \
        fields([QuantityFinder().recognize("长5米")] * 3)


class Text(str):
    pass


@pytest.mark.parametrize("one", ["长5米", "", Text("长5米")])
def test_one_str_is_no_batch(one):
    # Walked as an iterable, a str would be one text per character.
    for name, single, many in batch_calls():
        with pytest.raises(TypeError, match=r"_many\(\) takes an iterable of texts, not one"):
            many(one)
        with pytest.raises(TypeError, match="iterable of texts"):
            many(one, threads=2)
        if type(one) is str:
            assert fields(many([one])) == fields([single(one)]), name


@pytest.mark.parametrize("bad", [None, 5, b"5\xe7\xb1\xb3"])
def test_an_item_the_single_call_refuses_fails_the_same_way(bad):
    for _, single, many in batch_calls():
        with pytest.raises(Exception) as single_error:
            single(bad)
        with pytest.raises(type(single_error.value)) as batch_error:
            many(["长5米", bad])
        assert str(batch_error.value) == str(single_error.value)


class CountingModel:
    """A caller's model: the engine's results, counting the texts it sees."""

    def __init__(self, inner):
        self.inner, self.seen = inner, []

    def parse(self, text):
        self.seen.append(text)
        return self.inner.parse(text)


def test_caller_model_is_called_once_per_text_in_order():
    f = QuantityFinder()
    f.currency_model = CountingModel(f.currency_model)
    texts = TEXTS[:4]
    expected = fields([f.recognize(t) for t in texts])
    f.currency_model.seen.clear()
    assert fields(f.recognize_many(texts, threads=4)) == expected
    assert f.currency_model.seen == texts


def test_overridden_methods_are_called():
    class Loud(QuantityFinder):
        def recognize(self, sent):
            return ["mine:" + sent]

    assert Loud().recognize_many(["a", "b"], threads=2) == [["mine:a"], ["mine:b"]]
    f = QuantityFinder()
    f.recognize = lambda sent: [len(sent)]
    assert f.recognize_many(["ab", "c"]) == [[2], [1]]

    # Whatever a caller replaces, the batch gives what recognize gives.
    class Staged(QuantityFinder):
        def _filter_result(self, recognize_results):
            return []

    for finder in (Staged(), QuantityFinder()):
        if type(finder) is QuantityFinder:
            finder._delete_duplication = lambda results: []
        assert fields(finder.recognize_many(TEXTS[:3], threads=2)) == fields([finder.recognize(t) for t in TEXTS[:3]])

    c = QuantityCanonizer()
    c.quantity_finder = Loud()
    with pytest.raises(AttributeError):  # the canonizer reads the records' fields, as normalize does
        c.normalize_many(["a"])


# Each text gives a finding whose word (and unit) CPython stores at another width.
WIDTHS = [
    "USD 100",      # ASCII
    "花了£5买书",    # Latin-1: one byte per character, but not ASCII
    "5µm长",        # a Latin-1 unit, shared between records
    "花了€5",        # two bytes
    "长𝟓𝟓米",        # four bytes: digits beyond the BMP
]


def raw_fields(results):
    return [[tuple(getattr(r, f, None) for f in FIELDS) for r in found] for found in results]


@pytest.mark.parametrize("name,single,many", batch_calls(), ids=lambda x: x if isinstance(x, str) else "")
def test_strings_are_stored_as_the_single_calls_store_them(name, single, many):
    # A str made at the wrong width prints the same but equals no str made
    # the ordinary way, so the fields are compared as values, not as text.
    texts = WIDTHS * 1000
    got, expected = raw_fields(many(texts, threads=2)), raw_fields([single(t) for t in texts])
    assert got == expected


def normalizer_edits():
    def factor(value):
        return lambda n: n["length_scaler"].__setitem__("米", value)

    return [
        ("a float factor", factor(0.5)),
        ("an int factor beyond a double", factor(10**400)),  # OverflowError, as float * int raises it
        ("a factor of another number type", factor(__import__("fractions").Fraction(1, 3))),
        ("a factor that is no number", factor("x")),
        ("a standard unit that is no str", lambda n: n.__setitem__("length_unit", 5)),
        ("no standard unit", lambda n: n.__setitem__("length_unit", None)),
        ("a scaler missing", lambda n: n.pop("weight_scaler")),
        ("a key that is no str", lambda n: n["length_scaler"].__setitem__(5, 1)),
    ]


@pytest.mark.parametrize("edit", [e for _, e in normalizer_edits()], ids=[n for n, _ in normalizer_edits()])
def test_canonizer_batch_reads_a_changed_normalizer_as_normalize_does(edit):
    c = QuantityCanonizer()
    edit(c.normalizer_pattern)
    texts = ["长5米，重3吨，时速60公里", "共有30人" + PROSE] * 20

    def outcome(call):
        try:
            return fields(call())
        except Exception as e:  # the same error, raised at the same record
            return type(e), str(e)

    assert outcome(lambda: c.normalize_many(texts, threads=3)) == outcome(lambda: [c.normalize(t) for t in texts])


@pytest.mark.parametrize("name,single,many", batch_calls(), ids=lambda x: x if isinstance(x, str) else "")
def test_a_method_replaced_on_the_class_itself_is_called(name, single, many, monkeypatch):
    finder = many.func.__self__ if isinstance(many, functools.partial) else many.__self__
    method = "normalize" if name == "QuantityCanonizer" else "recognize"
    monkeypatch.setattr(type(finder), method, lambda self, text, **_: ["mine:" + text])
    assert many(["a", "b"], threads=2) == [["mine:a"], ["mine:b"]]


def test_numeral_finder_with_a_callers_model(monkeypatch):
    n = NumeralFinder()
    counting = CountingModel(n.age_model)
    monkeypatch.setattr(n, "age_model", counting)
    texts = ["今年25岁", "三十多岁"]
    expected = fields([n.recognize(t) for t in texts])
    counting.seen.clear()
    assert fields(n.recognize_many(texts, threads=2)) == expected
    assert counting.seen == texts


def test_reinitialising_the_finder_during_a_batch_frees_nothing_in_use():
    # The canonizer reads its scale tables through Python while the batch's
    # records are built; a table that rebuilds the finder each time it is
    # read must not pull the finder's state out from under the running batch.
    c = QuantityCanonizer()

    class Rebuilding(dict):
        def __getitem__(self, key):
            c.quantity_finder.__init__()
            return dict.__getitem__(self, key)

    texts = ["长5米，重3吨，时速60公里" + PROSE] * 40
    expected = fields([c.normalize(t) for t in texts[:1]]) * len(texts)
    c.normalizer_pattern = Rebuilding(c.normalizer_pattern)
    assert fields(c.normalize_many(texts, threads=4)) == expected


def test_reinitialising_from_another_thread_while_a_batch_runs():
    import threading

    f = QuantityFinder()
    texts = ["全长约3.5公里，时速100公里，重2吨左右，" * 20] * 300
    expected = fields([f.recognize(texts[0])]) * len(texts)
    stop = threading.Event()

    def rebuild():
        while not stop.is_set():
            f.__init__()

    t = threading.Thread(target=rebuild)
    t.start()
    try:
        for _ in range(5):
            assert fields(f.recognize_many(texts, threads=4)) == expected
    finally:
        stop.set()
        t.join()


def test_moment_batch_without_a_reference_reads_the_clock_once():
    m = MomentFinder()
    before = datetime.datetime.now().replace(microsecond=0)
    found = m.recognize_many(["明天"] * 50, threads=4)
    after = datetime.datetime.now()
    assert len({r[0].value for r in found}) == 1  # one "now" for the whole batch
    day = datetime.date.fromisoformat(found[0][0].value)
    assert (before + datetime.timedelta(days=1)).date() <= day <= (after + datetime.timedelta(days=1)).date()


@pytest.mark.parametrize("path", ["native", "one by one"])
@pytest.mark.parametrize("threads", [None, 1, 4])
def test_moment_batch_resolves_against_the_reference(path, threads):
    finder = MomentFinder()
    if path == "one by one":  # a method of the caller's: each text through recognize
        own = type(finder)._get_results
        finder = object.__new__(type("Mine", (type(finder),), {"_get_results": lambda self, r: own(self, r)}))
        finder.culture = MomentFinder().culture
    texts = ["明天八点", PROSE, "我明天下午三点到五点在北京开会"] * 40
    found = finder.recognize_many(texts, threads, reference=REFERENCE)
    assert [[(r.word, getattr(r, "value", None), getattr(r, "dur_start", None)) for r in one] for one in found] == [
        [("明天八点", "2020-01-16 08:00:00", None)], [], [("明天下午三点到五点", None, "2020-01-16 15:00:00")]] * 40


def test_moment_batch_goes_one_by_one_with_an_override_and_keeps_the_reference():
    calls = []

    class Mine(type(MomentFinder())):
        def recognize(self, text, *, reference=None):
            calls.append((text, reference))
            return []

    mine = object.__new__(Mine)
    mine.culture = MomentFinder().culture
    assert mine.recognize_many(["明天", "后天"], reference=REFERENCE) == [[], []]
    assert calls == [("明天", REFERENCE), ("后天", REFERENCE)]


@pytest.mark.parametrize("reference,error", [("2020-01-15", TypeError),
                                             (datetime.datetime(2020, 1, 1, tzinfo=datetime.timezone.utc), ValueError)])
def test_moment_batch_refuses_a_bad_reference(reference, error):
    with pytest.raises(error):
        MomentFinder().recognize_many(["明天"], reference=reference)
