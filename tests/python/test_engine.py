import threading

import pytest

from tavin.nlp.ner import engine as e

zh = e.Culture.Chinese


def triples(results):
    return [(r.text, r.start, r.end, r.type_name, r.resolution) for r in results]


def test_culture_and_models():
    assert zh == "zh-cn"
    numbers = e.NumberRecognizer(zh)
    units = e.NumberWithUnitRecognizer(zh)
    kinds = {
        numbers.get_number_model(): "number",
        numbers.get_ordinal_model(): "ordinal",
        numbers.get_percentage_model(): "percentage",
        numbers.get_number_range_model(): "numberrange",
        units.get_currency_model(): "currency",
        units.get_age_model(): "age",
        units.get_temperature_model(): "temperature",
        units.get_dimension_model(): "dimension",
    }
    for model, kind in kinds.items():
        assert model.model_type_name == kind
        assert model.parse("") == []


@pytest.mark.parametrize(
    "get, text, expected",
    [
        ("get_number_model", "他花了一千二百五十元", [("一千二百五十", 3, 8, "number", {"value": "1250"})]),
        ("get_number_model", "１２，３４５", [("12,345", 0, 5, "number", {"value": "12345"})]),
        ("get_ordinal_model", "第三名", [("第三", 0, 1, "ordinal", {"value": "3", "offset": "3", "relativeTo": "start"})]),
        ("get_percentage_model", "打八折", [("八折", 1, 2, "percentage", {"value": "80%"})]),
        ("get_number_model", "我家在四川", []),
        ("get_number_range_model", "这个数字大于或者等于４，５６５",
         [("大于或者等于4,565", 4, 14, "numberrange", {"value": "[4565,)"})]),
        ("get_number_range_model", "大于", []),
    ],
)
def test_parse(get, text, expected):
    model = getattr(e.NumberRecognizer(zh), get)()
    assert triples(model.parse(text)) == expected
    assert triples(model.parse(query=text)) == expected


def test_functions_match_models():
    text = "百分之五十，第三，一千"
    assert triples(e.recognize_number(text, zh)) == triples(e.NumberRecognizer(zh).get_number_model().parse(text))
    assert triples(e.recognize_percentage(text, zh)) == [("百分之五十", 0, 4, "percentage", {"value": "50%"})]
    assert triples(e.recognize_temperature("", zh)) == []
    assert triples(e.recognize_number_range("一到五个", zh)) == [("一到五", 0, 2, "numberrange", {"value": "[1,5)"})]


def test_resolution_is_a_new_dict_per_result():
    model = e.NumberRecognizer(zh).get_number_model()
    a, b = model.parse("五"), model.parse("五")
    a[0].resolution["value"] = "changed"
    assert b[0].resolution == {"value": "5"}
    assert model.parse("五")[0].resolution == {"value": "5"}


DATE = {"values": [{"timex": "2016-11-07", "type": "date", "value": "2016-11-07"}]}


@pytest.mark.parametrize(
    "first, then",
    [
        # the resolution is made on the first read, once: repr, reads, a change kept
        ("repr", lambda r: "resolution=" + repr(DATE) in repr(r) and r.resolution is r.resolution == DATE),
        ("read", lambda r: r.resolution is r.resolution == DATE and "resolution=" + repr(DATE) in repr(r)),
        ("change", lambda r: r.resolution["values"][0]["type"] == "changed"),
        # set or deleted before any read, as a plain attribute
        ("set", lambda r: r.resolution == {"x": 1} and "resolution={'x': 1}" in repr(r)),
        ("delete", lambda r: not hasattr(r, "resolution") and "resolution=None)" in repr(r)),
    ],
)
def test_a_resolution_reads_writes_and_deletes_as_an_attribute(first, then):
    model = e.DateTimeRecognizer(zh).get_datetime_model()
    r = model.parse("2016年11月7日", datetime(2016, 11, 7, 14))[0]
    if first == "repr":
        repr(r)
    elif first == "read":
        r.resolution
    elif first == "change":
        r.resolution["values"][0]["type"] = "changed"
    elif first == "set":
        r.resolution = {"x": 1}
    else:
        del r.resolution
        with pytest.raises(AttributeError):
            del r.resolution
    assert then(r)


@pytest.mark.parametrize("bad", [None, 5, b"\xe4\xb8\x80", ["一"]])
def test_non_str_query_raises_type_error(bad):
    with pytest.raises(TypeError):
        e.NumberRecognizer(zh).get_number_model().parse(bad)
    with pytest.raises(TypeError):
        e.recognize_temperature(bad, zh)


def test_culture_checks():
    with pytest.raises(TypeError):
        e.NumberRecognizer(None)
    with pytest.raises(ValueError):
        e.NumberWithUnitRecognizer("xx-yy")


def test_odd_code_points_keep_offsets():
    text = "\x00\ud800五\U0001f600十二\udfff"
    results = e.recognize_number(text, zh)
    assert [(r.text, r.start, r.end) for r in results] == [("五", 2, 2), ("十二", 4, 5)]
    for r in results:
        assert text[r.start : r.end + 1] == r.text


def test_threads_give_serial_results():
    model = e.NumberRecognizer(zh).get_percentage_model()
    texts = ["百分之%d，打%d折，%d成" % (i, i % 9 + 1, i % 10 + 1) for i in range(200)]
    texts.append("".join(texts) * 3)  # long enough to parse without the GIL
    serial = [triples(model.parse(t)) for t in texts]
    results = [None] * 8

    def work(k):
        results[k] = [triples(model.parse(t)) for t in texts]

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == serial for r in results)


def test_model_capsule_names_the_engine_model():
    capsule = e.NumberRecognizer(zh).get_number_model()._model_capsule
    assert type(capsule).__name__ == "PyCapsule"
    assert "tavin.nlp.ner.engine.Model" in repr(capsule)


# --- date-time --------------------------------------------------------------------------------

from datetime import date, datetime, timedelta, timezone, tzinfo  # noqa: E402

REFERENCE = datetime(2016, 11, 7, 14, 7)


class NoOffset(tzinfo):
    """A tzinfo whose utcoffset is None: the datetime stays naive."""

    def utcoffset(self, dt):
        return None


def test_datetime_recognizer_and_model():
    model = e.DateTimeRecognizer(zh).get_datetime_model()
    assert model.model_type_name == "datetime" and type(model) is e.DateTimeModel
    assert model.parse("") == [] and model.parse("", REFERENCE) == [] and model.parse(query="", reference=None) == []
    assert e.recognize_datetime("", zh) == [] and e.recognize_datetime("", zh, 0, REFERENCE) == []
    assert e.recognize_datetime(query="", culture=zh, options=0, reference=REFERENCE) == []
    with pytest.raises(ValueError):
        e.DateTimeRecognizer("en-us")


@pytest.mark.parametrize("reference, error", [
    ("2016-11-07T14:07:00", TypeError),
    (date(2016, 11, 7), TypeError),  # a date is no time of day
    (1478527620, TypeError),
    (REFERENCE.replace(tzinfo=timezone.utc), ValueError),  # aware: its wall clock is not local time
    (REFERENCE.replace(tzinfo=timezone(timedelta(hours=-5))), ValueError),
    (REFERENCE.replace(tzinfo=NoOffset()), None),
    (type("Moment", (datetime,), {})(2016, 11, 7, 14, 7), None),
    (None, None),
])
def test_datetime_reference_checks(reference, error):
    model = e.DateTimeRecognizer(zh).get_datetime_model()
    calls = [lambda: model.parse("明天", reference), lambda: model.parse("明天", reference=reference),
             lambda: e.recognize_datetime("明天", zh, 0, reference), lambda: e.recognize_datetime("明天", zh,
                                                                                              reference=reference)]
    # Any reference given is 2016-11-07, far from the day the tests run on.
    tomorrow = "2016-11-08" if reference is not None else (date.today() + timedelta(days=1)).isoformat()
    for call in calls:
        if error is None:
            assert [r.resolution["values"][0]["value"] for r in call()] == [tomorrow]
        else:
            with pytest.raises(error):
                call()


@pytest.mark.parametrize("options, error", [("0", TypeError), (None, TypeError), (-1, ValueError), (2**32, ValueError)])
def test_datetime_options_checks(options, error):
    with pytest.raises(error):
        e.recognize_datetime("明天", zh, options)


def test_datetime_query_and_culture_checks():
    model = e.DateTimeRecognizer(zh).get_datetime_model()
    for bad in (None, 5, b"x"):
        with pytest.raises(TypeError):
            model.parse(bad)
        with pytest.raises(TypeError):
            e.recognize_datetime(bad, zh)
    with pytest.raises(ValueError):
        e.recognize_datetime("明天", "xx-yy")
    with pytest.raises(TypeError):
        model.parse("明天", REFERENCE, "extra")


def test_number_models_take_no_reference():
    with pytest.raises(TypeError):
        e.NumberRecognizer(zh).get_number_model().parse("五", reference=REFERENCE)
