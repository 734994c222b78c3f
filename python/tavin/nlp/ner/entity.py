"""Every entity of a text once, with its typed value.

    >>> import datetime
    >>> from tavin.nlp.ner import entities
    >>> [(e.kind, e.text, e.value["value"]) for e in entities("约3.5公里，花了15元，明天", reference=datetime.datetime(2020, 1, 15))]
    [('dimension', '约3.5公里', '3.5'), ('money', '15元', '15'), ('date', '明天', '2020-01-16')]

The engine's models read the text (numbers, ordinals, percentages and number
ranges; money, ages, temperatures and dimensions with their ranges, bounds
and approximations; dates, times, date-times, durations, sets and their
ranges), and one reading is kept per span: of two readings that share a
character the longer wins, of two as long the one whose kind comes first in
KINDS (a range before a point). The readings set aside are kept, with
``alternatives=True``, on the one that won. ``docs/entities.md`` describes
each kind's value.
"""
from __future__ import annotations

import datetime as _dt
from dataclasses import dataclass, field
from typing import Any

from tavin.nlp.ner import _entity_finder

# The kinds, in the order the overlap rule prefers them; each also has a
# range kind, its name followed by "_range".
KINDS: tuple[str, ...] = _entity_finder.KINDS


@dataclass
class Entity:
    """One entity: its kind, the text read, where (code points of the text
    as given) and its typed value (a dict of JSON values)."""

    kind: str
    text: str
    offset: int
    length: int
    value: dict[str, Any]
    alternatives: list[Entity] = field(default_factory=list)


def _reference(reference):
    # A date alone is the start of that day.
    if type(reference) is _dt.date:
        return _dt.datetime(reference.year, reference.month, reference.day)
    return reference


def _references(reference):
    if reference is None or isinstance(reference, (_dt.datetime, _dt.date)):
        return _reference(reference)
    if isinstance(reference, (str, bytes)):
        raise TypeError(f"reference must be a datetime or one per text, not {type(reference).__name__}")
    return [_reference(r) for r in reference]


def entities(text: str, reference: _dt.datetime | None = None, kinds=None, *,
             alternatives: bool = False) -> list[Entity]:
    """Returns the entities of `text`, in the order of their offset.

    reference: the "now" of relative date-times (明天, 去年), a naive
    datetime or a date (None: the current local time). kinds: the names of
    KINDS to read (a kind's name takes its ranges too; "money_range" the
    ranges alone), None for all; the overlap rule runs among them only.
    alternatives: keep the readings the overlap rule set aside.
    """
    return _entity_finder.find(text, _reference(reference), kinds, alternatives, Entity)


def entities_many(texts, reference=None, threads: int | None = None, kinds=None, *,
                  alternatives: bool = False) -> list[list[Entity]]:
    """Returns [entities(t, ...) for t in texts], computed on `threads`
    threads (None: the machine's). reference: one datetime (or date) for
    every text, or a sequence of one per text (each may be None)."""
    if isinstance(texts, str):
        raise TypeError("entities_many takes a list of texts, not one str (use entities for one text)")
    return _entity_finder.find_many(texts, _references(reference), threads, kinds, alternatives, Entity)
