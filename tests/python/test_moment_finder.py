import copy
import pickle
import subprocess
import sys
import textwrap
import threading
from datetime import datetime, timedelta, timezone

import pytest

import tavin.nlp.ner as ner
from tavin.nlp.ner import engine
from tavin.nlp.ner.finding_record import FindingRecord
from tavin.nlp.ner.moment_finder import moment_finder as mf
from tavin.nlp.ner.moment_finder.moment_finder import DateTimeFinding, MomentFinder, RangeTimeFinding

# Far from any day the tests run on, so that a reading that falls back to
# "now" shows in every resolved value.
REFERENCE = datetime(2020, 1, 15, 9, 0)


class Result:
    """A library-like result: the members MomentFinder reads."""

    def __init__(self, text, start, end, type_name, resolution):
        self.text, self.start, self.end, self.type_name, self.resolution = text, start, end, type_name, resolution


def point(text, start, type_name, value="v", end=None):
    end = start + len(text) - 1 if end is None else end
    return Result(text, start, end, type_name, {"values": [{"timex": "t", "type": "x", "value": value}]})


def span(text, at, type_name, **bounds):
    """A range result; bounds are its "start" and "end" entries, either may be left out."""
    return Result(text, at, at + len(text) - 1, type_name, {"values": [dict(timex="t", **bounds)]})


def fields(record):
    names = ["word", "offset", "length", "type_"]
    names += ["dur_start", "dur_end"] if isinstance(record, RangeTimeFinding) else ["value"]
    return (type(record).__name__,) + tuple(getattr(record, n) for n in names)




# --- records --------------------------------------------------------------------------------

def test_records_derive_from_finding_record_and_take_their_fields():
    p = DateTimeFinding("明天", 3, 2, "date", "2026-12-20")
    r = RangeTimeFinding("三点到五点", 0, 5, "timerange", "15:00:00", "17:00:00")
    assert isinstance(p, FindingRecord) and isinstance(r, FindingRecord)
    assert fields(p) == ("DateTimeFinding", "明天", 3, 2, "date", "2026-12-20")
    assert fields(r) == ("RangeTimeFinding", "三点到五点", 0, 5, "timerange", "15:00:00", "17:00:00")
    by_name = RangeTimeFinding(dur_end="e", type_="t", word="w", dur_start="s", length=1, offset=0)
    assert fields(by_name) == ("RangeTimeFinding", "w", 0, 1, "t", "s", "e")
    p.value = None
    assert p.value is None
    assert fields(pickle.loads(pickle.dumps(r))) == fields(r) and fields(copy.copy(r)) == fields(r)
    assert DateTimeFinding("a", 0, 1, "d", "v") != DateTimeFinding("a", 0, 1, "d", "v")


@pytest.mark.parametrize("cls, args, kwargs", [
    (DateTimeFinding, ("a", 0, 1, "date"), {}),
    (DateTimeFinding, ("a", 0, 1, "date", "v", "extra"), {}),
    (DateTimeFinding, ("a", 0, 1, "date"), {"dur_start": "v"}),
    (RangeTimeFinding, ("a", 0, 1, "timerange", "s"), {}),
    (RangeTimeFinding, ("a", 0, 1, "timerange", "s", "e"), {"word": "again"}),
])
def test_record_constructors_refuse_wrong_arguments(cls, args, kwargs):
    with pytest.raises(TypeError):
        cls(*args, **kwargs)


# --- the single instance ---------------------------------------------------------------------

def test_one_instance_set_up_once():
    finder = MomentFinder()
    assert MomentFinder() is finder and MomentFinder.instance is finder and ner.MomentFinder is MomentFinder
    assert MomentFinder.is_first is False
    assert finder.culture == engine.Culture.Chinese and vars(finder) == {"culture": "zh-cn"}
    finder.culture = "changed"
    try:
        assert MomentFinder().culture == "changed"  # a later construction sets nothing up
    finally:
        finder.culture = engine.Culture.Chinese
    with pytest.raises(TypeError):
        MomentFinder(1)
    assert MomentFinder() is finder


def run_fresh(code):
    """Runs code in a new interpreter (where MomentFinder was never built); returns its stdout."""
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


def test_threads_racing_the_first_construction_share_one_instance():
    out = run_fresh("""
        import threading
        from tavin.nlp.ner.moment_finder.moment_finder import MomentFinder
        barrier = threading.Barrier(16)
        seen = []
        def build():
            barrier.wait()
            seen.append(MomentFinder())
        threads = [threading.Thread(target=build) for _ in range(16)]
        for t in threads: t.start()
        for t in threads: t.join()
        print(len(seen), len({id(f) for f in seen}), seen[0] is MomentFinder.instance,
              MomentFinder.is_first, seen[0].culture)
    """)
    assert out == "16 1 True False zh-cn"


def test_a_first_construction_with_arguments_creates_but_does_not_set_up():
    out = run_fresh("""
        from tavin.nlp.ner.moment_finder.moment_finder import MomentFinder
        try:
            MomentFinder("extra")
        except TypeError:
            print("TypeError")
        made = MomentFinder.instance
        print(made is not None, MomentFinder.is_first, hasattr(made, "culture"))
        finder = MomentFinder()
        print(finder is made, MomentFinder.is_first, finder.culture)
    """)
    assert out.splitlines() == ["TypeError", "True True False", "True False zh-cn"]


# --- converting library results: _get_results -------------------------------------------------

@pytest.mark.parametrize("result, expected", [
    (point("29日", 3, "datetimeV2.date", "2018-01-29", end=6), ("DateTimeFinding", "29日", 3, 4, "date", "2018-01-29")),
    (point("明天八点", 0, "datetimeV2.datetime", "2016-11-08 08:00:00"),
     ("DateTimeFinding", "明天八点", 0, 4, "datetime", "2016-11-08 08:00:00")),
    (span("三点到五点", 2, "datetimeV2.timerange", start="15:00:00", end="17:00:00"),
     ("RangeTimeFinding", "三点到五点", 2, 5, "timerange", "15:00:00", "17:00:00")),
    # any type name holding "range" is a range, whatever else it says
    (span("三月", 0, "datetimeV2.daterange", start="2017-03-01", end="2017-04-01"),
     ("RangeTimeFinding", "三月", 0, 2, "daterange", "2017-03-01", "2017-04-01")),
    (span("x", 0, "odd.rangey.more", start="s", end="e"), ("RangeTimeFinding", "x", 0, 1, "rangey", "s", "e")),
    # types other than the five filtered ones are kept as points
    (point("三天", 1, "datetimeV2.duration", "259200"), ("DateTimeFinding", "三天", 1, 2, "duration", "259200")),
    (point("每天", 0, "datetimeV2.set", "not resolved"), ("DateTimeFinding", "每天", 0, 2, "set", "not resolved")),
    # open ranges keep the bound they have; the other is None
    (span("2016年以前", 0, "datetimeV2.daterange", end="2016-01-01"),
     ("RangeTimeFinding", "2016年以前", 0, 7, "daterange", None, "2016-01-01")),
    (span("三点以后", 0, "datetimeV2.timerange", start="15:00:00"),
     ("RangeTimeFinding", "三点以后", 0, 4, "timerange", "15:00:00", None)),
    (span("自去年以来", 0, "datetimeV2.daterange"), ("RangeTimeFinding", "自去年以来", 0, 5, "daterange", None, None)),
], ids=lambda v: v.text if isinstance(v, Result) else None)
def test_get_results_converts_each_result(result, expected):
    assert [fields(r) for r in MomentFinder()._get_results([result])] == [expected]


def test_get_results_reads_only_the_first_value_and_copies_it_as_it_is():
    value = {"nested": ["kept"]}
    two = Result("周一", 0, 1, "datetimeV2.date", {"values": [{"value": value}, {"value": "second"}]})
    ranges = Result("周末", 0, 1, "datetimeV2.daterange",
                    {"values": [{"start": 1, "end": 2}, {"start": "x", "end": "y"}]})
    got = MomentFinder()._get_results((two, ranges))
    assert got[0].value is value
    assert (got[1].dur_start, got[1].dur_end) == (1, 2)


def test_get_results_keeps_order_and_overlaps():
    results = [point("明天八点", 0, "datetimeV2.datetime"), point("明天", 0, "datetimeV2.date"),
               span("八点到九点", 2, "datetimeV2.timerange", start="8", end="9")]
    got = MomentFinder()._get_results(iter(results))
    assert [(r.word, r.type_) for r in got] == [("明天八点", "datetime"), ("明天", "date"), ("八点到九点", "timerange")]
    assert MomentFinder()._get_results([]) == []


@pytest.mark.parametrize("result, error", [
    (Result("明天", 0, 1, "datetimeV2.date", {"values": [{"timex": "t"}]}), KeyError),  # a point needs "value"
    (Result("明天", 0, 1, "datetimeV2.date", {}), KeyError),
    (Result("明天", 0, 1, "datetimeV2.timerange", {"other": []}), KeyError),
    (Result("明天", 0, 1, "datetimeV2.date", {"values": []}), IndexError),
    (Result("明天", 0, 1, "datetime", {"values": [{"value": "v"}]}), IndexError),  # no "." in the type name
    (Result("明天", 0, 1, None, {"values": [{"value": "v"}]}), TypeError),  # a type name is a str
    (Result("明天", 0, 1, "datetimeV2.date", None), TypeError),
    (Result("明天", 0, None, "datetimeV2.date", {"values": [{"value": "v"}]}), TypeError),
], ids=["no-value", "no-values", "range-no-values", "empty-values", "no-dot", "type-not-str", "null-resolution",
        "no-end"])
def test_get_results_raises_the_hosts_errors(result, error):
    with pytest.raises(error):
        MomentFinder()._get_results([point("好", 0, "datetimeV2.date"), result])


def test_get_results_reads_members_through_python():
    class Missing:
        text, start, end, resolution = "x", 0, 0, {}

    with pytest.raises(AttributeError):
        MomentFinder()._get_results([Missing()])


# --- recognition through the module's recognize_datetime ---------------------------------------

MIXED = [
    point("明天", 0, "datetimeV2.date"),
    point("八点", 2, "datetimeV2.time"),
    span("八点到九点", 2, "datetimeV2.timerange", start="8", end="9"),
    point("明天八点", 0, "datetimeV2.datetime"),
    span("明天八点到九点", 0, "datetimeV2.datetimerange", start="a", end="b"),
    point("三天", 9, "datetimeV2.duration"),
    span("下周", 12, "datetimeV2.daterange", start="c", end="d"),
    point("明天", 14, "datetimeV2.date"),
]


@pytest.fixture
def library(monkeypatch):
    """Replaces the module's recognize_datetime; returns the calls it got."""
    calls = []

    def recognize_datetime(text, culture, **kwargs):
        calls.append((text, culture, kwargs))
        return list(MIXED)

    monkeypatch.setattr(mf, "recognize_datetime", recognize_datetime)
    return calls


@pytest.mark.parametrize("method, kept", [
    ("recognize", ["date", "time", "timerange", "datetime", "datetimerange", "duration", "daterange", "date"]),
    ("recognize_date", ["date", "date"]),
    ("recognize_time", ["time"]),
    ("recognize_dur", ["timerange"]),
    ("recognize_date_time", ["datetime"]),
    ("recognize_date_time_dur", ["datetimerange"]),
])
def test_operations_filter_by_type_in_library_order(library, method, kept):
    got = getattr(MomentFinder(), method)("文本")
    assert [r.type_ for r in got] == kept
    assert [r.offset for r in got] == [r.start for r in MIXED if r.type_name.split(".")[1] in kept]
    assert library == [("文本", "zh-cn", {})]  # two arguments, positionally


def test_recognize_result_filters_by_the_part_after_the_first_dot(library):
    finder = MomentFinder()
    assert [r.word for r in finder._recognize_result("t", "anything.time")] == ["八点"]
    assert finder._recognize_result("t", "x.daterange.y")[0].word == "下周"
    with pytest.raises(IndexError):
        finder._recognize_result("t", "nodot")


def test_reference_is_handed_to_the_library(library):
    finder = MomentFinder()
    finder.recognize("a", reference=REFERENCE)
    finder.recognize_dur("b", reference=REFERENCE)
    finder._recognize_result("c", "datetimeV2.date", reference=REFERENCE)
    assert library == [(t, "zh-cn", {"reference": REFERENCE}) for t in "abc"]
    with pytest.raises(TypeError):
        finder.recognize("a", REFERENCE)  # keyword only


def test_one_bad_result_fails_every_operation(monkeypatch):
    bad = Result("明天", 0, 1, "datetimeV2.date", {"values": [{}]})
    monkeypatch.setattr(mf, "recognize_datetime", lambda text, culture: [span("x", 0, "a.timerange"), bad])
    for method in ("recognize", "recognize_dur", "recognize_date_time_dur"):
        with pytest.raises(KeyError):
            getattr(MomentFinder(), method)("明天")


def test_library_errors_pass_unchanged(monkeypatch):
    def broken(text, culture):
        raise LookupError("library failed")

    monkeypatch.setattr(mf, "recognize_datetime", broken)
    with pytest.raises(LookupError, match="library failed"):
        MomentFinder().recognize_date("明天")


def test_overrides_are_called(monkeypatch):
    finder = MomentFinder()
    seen = []
    monkeypatch.setattr(finder, "_get_results", lambda results: seen.append(list(results)) or ["converted"])
    assert finder.recognize("明天", reference=REFERENCE) == ["converted"]
    assert len(seen) == 1 and all(isinstance(r, engine.ModelResult) for r in seen[0])  # the engine's results
    monkeypatch.setattr(finder, "_recognize_result", lambda text, time_type, **kw: [(text, time_type, kw)])
    assert finder.recognize_date_time("t") == [("t", "datetimeV2.datetime", {})]
    assert finder.recognize_date("t", reference=REFERENCE) == [("t", "datetimeV2.date", {"reference": REFERENCE})]


# --- the engine's own path ---------------------------------------------------------------------

def test_no_finding_gives_empty_lists_everywhere():
    finder = MomentFinder()
    for method in ("recognize", "recognize_date", "recognize_time", "recognize_dur", "recognize_date_time",
                   "recognize_date_time_dur"):
        assert getattr(finder, method)("", reference=REFERENCE) == []
        assert getattr(finder, method)("没有任何时间的一句话") == []


@pytest.mark.parametrize("text, reference, error", [
    (None, None, TypeError),
    (b"\xe6\x98\x8e", None, TypeError),
    ("明天", "2020-01-15", TypeError),
    ("明天", REFERENCE.date(), TypeError),  # a date is not a datetime
    ("明天", REFERENCE.replace(tzinfo=timezone.utc), ValueError),  # an aware time would be misread as wall clock
    ("明天", REFERENCE.replace(tzinfo=timezone(timedelta(hours=8))), ValueError),
])
def test_bad_arguments_raise(text, reference, error):
    for method in ("recognize", "recognize_date"):
        with pytest.raises(error):
            getattr(MomentFinder(), method)(text, reference=reference)


@pytest.mark.parametrize("args, kwargs", [
    ((), {}), (("a", "b"), {}), (("a",), {"foo": 1}), (("a",), {"text": "b"}), ((), {"reference": None}),
], ids=["no-text", "two-texts", "unknown-keyword", "text-twice", "only-reference"])
def test_operations_take_one_text_and_the_reference_keyword(args, kwargs):
    for method in ("recognize", "recognize_dur"):
        with pytest.raises(TypeError):
            getattr(MomentFinder(), method)(*args, **kwargs)
    assert MomentFinder().recognize(text="", reference=None) == []


def test_a_culture_the_engine_lacks_is_refused():
    finder = MomentFinder()
    finder.culture = "en-us"
    try:
        with pytest.raises(ValueError):
            finder.recognize("明天")
    finally:
        finder.culture = engine.Culture.Chinese


def test_a_datetime_subclass_is_a_reference():
    class Moment(datetime):
        pass

    assert [r.value for r in MomentFinder().recognize("明天", reference=Moment(2020, 1, 15, 9))] == ["2020-01-16"]


@pytest.mark.parametrize("method, text, expected", [
    ("recognize", "明天", ("明天", 0, 2, "date", "2020-01-16")),
    ("recognize_date", "下周一", ("下周一", 0, 3, "date", "2020-01-20")),
    ("recognize_date_time", "明天八点", ("明天八点", 0, 4, "datetime", "2020-01-16 08:00:00")),
    ("recognize_date_time_dur", "明天八点到九点",
     ("明天八点到九点", 0, 7, "datetimerange", "2020-01-16 08:00:00", "2020-01-16 09:00:00")),
])
def test_every_operation_resolves_against_the_reference(method, text, expected):
    # Also through the module's function replaced by one that calls the engine.
    for replaced in (False, True):
        if replaced:
            with pytest.MonkeyPatch.context() as patch:
                patch.setattr(mf, "recognize_datetime", lambda *a, **k: engine.recognize_datetime(*a, **k))
                got = getattr(MomentFinder(), method)(text, reference=REFERENCE)
        else:
            got = getattr(MomentFinder(), method)(text, reference=REFERENCE)
        assert [fields(r)[1:] for r in got] == [expected], replaced


def test_docstrings():
    expected = {
        "recognize": "识别三种类型知识点",
        "recognize_date": "识别日期",
        "recognize_time": "识别时间",
        "recognize_dur": "识别时段",
        "recognize_date_time": "识别日期加时间",
        "recognize_date_time_dur": "识别时段",
        "_get_results": "处理识别结果",
        "_recognize_result": None,
        "__init__": None,
    }
    for name, doc in expected.items():
        assert getattr(MomentFinder, name).__doc__ == doc, name


def test_module_loads_what_it_uses():
    assert mf.Culture is engine.Culture and mf.recognize_datetime is engine.recognize_datetime


def test_the_readme_sentence():
    got = MomentFinder().recognize("我明天下午三点到五点在北京开会", reference=REFERENCE)
    assert [fields(r) for r in got] == [
        ("RangeTimeFinding", "明天下午三点到五点", 1, 9, "datetimerange", "2020-01-16 15:00:00", "2020-01-16 17:00:00")]


def test_engine_results_convert_as_the_python_path_does():
    text = "2016年以前，明天八点，三点到五点，下周一，三天"
    expected = [
        ("RangeTimeFinding", "2016年以前", 0, 7, "daterange", None, "2016-01-01"),
        ("DateTimeFinding", "明天八点", 8, 4, "datetime", "2020-01-16 08:00:00"),
        ("RangeTimeFinding", "三点到五点", 13, 5, "timerange", "03:00:00", "05:00:00"),
        ("DateTimeFinding", "下周一", 19, 3, "date", "2020-01-20"),
        ("DateTimeFinding", "三天", 23, 2, "duration", "259200"),
    ]
    results = engine.recognize_datetime(text, engine.Culture.Chinese, 0, REFERENCE)
    native = MomentFinder().recognize(text, reference=REFERENCE)
    assert [fields(r) for r in native] == expected
    assert [fields(r) for r in MomentFinder()._get_results(results)] == expected
    long_text = text * 200  # long enough that the engine runs without the GIL
    assert len(MomentFinder().recognize(long_text, reference=REFERENCE)) == 200 * len(native)


def test_open_ranges_of_real_text_keep_the_other_findings():
    got = MomentFinder().recognize("2016年以前，自去年以来，明天", reference=REFERENCE)
    assert [(r.word, r.type_, getattr(r, "dur_start", "-"), getattr(r, "dur_end", "-")) for r in got] == [
        ("2016年以前", "daterange", None, "2016-01-01"),
        ("自去年以来", "daterange", "2019-01-01", None),
        ("明天", "date", "-", "-"),
    ]


def test_threads_recognizing_at_once_get_the_serial_results():
    text = "2016年以前，明天八点，三点到五点，下周一，三天。" * 40  # long: parsed without the GIL
    finder = MomentFinder()
    serial = [fields(r) for r in finder.recognize(text, reference=REFERENCE)]
    outputs = [None] * 4
    barrier = threading.Barrier(4)

    def work(i):
        barrier.wait()
        outputs[i] = [[fields(r) for r in finder.recognize(text, reference=REFERENCE)] for _ in range(20)]

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(run == serial for out in outputs for run in out)
