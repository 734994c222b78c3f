"""Loads the peer suites, scores an engine on them and renders what differs.

A peer suite is the reference library's own list of Chinese cases for one model:
each case has an Input and the expected Results, each result with Text, TypeName,
Resolution, Start and an inclusive End. A case passes when the engine's results
equal the expected ones in order, all five fields exactly (Resolution as a dict,
"250" and 250 being different values).

    suites = find_suites_dir()
    cases = load_suite(suites, "OrdinalModel")
    score = score_model("OrdinalModel", cases, engine_results, load_known_disagreements())
    print(score.rate, [render_failure(f) for f in score.failures])
"""

from __future__ import annotations

import dataclasses
import difflib
import json
import os
import pathlib
from collections.abc import Mapping, Sequence
from typing import Any

PEER_DIR = pathlib.Path(__file__).resolve().parent
REPO_ROOT = PEER_DIR.parents[1]
FLOORS_FILE = PEER_DIR / "floors.json"
KNOWN_DISAGREEMENTS_FILE = PEER_DIR / "known_disagreements.json"
SUITES_ENV = "TAVIN_PEER_SUITES"

# The suites' folder for each recognizer of the engine.
SUITE_FOLDERS = {"NumberRecognizer": "Number", "NumberWithUnitRecognizer": "NumberWithUnit",
                 "DateTimeRecognizer": "DateTime"}


def _suite_files() -> dict[str, str]:
    """Returns model name -> suite file under the suites folder, one per row of the engine's registry."""
    from tavin.nlp.ner.engine import _model_rows

    return {library: f"{SUITE_FOLDERS[recognizer]}/Chinese/{library}.json"
            for _, library, recognizer, _, _ in _model_rows}


# Model name -> suite file under the suites folder, in the registry's order.
SUITE_FILES = _suite_files()
FIELDS = ("Text", "TypeName", "Resolution", "Start", "End")


def find_suites_dir(explicit: str | os.PathLike | None = None) -> pathlib.Path | None:
    """Returns the peer-suites folder, or None when there is none.

    Looks, in order, at `explicit`, the TAVIN_PEER_SUITES variable, then
    shared/peer-suites beside the repository (../shared/peer-suites) and beside each
    folder above it, so a work tree nested one level deeper finds it too.
    """
    if explicit is not None:
        path = pathlib.Path(explicit)
        return path if path.is_dir() else None
    if os.environ.get(SUITES_ENV):
        path = pathlib.Path(os.environ[SUITES_ENV])
        return path if path.is_dir() else None
    for parent in REPO_ROOT.parents:
        candidate = parent / "shared" / "peer-suites"
        if candidate.is_dir():
            return candidate
    return None


@dataclasses.dataclass(frozen=True)
class Case:
    model: str
    index: int  # position in the suite file
    input: str
    expected: list[dict[str, Any]]
    # Context.ReferenceDateTime, the wall-clock "now" of a date-time case
    # ("2016-11-07T16:12:00"); None when the case gives none.
    reference: str | None = None


def load_suite(suites_dir: pathlib.Path, model: str) -> list[Case]:
    """Returns the cases of one model's suite file."""
    with open(suites_dir / SUITE_FILES[model], encoding="utf-8-sig") as f:
        raw = json.load(f)
    return [Case(model, i, case["Input"], [{k: r.get(k) for k in FIELDS} for r in case["Results"]],
                 (case.get("Context") or {}).get("ReferenceDateTime"))
            for i, case in enumerate(raw)]


def plain(value: Any) -> Any:
    """Returns value as JSON-shaped data: mappings become dicts, sequences lists."""
    if isinstance(value, Mapping):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def canonical(value: Any) -> str:
    """Returns a text that is equal for two values exactly when they are the same JSON value.

    Unlike ==, it tells "1" from 1, 1 from 1.0 and 1 from True.
    """
    return json.dumps(value, sort_keys=True, ensure_ascii=False, allow_nan=True)


def results_equal(expected: Sequence[dict], actual: Sequence[dict]) -> bool:
    return canonical(list(expected)) == canonical(list(actual))


def render_result(result: Mapping[str, Any]) -> str:
    """Returns one result on one line: `[start,end] type_name 'text' {resolution}`."""
    resolution = result.get("Resolution")
    resolution_text = "null" if resolution is None else json.dumps(resolution, ensure_ascii=False, sort_keys=True)
    return (f"[{result.get('Start')},{result.get('End')}] {result.get('TypeName')} "
            f"{json.dumps(result.get('Text'), ensure_ascii=False)} {resolution_text}")


@dataclasses.dataclass
class Outcome:
    case: Case
    actual: list[dict[str, Any]] | None  # None when the engine raised
    error: str | None = None

    @property
    def passed(self) -> bool:
        return self.error is None and results_equal(self.case.expected, self.actual or [])


def render_failure(outcome: Outcome) -> str:
    """Returns a compact diff of one case: expected results as `-`, ours as `+`, shared as ` `."""
    head = f"{outcome.case.model}#{outcome.case.index} {json.dumps(outcome.case.input, ensure_ascii=False)}"
    if outcome.error is not None:
        return f"{head}\n  ! {outcome.error}"
    expected = [render_result(r) for r in outcome.case.expected]
    actual = [render_result(r) for r in outcome.actual or []]
    lines = []
    for tag, e0, e1, a0, a1 in difflib.SequenceMatcher(None, expected, actual, autojunk=False).get_opcodes():
        if tag == "equal":
            lines += ["    " + line for line in expected[e0:e1]]
            continue
        # Pair a changed result with its counterpart so the field that differs stands out.
        removed, added = expected[e0:e1], actual[a0:a1]
        for i in range(max(len(removed), len(added))):
            if i < len(removed):
                lines.append("  - " + removed[i])
            if i < len(added):
                lines.append("  + " + added[i])
    if not lines:
        lines.append("  (results print the same but differ in value types)")
    return head + "\n" + "\n".join(lines)


@dataclasses.dataclass
class ModelScore:
    model: str
    outcomes: list[Outcome]  # cases counted in the rate
    disagreements: list[tuple[Outcome, str]]  # known-wrong cases with their reason

    @property
    def passed(self) -> int:
        return sum(o.passed for o in self.outcomes)

    @property
    def total(self) -> int:
        return len(self.outcomes)

    @property
    def rate(self) -> float:
        """Pass rate in percent over the counted cases (100 when none is counted)."""
        return 100.0 * self.passed / self.total if self.total else 100.0

    def meets(self, floor: float) -> bool:
        """Returns whether the rate reaches floor (percent), forgiving float rounding."""
        return self.rate + 1e-9 >= floor

    @property
    def failures(self) -> list[Outcome]:
        return [o for o in self.outcomes if not o.passed]


def load_known_disagreements(path: pathlib.Path = KNOWN_DISAGREEMENTS_FILE) -> dict[tuple[str, str], str]:
    """Returns (suite, input) -> reason for the cases whose expectation we judge wrong."""
    if not path.exists():
        return {}
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    known: dict[tuple[str, str], str] = {}
    for entry in entries:
        key = (entry["suite"], entry["input"])
        if key in known:
            raise ValueError(f"{path.name}: {key} is listed twice")
        known[key] = entry["reason"]
    return known


def stale_disagreements(known: Mapping[tuple[str, str], str],
                        cases_by_model: Mapping[str, Sequence[Case]]) -> list[tuple[str, str]]:
    """Returns the listed disagreements that match no case of a loaded suite."""
    present = {(c.model, c.input) for cases in cases_by_model.values() for c in cases}
    return [key for key in known if key[0] in cases_by_model and key not in present]


def load_floors(path: pathlib.Path = FLOORS_FILE) -> dict[str, float]:
    """Returns model -> minimum pass rate in percent."""
    with open(path, encoding="utf-8") as f:
        return {model: float(rate) for model, rate in json.load(f).items()}


def score_model(model: str, cases: Sequence[Case], parse_all, known: Mapping[tuple[str, str], str]) -> ModelScore:
    """Runs parse_all (inputs, references -> list of result lists, or raises) and scores the cases.

    When the batch call raises, the cases are run one by one so that one bad case
    shows as that case's error and the rest still count.
    """
    inputs = [c.input for c in cases]
    references = [c.reference for c in cases]
    try:
        batches = [(r, None) for r in parse_all(inputs, references)]
    except Exception:  # noqa: BLE001 - reported per case below
        batches = []
        for text, reference in zip(inputs, references):
            try:
                batches.append((parse_all([text], [reference])[0], None))
            except Exception as e:  # noqa: BLE001 - a crash is a failing case, not a crashed run
                batches.append((None, f"{type(e).__name__}: {e}"))
    outcomes, disagreements = [], []
    for case, (actual, error) in zip(cases, batches):
        outcome = Outcome(case, None if actual is None else plain(actual), error)
        reason = known.get((model, case.input))
        if reason is None:
            outcomes.append(outcome)
        else:
            disagreements.append((outcome, reason))
    return ModelScore(model, outcomes, disagreements)
