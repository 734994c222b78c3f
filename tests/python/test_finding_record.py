import copy
import datetime
import gc
import json
import pickle
import weakref

import pytest

from tavin.nlp.ner.finding_record import FindingRecord, as_dict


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


# --- the fields as data: vars() and as_dict -------------------------------------------

def record_types():
    from tavin.nlp.ner.measure_recognizer.quantity_canonizer import CanonizedFinding
    from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinding
    from tavin.nlp.ner.moment_finder.moment_finder import DateTimeFinding, RangeTimeFinding
    from tavin.nlp.ner.numeral_finder.numeral_finder import NumeralFinding

    # (type, constructor arguments, its fields in the order they are set)
    return [
        (FindingRecord, ("3米", 5, 2, "length"),
         {"word": "3米", "offset": 5, "length": 2, "type_": "length"}),
        (QuantityFinding, ("3米", 5, 2, "length", "3米", "米"),
         {"word": "3米", "offset": 5, "length": 2, "type_": "length", "normalized": "3米", "unit": "米"}),
        (CanonizedFinding, ("3千米", 0, 3, "length", "千米", 3000.0, "米"),
         {"word": "3千米", "offset": 0, "length": 3, "type_": "length", "unit": "千米",
          "normalized_value": 3000.0, "normalized_unit": "米"}),
        (CanonizedFinding, ("5元", 0, 2, "currency", ""),     # the two defaults
         {"word": "5元", "offset": 0, "length": 2, "type_": "currency", "unit": "",
          "normalized_value": None, "normalized_unit": None}),
        (NumeralFinding, ("五", 1, 1, {"value": "5"}, "number"),   # resolution before type_ in the call
         {"word": "五", "offset": 1, "length": 1, "type_": "number", "resolution": {"value": "5"}}),
        (DateTimeFinding, ("明天", 0, 2, "date", "2020-01-16"),
         {"word": "明天", "offset": 0, "length": 2, "type_": "date", "value": "2020-01-16"}),
        (RangeTimeFinding, ("2016年以前", 0, 7, "daterange", None, "2016-01-01"),
         {"word": "2016年以前", "offset": 0, "length": 7, "type_": "daterange", "dur_start": None,
          "dur_end": "2016-01-01"}),
    ]


@pytest.mark.parametrize("cls,args,fields", record_types(), ids=lambda x: x.__name__ if isinstance(x, type) else "")
def test_vars_gives_the_fields_in_order_as_a_plain_class_does(cls, args, fields):
    r = cls(*args)
    assert list(vars(r).items()) == list(fields.items())
    assert vars(r) is r.__dict__
    r.word = "改"                       # one storage: an attribute and vars() agree both ways
    vars(r)["offset"] = 99
    assert vars(r)["word"] == "改" and r.offset == 99
    assert weakref.ref(r)() is r       # plain instances take weak references


def test_records_the_recognizers_return_give_their_fields():
    from tavin.nlp.ner import MomentFinder, NumeralFinder, QuantityCanonizer, QuantityFinder

    reference = datetime.datetime(2020, 1, 15, 9, 0)
    texts = ["长5米，花了一千二百五十元，明天到后天"]
    got = {
        "QuantityFinder": QuantityFinder().recognize_many(texts)[0],
        "QuantityCanonizer": QuantityCanonizer().normalize(texts[0]),
        "NumeralFinder": NumeralFinder().recognize(texts[0]),
        "MomentFinder": MomentFinder().recognize_many(texts, reference=reference)[0],
    }
    assert [vars(r) for r in got["QuantityCanonizer"]][0] == {
        "word": "5米", "offset": 1, "length": 2, "type_": "length", "unit": "米",
        "normalized_value": 5.0, "normalized_unit": "米"}
    assert vars(got["NumeralFinder"][-1]) == {
        "word": "一千二百五十元", "offset": 6, "length": 7, "type_": "currency",
        "resolution": {"value": "1250", "unit": "Chinese yuan", "isoCurrency": "CNY"}}
    assert [vars(r) for r in got["MomentFinder"]] == [{
        "word": "明天到后天", "offset": 14, "length": 5, "type_": "daterange",
        "dur_start": "2020-01-16", "dur_end": "2020-01-17"}]
    for name, records in got.items():
        assert records, name
        for r in records:
            assert list(vars(r))[:4] == ["word", "offset", "length", "type_"], name
        assert json.loads(json.dumps(as_dict(records))) == [vars(r) for r in records], name


def test_as_dict_of_entities():
    import dataclasses

    from tavin.nlp.ner import entities, entities_many

    found = entities("花了15元", alternatives=True)
    assert as_dict(found) == [dataclasses.asdict(e) for e in found]
    assert as_dict(found)[0]["kind"] == "money" and as_dict(found)[0]["alternatives"]   # nested entities too
    assert as_dict(entities_many(["长5米", ""])) == [[dataclasses.asdict(entities("长5米")[0])], []]


def test_init_of_a_base_sets_the_bases_fields_and_goes_through_setattr():
    from tavin.nlp.ner.measure_recognizer.quantity_finder import QuantityFinding

    seen = []

    class Watched(QuantityFinding):
        def __setattr__(self, name, value):
            seen.append(name)
            super().__setattr__(name, value)

    Watched("3米", 5, 2, "length", "3米", "米")
    assert seen == ["word", "offset", "length", "type_", "normalized", "unit"]
    q = QuantityFinding("3米", 5, 2, "length", "3米", "米")
    FindingRecord.__init__(q, "4米", 6, 2, "length")         # FindingRecord's own four arguments
    assert vars(q) == {"word": "4米", "offset": 6, "length": 2, "type_": "length", "normalized": "3米", "unit": "米"}
    with pytest.raises(TypeError):
        FindingRecord.__init__(q, "4米", 6, 2, "length", "4米", "米")


class Slotted(FindingRecord):
    __slots__ = ("score",)


@pytest.mark.parametrize("clone", [copy.copy, copy.deepcopy, lambda r: pickle.loads(pickle.dumps(r))])
def test_a_subclass_with_slots_copies_its_slots_and_fields(clone):
    r = Slotted("3米", 5, 2, "length")
    r.score = 0.5
    c = clone(r)
    assert type(c) is Slotted and vars(c) == vars(r) and c.score == 0.5


def test_as_dict_of_a_record_a_list_and_a_batch():
    from tavin.nlp.ner import NumeralFinder
    from tavin.nlp.ner.numeral_finder.numeral_finder import NumeralFinding

    r = NumeralFinding("五", 1, 1, {"value": "5", "list": [1]}, "number")
    r.note = "加上的"
    d = as_dict(r)
    assert d == {"word": "五", "offset": 1, "length": 1, "type_": "number",
                 "resolution": {"value": "5", "list": [1]}, "note": "加上的"}
    d["resolution"]["list"].append(2)        # a copy: the record keeps its own value
    d["word"] = "六"
    assert r.resolution == {"value": "5", "list": [1]} and r.word == "五"
    assert as_dict([r, r]) == [as_dict(r)] * 2 and as_dict((r,)) == [as_dict(r)]
    assert as_dict([]) == []
    batch = NumeralFinder().recognize_many(["五个", "", "三"])
    assert as_dict(batch) == [[{"word": "五", "offset": 0, "length": 1, "type_": "number",
                                "resolution": {"value": "5"}}], [],
                              [{"word": "三", "offset": 0, "length": 1, "type_": "number",
                                "resolution": {"value": "3"}}]]


@pytest.mark.parametrize("bad", ["五", 5, None, {"word": "五"}, [FindingRecord("w", 0, 1, "t"), "x"]])
def test_as_dict_refuses_what_is_no_record(bad):
    with pytest.raises(TypeError, match="as_dict"):
        as_dict(bad)


def test_as_dict_goes_to_json_and_pandas_as_it_is():
    import tavin.nlp.ner as ner

    assert ner.as_dict is as_dict and "as_dict" not in ner.__all__
    records = ner.QuantityCanonizer().normalize("长5米，重3公斤")
    assert json.loads(json.dumps(as_dict(records))) == as_dict(records)
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame(as_dict(records))
    assert list(frame.columns) == ["word", "offset", "length", "type_", "unit", "normalized_value",
                                   "normalized_unit"]
    assert frame["normalized_value"].tolist() == [5.0, 3.0] and frame["offset"].dtype.kind == "i"
