"""The one table of recognizers that the command-line tool, the view and Dask
read: the names it accepts, and the calls behind them."""
import datetime
import io
import subprocess
import sys

import pytest

from tavin.nlp.ner import recognizers


@pytest.mark.parametrize("asked,names", [
    (None, ("entities",)),
    ("numerals", ("numerals",)),                               # one name as a str, not its letters
    ("moments,quantities", ("moments", "quantities")),         # the command line's form, in its order
    (" numerals , moments ,", ("numerals", "moments")),
    (["numerals", "numerals", "quantities"], ("numerals", "quantities")),   # each once
    (("measures",), ("measures",)),
    (iter(["moments"]), ("moments",)),
])
def test_select_reads_every_form_of_a_choice(asked, names):
    assert recognizers.select(asked) == names


@pytest.mark.parametrize("asked,names", [
    ("q, numerals ,q", ("q", "numerals")),      # the view's own names beside the table's, each once
    (["mine"], ("mine",)),
    (" , ", ()),
])
def test_listed_reads_the_same_forms_without_the_table(asked, names):
    from tavin.nlp.ner import display

    assert recognizers.listed(asked) == names
    assert display.PageWriter(io.StringIO(), asked).names == names
    with pytest.raises(TypeError, match="a recognizer name is a str"):
        recognizers.listed(["q", 1])


@pytest.mark.parametrize("asked,error,message", [
    ("dates", ValueError, "unknown recognizer 'dates'"),
    (["numerals", "Numerals"], ValueError, "unknown recognizer 'Numerals'"),
    ("", ValueError, "no recognizer named"),
    ([], ValueError, "no recognizer named"),
    (" , ", ValueError, "no recognizer named"),
    ([b"numerals"], TypeError, "a recognizer name is a str"),
    ([None], TypeError, "a recognizer name is a str"),
])
def test_select_refuses_what_names_no_recognizer(asked, error, message):
    with pytest.raises(error, match=message):
        recognizers.select(asked)


def test_each_row_gives_the_records_of_its_call():
    reference = datetime.datetime(2020, 1, 15, 9, 0)
    texts = ["长5米，花了一千二百五十元", "", "明天下午三点开会"]
    calls = recognizers.batch_calls(recognizers.NAMES, threads=2, reference=reference)
    assert tuple(calls) == recognizers.NAMES
    records = {"entities": {"Entity"}, "quantities": {"CanonizedFinding"}, "measures": {"QuantityFinding"},
               "numerals": {"NumeralFinding"}, "moments": {"DateTimeFinding", "RangeTimeFinding"}}
    assert set(records) == set(recognizers.NAMES)
    for name, call in calls.items():
        results = call(texts)
        assert len(results) == len(texts) and results[1] == []
        assert {type(r).__name__ for found in results for r in found} <= records[name], name
    words = {name: [[r.word for r in found] for found in call(texts)] for name, call in calls.items()
             if name != "entities"}
    assert words["quantities"][0] == words["measures"][0] == ["5米", "一千二百五十元"]
    assert words["numerals"][0] == ["5", "一千二百五十", "一千二百五十元"]
    assert [(e.kind, e.text) for e in calls["entities"](texts)[0]] == [("dimension", "5米"), ("money", "一千二百五十元")]
    (entity,) = calls["entities"](texts)[2]
    assert (entity.kind, entity.value["value"]) == ("datetime", "2020-01-16T15:00:00")
    (moment,) = calls["moments"](texts)[2]
    assert moment.value == "2020-01-16 15:00:00"        # the reference given, not today
    single = recognizers.single_calls(["moments", "numerals"], reference=reference)
    assert [r.value for r in single["moments"]("明天下午三点")] == ["2020-01-16 15:00:00"]
    assert [r.word for r in single["numerals"]("三个")] == ["三"]


@pytest.mark.parametrize("tool,others", [
    ("display", ("cli", "dask")),
    ("dask", ("cli", "display")),
    ("cli", ("display", "dask")),
])
def test_the_tools_import_the_table_not_each_other(tool, others):
    code = (f"import sys; import tavin.nlp.ner.{tool}; "
            "print(sorted(m for m in sys.modules if m.startswith('tavin.nlp.ner.') and m.count('.') == 3))")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    loaded = eval(done.stdout)
    assert "tavin.nlp.ner.recognizers" in loaded
    assert not {f"tavin.nlp.ner.{o}" for o in others} & set(loaded)


def test_the_view_takes_one_name_as_a_str():
    from tavin.nlp.ner import display

    page = display.render("花了一千二百五十元", recognizers="numerals")
    assert page.count('class="chip"') == 2 and "1250" in page
    with pytest.raises(ValueError, match="unknown recognizer 'dates'"):
        display.render("x", recognizers="dates")
