"""What a hostile or careless caller may do: huge and degenerate inputs,
integers past int64, wrong argument types, reference cycles, many threads.

Times are not asserted here (bench/linearity.py measures them); large inputs
are, for their results.
"""

import gc
import re
import subprocess
import sys
import textwrap
import threading
import weakref

import pytest

from tavin.nlp.ner import NumeralFinder, QuantityCanonizer, QuantityFinder
from tavin.nlp.ner import engine as e
from tavin.nlp.ner.finding_record import FindingRecord
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinding as QF

INT64_MAX = 2**63 - 1


@pytest.fixture(scope="module")
def finder():
    return QuantityFinder()


def spans(records):
    return [(r.word, r.offset, r.length, r.type_) for r in records]


# --- inputs that were quadratic ---------------------------------------------------------

@pytest.mark.parametrize("piece", ["1万", "1多", "1万1"])
def test_long_chains_of_numbers(finder, piece):
    text = piece * 40_000
    # a chain of numbers is one number, which the filter drops
    assert finder.recognize(text) == []
    assert QuantityCanonizer().normalize(text) == []
    found = spans(finder.recognize(text + "米"))
    assert found == [(text + "米", 0, len(text) + 1, "length")]


def test_long_words_at_one_offset(finder):
    short = QF("1万" * 40_000, 0, 80_000, "num", "", "")
    long = QF("1万" * 80_000, 0, 160_000, "length", "", "")
    assert finder._delete_duplication([short, long]) == [long]
    assert finder._delete_duplication([long, short]) == [long]
    head = QF("米" + "1万" * 40_000, 0, 80_001, "num", "", "")
    assert finder._delete_duplication([head, long]) == [head]


def test_many_zero_length_records(finder):
    records = [QF("5", 0, 0, "num", "", "") for _ in range(80_000)]
    records.append(QF("5米", 0, 2, "length", "5米", "米"))
    # each second empty number absorbs the one before it and, ending where it
    # starts, is deleted with it (as the dict of the rules does)
    assert spans(finder._merged_around_word(records)) == [("5米", 0, 2, "length")]


# --- integers past int64 ----------------------------------------------------------------

@pytest.mark.parametrize(
    "call",
    [
        lambda f: f._merged_around_word([QF("5", 0, 2, "num", "", ""), QF("6", 2, INT64_MAX, "num", "", "")]),
        lambda f: f._merged_around_word([QF("6", INT64_MAX, 1, "num", "", "")]),
        lambda f: f._merged_link_work_unit([QF("5", -(2**63), 1, "num", "", "")], {3: "到"}),
    ],
    ids=["length sum", "end", "offset before a link word"],
)
def test_sums_past_int64_raise_overflow_error(finder, call):
    with pytest.raises(OverflowError):
        call(finder)


# --- the host's own errors --------------------------------------------------------------

@pytest.mark.parametrize("state", [5, None, "ab", ({},)])
def test_setstate_of_a_non_state_is_a_type_error(state):
    with pytest.raises(TypeError):
        FindingRecord("3米", 5, 2, "length").__setstate__(state)


@pytest.mark.parametrize("culture", ["\ud800", "zh\x00cn", "zh\x00", "中文", "en-us"])
def test_unknown_cultures_are_value_errors_quoting_the_whole_code(culture):
    for make in (e.NumberRecognizer, e.NumberWithUnitRecognizer):
        with pytest.raises(ValueError) as info:
            make(culture)
        assert repr(culture) in str(info.value)
    with pytest.raises(ValueError):
        e.recognize_number("五", culture)


@pytest.mark.parametrize("pattern", ["(" + "米" * 1_000_000,         # refused by re itself
                                     "(米|千米)" * 200_000])          # valid, too large to compile
def test_a_refused_huge_pattern_has_a_readable_message(finder, pattern):
    with pytest.raises(re.error) as info:
        finder._match("5米", pattern, "length", None)
    assert 0 < len(str(info.value)) < 1000


# --- cycles through results -------------------------------------------------------------

def test_a_cycle_through_a_model_result_is_collected():
    model = e.NumberWithUnitRecognizer(e.Culture.Chinese).get_currency_model()

    class Marker:
        pass

    r = model.parse("五元")[0]
    assert gc.is_tracked(r)
    marker = Marker()
    alive = weakref.ref(marker)
    r.resolution["me"] = r
    r.resolution["marker"] = marker
    del r, marker
    gc.collect()
    assert alive() is None


@pytest.mark.parametrize("call", ["parse", "recognize"])
@pytest.mark.parametrize("collecting", [True, False])
def test_the_collector_is_left_as_the_call_found_it(call, collecting):
    # results are made with the collector paused; it must come back on, and
    # stay off for a caller that turned it off
    from tavin.nlp.ner.moment_finder.moment_finder import MomentFinder

    model = e.DateTimeRecognizer(e.Culture.Chinese).get_datetime_model()
    run = model.parse if call == "parse" else MomentFinder().recognize
    was = gc.isenabled()
    try:
        gc.enable() if collecting else gc.disable()
        assert len(run("2001年2月2日1点2002年3月3日2点" * 50)) == 100
        assert gc.isenabled() is collecting
    finally:
        gc.enable() if was else gc.disable()


# --- threads ----------------------------------------------------------------------------

THREADS = 32


def texts_for(k):
    """Texts of thread k: its own numbers, and one text long enough to be
    worked on without the GIL."""
    own = [
        f"全长约{k}.5公里，时速{k + 100}公里，重{k + 2}吨左右",
        f"共有{k}十多人参加，面积{k + 5}平方米，花了{k}千二百五十元",
        f"他今年{k + 20}岁，身高1.{k % 10}米，打{k % 9 + 1}折，百分之{k}",
        f"第{k + 1}名，温度零下{k}度，长{k}到{k + 3}米",
    ]
    return own + ["，".join(own) * 8]


def run_in_threads(call):
    """Returns, per thread, `call` over its own texts, all threads at once."""
    results = [None] * THREADS
    errors = []
    start = threading.Barrier(THREADS)

    def work(k):
        try:
            start.wait()
            results[k] = [call(t) for t in texts_for(k) for _ in range(3)]
        except Exception as x:  # noqa: BLE001 - reported below
            errors.append(x)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    return results


def entry_points():
    quantity = QuantityFinder()
    canonizer = QuantityCanonizer()
    numerals = NumeralFinder()
    points = {
        "QuantityFinder": lambda t: spans(quantity.recognize(t)),
        "QuantityCanonizer": lambda t: [(r.word, r.normalized_value, r.normalized_unit) for r in canonizer.normalize(t)],
        "NumeralFinder": lambda t: spans(numerals.recognize(t)),
    }
    recognizers = {"number": e.NumberRecognizer(e.Culture.Chinese),
                   "number_with_unit": e.NumberWithUnitRecognizer(e.Culture.Chinese)}
    for getter in ("get_number_model", "get_ordinal_model", "get_percentage_model"):
        model = getattr(recognizers["number"], getter)()
        points[getter] = lambda t, m=model: [(r.text, r.start, r.end, r.resolution) for r in m.parse(t)]
    for getter in ("get_currency_model", "get_age_model", "get_temperature_model", "get_dimension_model"):
        model = getattr(recognizers["number_with_unit"], getter)()
        points[getter] = lambda t, m=model: [(r.text, r.start, r.end, r.resolution) for r in m.parse(t)]
    return points


@pytest.mark.parametrize("name", list(entry_points()))
def test_threads_sharing_one_object_give_the_serial_results(name):
    call = entry_points()[name]
    serial = [[call(t) for t in texts_for(k) for _ in range(3)] for k in range(THREADS)]
    assert any(serial)
    assert run_in_threads(call) == serial


REPLACING = textwrap.dedent(
    """
    import sys, threading
    from tavin.nlp.ner import QuantityFinder
    from tavin.nlp.ner import engine as e

    f = QuantityFinder()
    text = "全长约3.5公里，时速100公里，重2吨左右，花了五元，今年25岁，长3到5米" * 20
    units = e.NumberWithUnitRecognizer(e.Culture.Chinese)

    class Nothing:
        def parse(self, s, *rest):
            return []

    replacements = [
        ("currency_model", [units.get_currency_model(), Nothing()]),
        ("age_model", [units.get_age_model(), Nothing()]),
        ("link_words", [["到", "-"], ["至"], []]),
        ("prefix_words", [["约"], []]),
        ("suffix_words", [["左右"], []]),
        ("time_prefix_words", [["时速"], []]),
        ("length_pat", [["公里", "米"], ["米"]]),
    ]
    stop = threading.Event()
    bad = []

    def replace():
        i = 0
        while not stop.is_set():
            for name, values in replacements:
                setattr(f, name, values[i % len(values)])
            i += 1

    def recognize():
        for _ in range(300):
            try:
                for r in f.recognize(text):
                    if not (0 <= r.offset and r.offset + r.length <= len(text)):
                        bad.append((r.word, r.offset, r.length))
            except Exception:
                pass  # raising is allowed; crashing is not
        
    workers = [threading.Thread(target=recognize) for _ in range(4)]
    swapper = threading.Thread(target=replace)
    swapper.start()
    for t in workers:
        t.start()
    for t in workers:
        t.join()
    stop.set()
    swapper.join()
    print(len(bad))
    sys.exit(1 if bad else 0)
    """
)


def test_replacing_models_and_word_lists_while_threads_recognize():
    # In a subprocess, so that a crash is a failure of this test, not of the run.
    done = subprocess.run([sys.executable, "-c", REPLACING], capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, f"exit {done.returncode}: {done.stdout}{done.stderr[-2000:]}"
