"""The HTML view: every finding shown with its kind and its value in words,
overlapping findings nested (none hidden), long inputs paged, written as it
goes, nothing fetched from the network, ids of its own per page; and the page
of the bundled sample rendered by a real browser."""
import datetime
import html.parser
import io
import json
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

from tavin.nlp.ner import display
from tavin.nlp.ner.entity import Entity
from tavin.nlp.ner.finding_record import FindingRecord

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "samples" / "sentences.txt"
REFERENCE = datetime.datetime(2020, 1, 15, 9, 0)


class Dom(html.parser.HTMLParser):
    """The elements of a page as (tag, attributes, depth among the open .f spans)."""

    def __init__(self, text):
        super().__init__()
        self.elements, self.open, self.text = [], [], []
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.elements.append((tag, attrs, [a.get("data-id") for a in self.open if a is not None]))
        if tag == "span":
            self.open.append(attrs if "f" in attrs.get("class", "").split() else None)

    def handle_endtag(self, tag):
        if tag == "span":
            self.open.pop()

    def chips(self):
        return [a for t, a, _ in self.elements if t == "li" and a.get("class") == "chip"]

    def spans(self):
        return [(a, outer) for t, a, outer in self.elements if t == "span" and a.get("class") == "f"]


def record(word, offset, type_, resolution=None):
    r = FindingRecord(word, offset, len(word), type_)
    if resolution is not None:
        r.resolution = resolution
    return r


class Resolved(FindingRecord):
    __slots__ = ("resolution",)


def finding(word, offset, type_, value):
    r = Resolved(word, offset, len(word), type_)
    r.resolution = {"value": value}
    return r


def test_nested_and_crossing_findings_are_all_drawn():
    text = "甲一千二百五十元乙"
    found = {"numerals": [finding("一千二百五十", 1, "number", "1250"),
                          finding("一千二百五十元", 1, "currency", "1250"),
                          finding("五十元乙", 5, "other", "x")]}   # crosses the end of the currency
    dom = Dom(display.page([(text, found)], ["numerals"]))
    spans = dom.spans()
    ids = {a["data-id"] for a, _ in spans}
    assert ids == {"0", "1", "2"}
    by_part = {(a["data-id"], a["data-part"]): outer for a, outer in spans}
    assert by_part[("0", "0")] == ["1"]            # the number inside the currency
    # the crossing one goes on in parts: inside the number, inside the
    # currency after the number ends, and on its own after the currency
    assert [by_part[("2", p)] for p in "012"] == [["1", "0"], ["1"], []]
    assert [(c["data-word"], c["data-type"], c["data-value"]) for c in dom.chips()] == [
        ("一千二百五十元", "currency", "1250"), ("一千二百五十", "number", "1250"), ("五十元乙", "other", "x")]
    # The text reads the same with the markup taken away.
    assert re.sub("<[^>]+>", "", display.page([(text, found)], ["numerals"])).count(text) == 1


def test_text_is_escaped_and_nothing_is_fetched():
    text = '<script>alert("5米")</script> & 长5米'
    page = display.page([(text, {"q": [record("5米", len(text) - 2, "length")]})], ["q"])
    assert "<script>" not in page and "&lt;script&gt;" in page
    assert not re.search(r'(src|href)="(https?:)?//', page)
    assert "@import" not in page and "url(" not in page


def test_long_documents_are_paged_without_cutting_a_finding():
    unit = "长5米，" * 1000                      # 4,000 characters, 1,000 findings
    texts = [unit * 10]                          # one document of 40,000 characters
    found = [{"q": [record("5米", i * 4 + 1, "length") for i in range(10000)]}]
    dom = Dom(display.page(list(zip(texts, found)), ["q"]))
    pages = [a for t, a, _ in dom.elements if t == "section"]
    assert len(pages) >= 2
    assert len(dom.chips()) == 10000 and len({a["data-id"] for a, _ in dom.spans()}) == 10000
    docs = [a for t, a, _ in dom.elements if t == "article"]
    assert all(int(a["data-offset"]) % 4 == 0 for a in docs)   # every cut falls between findings


def test_render_and_notebook_display():
    page = display.render(["长5米", "他花了一千二百五十元"], recognizers=["quantities", "numerals"])
    assert isinstance(page, str) and page.startswith("<!DOCTYPE html>")
    fragment = page._repr_html_()
    assert "<html" not in fragment and fragment.startswith('<div class="tavin-ner"')
    assert display.render("长5米", recognizers=["quantities"]).count('class="chip"') == 1
    with pytest.raises(ValueError, match="recognizer"):
        display.render("x", recognizers=["dates"])


def test_entities_by_default_each_chip_naming_its_kind_and_recognizer():
    text = "为期三天，2016年以前，花了一千二百五十元"
    chips = Dom(display.render(text, reference=REFERENCE)).chips()
    assert [(c["data-recognizer"], c["data-word"], c["data-type"], c["data-value"]) for c in chips] == [
        ("entities", "三天", "duration", "3 days"),
        ("entities", "2016年以前", "date_range", "before 2016"),
        ("entities", "一千二百五十元", "money", "1250 CNY")]
    page = display.render(text, recognizers="entities,moments,quantities", reference=REFERENCE)
    dom = Dom(page)
    labels = [(c["data-recognizer"], c["data-word"], c["data-value"]) for c in dom.chips()]
    assert ("moments", "三天", "3 days") in labels and ("moments", "2016年以前", "before 2016-01-01") in labels
    assert ("quantities", "一千二百五十元", "") in labels
    # The package's recognizers are named on their chips; the entities need their kind alone.
    assert page.count('<span class="r">MomentFinder</span>') == 2
    assert page.count('<span class="r">QuantityCanonizer</span>') == 1
    assert '<span class="r"></span>' not in page


def entity(kind, value):
    return Entity(kind, "x", 0, 1, value)


def bound(v, closed=True):
    return {"value": v, "float": float(v), "closed": closed}


@pytest.mark.parametrize("kind,value,text", [
    ("number", {"value": "3.5", "float": 3.5, "approx": True}, "about 3.5"),
    ("money", {"value": "1250", "float": 1250.0, "unit": "CNY", "approx": False}, "1250 CNY"),
    ("percentage", {"value": "50", "float": 50.0, "unit": "%", "approx": False}, "50%"),
    ("temperature", {"value": "-5", "float": -5.0, "unit": "°C", "approx": False}, "-5 °C"),
    ("age", {"value": "25", "float": 25.0, "unit": "year", "approx": False}, "25 years"),
    ("age", {"value": "1", "float": 1.0, "unit": "month", "approx": False}, "1 month"),
    ("ordinal", {"value": "3", "float": 3.0, "approx": False}, "3rd"),
    ("ordinal", {"value": "112", "float": 112.0, "approx": False}, "112th"),
    ("dimension", {"value": "3.5", "float": 3.5, "unit": "km", "quantity": "length", "approx": True}, "about 3.5 km"),
    ("dimension_range", {"from": bound("3"), "to": bound("5"), "unit": "m", "approx": False}, "3 – 5 m"),
    ("money_range", {"from": bound("300"), "to": bound("400"), "unit": "CNY", "approx": True}, "about 300 – 400 CNY"),
    ("dimension_range", {"from": bound("100"), "to": None, "unit": "kg", "approx": False}, "at least 100 kg"),
    ("temperature_range", {"from": bound("38.5", False), "to": None, "unit": "°C", "approx": False},
     "more than 38.5 °C"),
    ("number_range", {"from": None, "to": bound("35"), "approx": False}, "at most 35"),
    ("number_range", {"from": None, "to": bound("10", False), "approx": False}, "less than 10"),
    ("date_range", {"from": None, "to": {"value": "2016-01-01", "closed": False}, "timex": "2016"}, "before 2016"),
    ("date_range", {"from": None, "to": {"value": "2016-03-01", "closed": False}, "timex": "2016-03"},
     "before 2016-03"),
    ("date_range", {"from": {"value": "2017-01-01", "closed": True}, "to": None, "timex": "2016"}, "after 2016"),
    ("date_range", {"from": {"value": "2016-01-01", "closed": True}, "to": None, "timex": "2016"}, "from 2016"),
    ("date_range", {"from": {"value": "2019-03-01", "closed": True}, "to": {"value": "2019-05-01", "closed": False},
                    "timex": "(XXXX-03-01,XXXX-05-01,P2M)"}, "2019-03-01 – 2019-05-01"),
    ("time_range", {"from": {"value": "03:00:00", "closed": True}, "to": None, "timex": "T03"}, "from 03:00"),
    ("datetime_range", {"from": None, "to": {"value": "2020-01-16T15:00:00", "closed": True}, "timex": "x"},
     "until 2020-01-16 15:00"),
    ("datetime", {"value": "2020-01-16T15:00:00", "timex": "2020-01-16T15"}, "2020-01-16 15:00"),
    ("time", {"value": "15:30:20", "timex": "T15:30:20"}, "15:30:20"),
    ("date", {"value": "2020-01-16", "timex": "2020-01-16"}, "2020-01-16"),
    ("duration", {"value": "P3D", "seconds": 259200.0, "timex": "P3D", "approx": False}, "3 days"),
    ("duration", {"value": "PT2H30M", "seconds": 9000.0, "timex": "PT2H30M", "approx": False},
     "2 hours 30 minutes"),
    ("duration", {"value": "P1.5Y", "seconds": 47304000.0, "timex": "P1.5Y", "approx": True}, "about 1.5 years"),
    ("duration", {"value": "P1W", "seconds": 604800.0, "timex": "P1W", "approx": False}, "1 week"),
    ("set", {"value": "P1D", "timex": "P1D"}, "every day"),
    ("set", {"value": "P2D", "timex": "P2D"}, "every 2 days"),
    ("set", {"value": "XXXX-WXX-1", "timex": "XXXX-WXX-1"}, "every Monday"),
])
def test_values_in_words(kind, value, text):
    assert display.value_text(entity(kind, value)) == text


@pytest.mark.parametrize("record,text", [
    (("三天", 2, 2, "duration", "259200"), "3 days"),
    (("两个半小时", 0, 5, "duration", "9000"), "2 hours 30 minutes"),
    (("明天下午三点", 0, 6, "datetime", "2020-01-16 15:00:00"), "2020-01-16 15:00"),
    (("2016年以前", 0, 7, "daterange", None, "2016-01-01"), "before 2016-01-01"),
    (("三点以后", 0, 4, "timerange", "03:00:00", None), "from 03:00"),
    (("明天到后天", 0, 5, "daterange", "2020-01-16", "2020-01-17"), "2020-01-16 – 2020-01-17"),
])
def test_moment_records_in_words(record, text):
    from tavin.nlp.ner.moment_finder.moment_finder import DateTimeFinding, RangeTimeFinding

    cls = DateTimeFinding if len(record) == 5 else RangeTimeFinding
    assert display.value_text(cls(*record)) == text


def ids(page):
    return [a["id"] for _, a, _ in Dom(page).elements if "id" in a]


def test_two_pages_in_one_notebook_share_no_id_or_radio_group():
    texts = ["长5米，" * 3000, "重3吨，" * 3000]   # long enough for several pages each
    a = display.render(texts, recognizers="quantities")._repr_html_()
    b = display.render(texts, recognizers="quantities")._repr_html_()
    for page in (a, b):
        assert len(ids(page)) == len(set(ids(page))) > 2
        radios = [x for t, x, _ in Dom(page).elements if t == "input"]
        assert len({x["name"] for x in radios}) == 1 and [x.get("checked", "no") for x in radios][:2] == [None, "no"]
        labels = [x["for"] for t, x, _ in Dom(page).elements if t == "label"]
        assert set(labels) == {x["id"] for x in radios}        # each page link opens a page of its own output
    assert not set(ids(a)) & set(ids(b))
    assert "href=" not in a                                    # no link that moves the notebook's location


def test_only_texts_with_findings():
    texts = ["没有", "长5米", "也没有", "重3吨"]
    dom = Dom(display.render(texts, recognizers="quantities", only_with_findings=True))
    docs = [a for t, a, _ in dom.elements if t == "article"]
    assert [a["data-doc"] for a in docs] == ["2", "4"]          # numbered as given
    assert [c["data-word"] for c in dom.chips()] == ["5米", "3吨"]
    page = display.render(texts, recognizers="quantities", only_with_findings=True)
    assert "4 texts · 2 findings" in page and "2 texts without findings not shown" in page


class Recording(io.StringIO):
    def __init__(self):
        super().__init__()
        self.sizes = []

    def write(self, s):
        self.sizes.append(len(s))
        return super().write(s)


def test_page_writer_writes_each_text_as_it_is_added():
    out = Recording()
    writer = display.PageWriter(out, ["q"], title="语料")
    written = []
    for i in range(50):
        writer.add(f"第{i}行长5米", {"q": [record("5米", len(str(i)) + 2, "length")]})
        written.append(out.tell())
        assert f"第{i}行" in out.getvalue()                    # on its way out before the next text
    assert all(b > a for a, b in zip(written, written[1:]))
    assert max(out.sizes) < 4000                              # no piece holds more than one text
    writer.close()
    writer.close()                                            # closing twice writes the end once
    page = out.getvalue()
    assert page.count("</html>") == 1 and "50 texts · 50 findings" in page and "<h1>语料</h1>" in page
    assert len(Dom(page).chips()) == 50


def test_page_writer_caps_the_texts_with_a_note():
    out = io.StringIO()
    with display.PageWriter(out, ["q"], max_texts=3) as writer:
        for i in range(10):
            writer.add("长5米", {"q": [record("5米", 1, "length")]})
    dom = Dom(out.getvalue())
    assert len([a for t, a, _ in dom.elements if t == "article"]) == 3
    assert "7 more texts are not shown (at most 3 on this page)" in out.getvalue()
    assert "10 texts · 10 findings" in out.getvalue()


def test_a_value_is_escaped_in_its_attribute():
    r = FindingRecord("5米", 1, 2, "length")
    r.value = 'a"b<c>&d\'e'
    dom = Dom(display.page([("长5米", {"q": [r]})], ["q"]))
    (chip,) = dom.chips()
    assert chip["data-value"] == 'a"b<c>&d\'e' and chip["data-word"] == "5米"
    ((span, _),) = dom.spans()
    assert span["title"] == 'length = a"b<c>&d\'e'


def test_a_lone_surrogate_saves_as_a_replacement_character(tmp_path):
    text = "长\ud800宽5米"
    page = display.page([(text, {"q": [record("5米", 3, "length")]})], ["q"])
    view = tmp_path / "view.html"
    view.write_text("before", encoding="utf-8")
    page.save(view)
    saved = view.read_bytes().decode("utf-8")   # strict: valid UTF-8
    assert "长\ufffd宽" in saved and 'data-offset="3"' in saved
    out = io.StringIO()
    with display.PageWriter(out, ["q"]) as writer:
        writer.add(text, {"q": [record("5米", 3, "length")]})
    out.getvalue().encode("utf-8")


def test_a_lone_surrogate_through_the_command_line_html(tmp_path):
    view = tmp_path / "view.html"
    stdin = '{"text": "长\\ud800宽5米"}\n{"text": "重3吨"}\n'.encode()
    p = subprocess.run([sys.executable, "-m", "tavin.nlp.ner", "--field", "text", "--recognizers", "quantities",
                        "--html", str(view), "--quiet"], input=stdin, capture_output=True, timeout=120)
    assert p.returncode == 0, p.stderr
    assert [json.loads(line)["entities"]["quantities"][0]["word"] for line in p.stdout.splitlines()] == ["5米", "3吨"]
    saved = view.read_bytes().decode("utf-8")
    assert "长\ufffd宽" in saved and len(Dom(saved).chips()) == 2


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


@pytest.mark.skipif(chromium() is None, reason="no Chromium (scripts/setup.sh installs Debian's chromium)")
def test_sample_page_in_a_real_browser(tmp_path):
    texts = SAMPLE.read_text(encoding="utf-8").splitlines()
    page = display.render(texts, recognizers="entities,quantities,numerals,moments", reference=REFERENCE)
    view = tmp_path / "view.html"
    page.save(view)
    browser = [chromium(), "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
               f"--user-data-dir={tmp_path / 'profile'}"]
    dumped = subprocess.run(browser + ["--dump-dom", view.as_uri()], capture_output=True, timeout=120,
                            check=True).stdout.decode("utf-8")
    dom = Dom(dumped)
    chips = dom.chips()
    spans = {a["data-id"] for a, _ in dom.spans()}

    def facts(cs):
        return sorted((c["data-recognizer"], c["data-word"], int(c["data-offset"]), c["data-type"], c["data-value"])
                      for c in cs)

    assert facts(chips) == facts(Dom(page).chips())          # the browser reads every chip as written
    assert {c["data-id"] for c in chips} == spans           # each finding highlighted in the text too
    got = facts(chips)
    for fact in [("entities", "一千二百五十元", 3, "money", "1250 CNY"),
                 ("entities", "零下5度", 2, "temperature", "-5°"),
                 ("entities", "三天", 24, "duration", "3 days"),
                 ("quantities", "1,500米", 3, "length", "1500 米"),
                 ("moments", "三天", 24, "duration", "3 days")]:
        assert fact in got, fact
    shots = ROOT / "build" / "view"
    shots.mkdir(parents=True, exist_ok=True)
    subprocess.run(browser + ["--window-size=1200,1440", f"--screenshot={shots / 'view.png'}", view.as_uri()],
                   capture_output=True, timeout=120, check=True)
    assert (shots / "view.png").stat().st_size > 10_000
