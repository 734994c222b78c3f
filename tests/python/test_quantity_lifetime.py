"""A call holds the finder state it works with: re-running __init__, or
rebinding or deleting the state slot, while a call runs Python code or has
released the GIL leaves that call working on the state it started with.

Each case runs in its own interpreter, so a crash fails the case instead of
ending the test run."""
import subprocess
import sys
import textwrap

import pytest

PRELUDE = """
from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinder as Q, QuantityFinding as QF
from tavin.nlp.ner.measure_recognizer.quantity_canonizer import QuantityCanonizer
LONG = '长10米宽5米' * 50

KEPT = []

def churn():
    # fills memory just freed, so a call that still reads it goes wrong visibly
    KEPT.extend(bytearray(b'\\xff' * n) for n in range(520, 20000, 4))
"""

CASES = {
    "init again inside a caller's model": """
        f = Q()
        f.currency_model = type('M', (), {'parse': lambda s, t: (f.__init__(), [])[1]})()
        assert len(f.recognize(LONG)) == 100
    """,
    "init again inside the canonizer's finder's model": """
        c = QuantityCanonizer()
        f = c.quantity_finder
        f.age_model = type('M', (), {'parse': lambda s, t: (f.__init__(), [])[1]})()
        assert len(c.normalize(LONG)) == 100
    """,
    "slot deleted inside a caller's model": """
        f = Q()
        f.currency_model = type('M', (), {'parse': lambda s, t: (delattr(f, '_tavin_state'), [])[1]})()
        assert len(f.recognize(LONG)) == 100
        try:
            f.recognize(LONG)
        except TypeError:
            pass
        else:
            raise AssertionError('a finder without its state must refuse')
    """,
    "slot rebound inside a caller's model": """
        f, g = Q(), Q()
        f.currency_model = type('M', (), {'parse': lambda s, t: (setattr(f, '_tavin_state', g._tavin_state), [])[1]})()
        assert len(f.recognize(LONG)) == 100
    """,
    "init again inside a record's word": """
        f = Q()
        class R:
            offset, length, type_, unit, normalized = 1, 2, 'length', '米', '5米'
            @property
            def word(self):
                f.__init__()
                Q.__init__(Q())  # takes the memory of the state just freed, if anything does
                churn()
                return '5米'
        records = [R() for _ in range(50)]
        assert f._add_qualifier(records, 'x5米' * 50) is records
    """,
    "init again inside a units generator": """
        f = Q()
        def units():
            f.__init__()
            Q.__init__(Q())
            churn()
            yield '米'
        assert len(f._recognize(units(), LONG, 'length')) == 100
    """,
    "init again in another thread": """
        import threading
        f = Q()
        text = LONG * 40
        want = len(f.recognize(text))
        stop = threading.Event()
        def rebuild():
            while not stop.is_set():
                f.__init__()
        t = threading.Thread(target=rebuild)
        t.start()
        try:
            for _ in range(40):
                assert len(f.recognize(text)) == want
                assert len(f._extract_link_word_index2text(text)) == 0
                assert len(f.recognize_length(text)) == want
        finally:
            stop.set()
            t.join()
    """,
}


@pytest.mark.parametrize("code", CASES.values(), ids=CASES.keys())
def test_a_call_keeps_its_state(code):
    run = subprocess.run([sys.executable, "-c", PRELUDE + textwrap.dedent(code)],
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr[-2000:]
