import copy
import gc
import pickle
import weakref

import pytest

from tavin.nlp.ner.finding_record import FindingRecord


def test_stores_exactly_what_it_is_given():
    payload = object()
    r = FindingRecord("3米", 5, 2, "length")
    assert (r.word, r.offset, r.length, r.type_) == ("3米", 5, 2, "length")
    odd = FindingRecord(payload, None, [1], 2.5)  # nothing is checked or converted
    assert odd.word is payload and odd.offset is None and odd.length == [1] and odd.type_ == 2.5


@pytest.mark.parametrize(
    "kwargs",
    [
        dict(word="w", offset=1, length=2, type_="t"),
        dict(type_="t", length=2, offset=1, word="w"),
        dict(length=2, word="w", type_="t", offset=1),
    ],
)
def test_names_in_any_order_equal_positions(kwargs):
    r = FindingRecord(**kwargs)
    assert (r.word, r.offset, r.length, r.type_) == ("w", 1, 2, "t")
    mixed = FindingRecord("w", 1, type_="t", length=2)
    assert (mixed.word, mixed.offset, mixed.length, mixed.type_) == ("w", 1, 2, "t")


@pytest.mark.parametrize(
    "args, kwargs",
    [
        (("w", 1, 2), {}),
        (("w", 1, 2, "t", "x"), {}),
        (("w", 1, 2), {"type": "t"}),  # a name that is not a field
        (("w", 1, 2, "t"), {"word": "again"}),  # given twice
        ((), {}),
    ],
)
def test_argument_errors(args, kwargs):
    with pytest.raises(TypeError):
        FindingRecord(*args, **kwargs)


def test_fields_are_writable_and_identity_semantics():
    a = FindingRecord("w", 1, 2, "t")
    b = FindingRecord("w", 1, 2, "t")
    a.word, a.offset, a.length, a.type_ = "x", 9, 8, "y"
    assert (a.word, a.offset, a.length, a.type_) == ("x", 9, 8, "y")
    assert a != b and a == a
    assert hash(a) != hash(b)
    assert {a: 1}[a] == 1


def test_plain_class_with_docstring():
    assert FindingRecord.__bases__ == (object,)
    assert FindingRecord.__doc__ == "返回字段格式类"
    assert FindingRecord.__module__ == "tavin.nlp.ner.finding_record"


def test_python_subclass_adds_fields_after_base():
    class Sub(FindingRecord):
        def __init__(self, word, offset, length, type_, extra):
            super().__init__(word, offset, length, type_)
            self.extra = extra

    s = Sub("w", 1, 2, "t", extra=[3])
    assert isinstance(s, FindingRecord)
    assert (s.word, s.type_, s.extra) == ("w", "t", [3])


def test_reference_cycles_are_collected():
    class Marker:
        pass

    marker = Marker()
    r = FindingRecord([marker], 0, 0, "t")
    r.word.append(r)
    alive = weakref.ref(marker)
    del r, marker
    gc.collect()
    assert alive() is None


@pytest.mark.parametrize("clone", [copy.copy, copy.deepcopy, lambda r: pickle.loads(pickle.dumps(r))])
def test_copies_and_pickles_keep_fields_and_attributes(clone):
    r = FindingRecord("3米", 5, 2, ["length"])
    r.extra = {"k": 1}
    c = clone(r)
    assert c is not r and type(c) is FindingRecord
    assert (c.word, c.offset, c.length, c.type_, c.extra) == ("3米", 5, 2, ["length"], {"k": 1})
