"""Our engine on the reference library's Chinese test cases: no model below its floor.

Skips when the peer suites are not beside the repository (../shared/peer-suites or
$TAVIN_PEER_SUITES) or the engine module is not built. The floors are in floors.json;
`python3 tests/peer/run_peer.py -v` shows every failing case.
"""

from __future__ import annotations

import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import peer_suite as ps  # noqa: E402
from engines import open_engine  # noqa: E402

SHOWN_FAILURES = 15


@pytest.fixture(scope="module")
def suites_dir() -> pathlib.Path:
    found = ps.find_suites_dir()
    if found is None:
        pytest.skip("no peer suites beside the repository (../shared/peer-suites or $TAVIN_PEER_SUITES)")
    return found


@pytest.fixture(scope="module")
def native_engine():
    try:
        import tavin.nlp.ner.engine  # noqa: F401
    except ModuleNotFoundError as e:
        # Only an engine that is not there at all skips; one that fails to load fails.
        if e.name and "tavin.nlp.ner.engine".startswith(e.name):
            pytest.skip(f"tavin.nlp.ner.engine is not built: {e}")
        raise
    parse_alls, close = open_engine("native")
    yield parse_alls
    close()


@pytest.mark.parametrize("model", list(ps.SUITE_FILES))
def test_model_meets_floor(model, suites_dir, native_engine):
    floor = ps.load_floors()[model]
    score = ps.score_model(model, ps.load_suite(suites_dir, model), native_engine[model],
                           ps.load_known_disagreements())
    shown = "\n".join(ps.render_failure(o) for o in score.failures[:SHOWN_FAILURES])
    more = len(score.failures) - SHOWN_FAILURES
    meets = score.meets(floor)
    assert meets, (
        f"{model}: {score.passed}/{score.total} = {score.rate:.1f}% < floor {floor}%\n{shown}"
        + (f"\n... and {more} more" if more > 0 else ""))


def test_floors_name_every_model_once():
    floors = ps.load_floors()
    assert sorted(floors) == sorted(ps.SUITE_FILES)
    assert all(0.0 <= rate <= 100.0 for rate in floors.values()), floors


def test_known_disagreements_name_existing_cases(suites_dir):
    known = ps.load_known_disagreements()
    assert all(suite in ps.SUITE_FILES for suite, _ in known), sorted(known)
    cases = {m: ps.load_suite(suites_dir, m) for m in ps.SUITE_FILES}
    assert ps.stale_disagreements(known, cases) == []


R = {"Text": "第三", "TypeName": "ordinal", "Resolution": {"value": "3"}, "Start": 0, "End": 1}


@pytest.mark.parametrize("actual, equal", [
    ([dict(R)], True),
    ([dict(R, Resolution={"value": 3})], False),  # a number is not the string of its digits
    ([dict(R, Resolution={"value": "3", "offset": "3"})], False),  # an extra field counts
    ([dict(R, Resolution=None)], False),
    ([dict(R, End=2)], False),
    ([dict(R, Start=True)], False),  # True == 1 in Python, not in JSON
    ([dict(R), dict(R, Start=3, End=4)], False),
], ids=["same", "number-for-string", "extra-field", "null-resolution", "end", "bool-for-int", "extra-result"])
def test_comparison_is_exact(actual, equal):
    assert ps.results_equal([R], actual) is equal


def test_comparison_keeps_order():
    second = dict(R, Text="第四", Start=3, End=4, Resolution={"value": "4"})
    assert not ps.results_equal([R, second], [second, R])
