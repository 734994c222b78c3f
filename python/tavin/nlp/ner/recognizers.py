"""The recognizers that the command-line tool, the view and Dask offer, by name.

    from tavin.nlp.ner import recognizers

    names = recognizers.select("entities,numerals")        # ("entities", "numerals")
    calls = recognizers.batch_calls(names, threads=4, reference=None)
    calls["numerals"](["他花了一千二百五十元"])              # one list of records per text

One row per recognizer: the name the tools use, the call it stands for, the
label the view gives its findings, and whether it runs when none is named
(the entities alone). Every tool reads this table, so a recognizer added here
is offered by all of them at once. Every row is there in every build: the
package imports all its recognizers or fails to import.
"""
from __future__ import annotations

import dataclasses
from typing import Callable

__all__ = ["Recognizer", "TABLE", "NAMES", "DEFAULT", "row", "listed", "select", "batch_calls", "single_calls"]


@dataclasses.dataclass(frozen=True)
class Recognizer:
    """One row of the table."""

    name: str        # as the tools name it: --recognizers, recognizers=[...], the output's keys
    call: str        # the call whose records it gives, as a user would write it
    label: str       # what the view names its findings by ("" for none beyond their kind)
    default: bool    # runs when no recognizer is named
    # open(threads, reference) -> call(texts) -> one list of records per text
    open: Callable


def _entities(threads, reference):
    from tavin.nlp.ner import entities_many

    return lambda texts: entities_many(texts, reference=reference, threads=threads)


def _quantities(threads, reference):
    from tavin.nlp.ner import QuantityCanonizer

    many = QuantityCanonizer().normalize_many
    return lambda texts: many(texts, threads=threads)


def _measures(threads, reference):
    from tavin.nlp.ner import QuantityFinder

    many = QuantityFinder().recognize_many
    return lambda texts: many(texts, threads=threads)


def _numerals(threads, reference):
    from tavin.nlp.ner import NumeralFinder

    many = NumeralFinder().recognize_many
    return lambda texts: many(texts, threads=threads)


def _moments(threads, reference):
    from tavin.nlp.ner import MomentFinder

    many = MomentFinder().recognize_many
    return lambda texts: many(texts, threads=threads, reference=reference)


TABLE = (
    Recognizer("entities", "tavin.nlp.ner.entities", "", True, _entities),
    Recognizer("quantities", "QuantityCanonizer().normalize", "QuantityCanonizer", False, _quantities),
    Recognizer("numerals", "NumeralFinder().recognize", "NumeralFinder", False, _numerals),
    Recognizer("moments", "MomentFinder().recognize", "MomentFinder", False, _moments),
    Recognizer("measures", "QuantityFinder().recognize", "QuantityFinder", False, _measures),
)
NAMES = tuple(r.name for r in TABLE)
DEFAULT = tuple(r.name for r in TABLE if r.default)
_BY_NAME = {r.name: r for r in TABLE}


def row(name: str) -> Recognizer:
    """Returns the row of the recognizer `name` (KeyError for an unknown name)."""
    return _BY_NAME[name]


def listed(names) -> tuple[str, ...]:
    """Returns the names of a choice, each once, in the order given: one name
    or a comma-separated list as a str, or an iterable of names, each name
    stripped and the empty ones left out. Raises TypeError for a name that
    is not a str. It does not check that a name is in the table: the view
    also takes names of the caller's own."""
    if isinstance(names, str):
        names = names.split(",")
    chosen = []
    for n in names:
        if not isinstance(n, str):
            raise TypeError(f"a recognizer name is a str, not {type(n).__name__}")
        if n.strip():
            chosen.append(n.strip())
    return tuple(dict.fromkeys(chosen))


def select(names=None) -> tuple[str, ...]:
    """Returns the recognizer names asked for (see listed), or the default
    ones for None. Raises ValueError for a name that is not in the table or
    when none is named, and TypeError for a name that is not a str."""
    if names is None:
        return DEFAULT
    chosen = listed(names)
    for n in chosen:
        if n not in _BY_NAME:
            raise ValueError(f"unknown recognizer {n!r} (choose from {', '.join(NAMES)})")
    if not chosen:
        raise ValueError(f"no recognizer named (choose from {', '.join(NAMES)})")
    return chosen


def batch_calls(names, threads=None, reference=None) -> dict:
    """Returns {name: call(texts) -> one list of records per text} for the
    recognizers `names` (see select), their finders built once here."""
    return {n: row(n).open(threads, reference) for n in select(names)}


def single_calls(names, reference=None) -> dict:
    """Returns {name: call(text) -> list of records}: one text at a time, so a
    caller can tell which text of a failed batch fails."""
    calls = batch_calls(names, 1, reference)
    return {n: (lambda text, many=many: many([text])[0]) for n, many in calls.items()}
