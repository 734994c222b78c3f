"""The HTML view: every finding shown with its type and value, overlapping
findings nested (none hidden), long inputs paged, nothing fetched from the
network; and the page of the bundled sample rendered by a real browser."""
import html.parser
import os
import pathlib
import re
import shutil
import subprocess

import pytest

from tavin.nlp.ner import display
from tavin.nlp.ner.finding_record import FindingRecord

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "samples" / "sentences.txt"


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
    assert "<html" not in fragment and fragment.startswith('<div class="tavin-ner">')
    assert display.render("长5米", recognizers=["quantities"]).count('class="chip"') == 1
    with pytest.raises(ValueError, match="recognizer"):
        display.render("x", recognizers=["dates"])


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


@pytest.mark.skipif(chromium() is None, reason="no Chromium (scripts/setup.sh installs Debian's chromium)")
def test_sample_page_in_a_real_browser(tmp_path):
    from tavin.nlp.ner import cli

    texts = SAMPLE.read_text(encoding="utf-8").splitlines()
    names = cli.available_recognizers()
    page = display.render(texts, recognizers=names)
    view = tmp_path / "view.html"
    page.save(view)
    browser = [chromium(), "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
               f"--user-data-dir={tmp_path / 'profile'}"]
    dumped = subprocess.run(browser + ["--dump-dom", view.as_uri()], capture_output=True, timeout=120,
                            check=True).stdout.decode("utf-8")
    dom = Dom(dumped)
    chips = dom.chips()
    spans = {a["data-id"] for a, _ in dom.spans()}
    expected = []
    for name, call in cli.batch_calls(names, None, None).items():
        for line, found in enumerate(call(texts)):
            expected += [(name, r.word, r.offset, str(r.type_), display.value_text(r)) for r in found]
    got = [(c["data-recognizer"], c["data-word"], int(c["data-offset"]), c["data-type"], c["data-value"])
           for c in chips]
    assert sorted(got) == sorted(expected)
    assert {c["data-id"] for c in chips} == spans          # each finding highlighted in the text too
    shots = ROOT / "build" / "view"
    shots.mkdir(parents=True, exist_ok=True)
    subprocess.run(browser + ["--window-size=1200,1440", f"--screenshot={shots / 'view.png'}", view.as_uri()],
                   capture_output=True, timeout=120, check=True)
    assert (shots / "view.png").stat().st_size > 10_000
