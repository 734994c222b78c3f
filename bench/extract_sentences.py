"""Turns a tree of LibreOffice help pages into a list of Chinese sentences.

Used by make_corpus.sh; the output is one sentence per line, UTF-8, and is the
same for the same input tree (files are read in sorted order and the sample is
chosen by a content hash, not at random).

    python3 bench/extract_sentences.py --help-dir /usr/share/libreoffice/help/zh-CN \
        --out bench/corpus/sentences.txt --max 20000
"""

from __future__ import annotations

import argparse
import hashlib
import html.parser
import pathlib
import re
import sys

# Sentence ends of Chinese prose; a line break in the extracted text also ends one.
SENTENCE_END = re.compile(r"[。！？；!?;\n]")
CJK = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]")
SPACES = re.compile(r"\s+")
BLOCK_TAGS = {
    "p", "div", "br", "li", "ul", "ol", "table", "tr", "td", "th",
    "h1", "h2", "h3", "h4", "h5", "h6", "pre", "dt", "dd",
}
SKIPPED_TAGS = {"script", "style", "noscript", "head"}
VOID_TAGS = {"br", "img", "meta", "link", "input", "hr", "wbr", "col", "area", "base", "source"}


class HelpPageText(html.parser.HTMLParser):
    """Collects the text of the page's DisplayArea, one block element per line.

    Skips scripts and the hidden per-platform variants of key names, so that a
    shortcut reads once ("Ctrl + F") rather than as "Command Ctrl + F".
    """

    def __init__(self) -> None:
        super().__init__(convert_charrefs=True)
        self.parts: list[str] = []
        self._open: list[str] = []  # tags open inside the display area
        self._in_area = False
        self._skip_depth = 0  # > 0 while inside a skipped or hidden element

    def handle_starttag(self, tag: str, attrs: list[tuple[str, str | None]]) -> None:
        if tag in VOID_TAGS:
            if self._in_area and not self._skip_depth and tag == "br":
                self.parts.append("\n")
            return
        attributes = dict(attrs)
        if not self._in_area:
            if tag == "div" and attributes.get("id") == "DisplayArea":
                self._in_area = True
                self._open = [tag]
            return
        self._open.append(tag)
        if self._skip_depth or tag in SKIPPED_TAGS or "hidden" in attributes:
            self._skip_depth += 1
        elif tag in BLOCK_TAGS:
            self.parts.append("\n")

    def handle_endtag(self, tag: str) -> None:
        if not self._in_area or tag in VOID_TAGS or tag not in self._open:
            return
        # Close up to the matching tag; help pages are well formed, this only guards stray ends.
        while self._open:
            closed = self._open.pop()
            if self._skip_depth:
                self._skip_depth -= 1
            elif closed in BLOCK_TAGS:
                self.parts.append("\n")
            if closed == tag:
                break
        if not self._open:
            self._in_area = False

    def handle_data(self, data: str) -> None:
        if self._in_area and not self._skip_depth:
            self.parts.append(data.replace("\n", " "))


def page_sentences(page: str) -> list[str]:
    """Returns the sentences of one help page that contain a CJK character."""
    parser = HelpPageText()
    parser.feed(page)
    parser.close()
    sentences = []
    for piece in SENTENCE_END.split("".join(parser.parts)):
        sentence = SPACES.sub(" ", piece).strip()
        if CJK.search(sentence):
            sentences.append(sentence)
    return sentences


def collect(help_dir: pathlib.Path) -> list[str]:
    """Returns the distinct sentences of every page under help_dir, in file order."""
    seen: set[str] = set()
    ordered: list[str] = []
    for path in sorted(help_dir.rglob("*.html")):
        for sentence in page_sentences(path.read_text(encoding="utf-8", errors="replace")):
            if sentence not in seen:
                seen.add(sentence)
                ordered.append(sentence)
    return ordered


def sample(sentences: list[str], limit: int) -> list[str]:
    """Returns at most limit sentences chosen by content hash, kept in their original order."""
    if len(sentences) <= limit:
        return sentences
    rank = sorted(range(len(sentences)),
                  key=lambda i: hashlib.sha1(sentences[i].encode("utf-8", "surrogatepass")).digest())
    chosen = sorted(rank[:limit])
    return [sentences[i] for i in chosen]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--help-dir", required=True, type=pathlib.Path,
                        help="folder of the zh-CN help pages (…/help/zh-CN)")
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--max", type=int, default=20000, help="cap on the number of sentences")
    parser.add_argument("--min-chars", type=int, default=4,
                        help="drop shorter sentences (menu labels rather than prose)")
    args = parser.parse_args()

    if not args.help_dir.is_dir():
        print(f"extract_sentences: no folder {args.help_dir}", file=sys.stderr)
        return 1
    sentences = [s for s in collect(args.help_dir) if len(s) >= args.min_chars]
    total = len(sentences)
    sentences = sample(sentences, args.max)
    args.out.parent.mkdir(parents=True, exist_ok=True)
    args.out.write_text("".join(s + "\n" for s in sentences), encoding="utf-8")
    chars = sum(len(s) for s in sentences)
    print(f"{args.out}: {len(sentences)} sentences (of {total} distinct), "
          f"{chars} characters, {chars / max(len(sentences), 1):.1f} per sentence")
    return 0


if __name__ == "__main__":
    sys.exit(main())
